/*
 * Builds the legacy password block and takes it apart again. Scrambling lays the password over the
 * start of Scramble_Key and flips the case of the key's character right after it as an end marker;
 * unscrambling unfolds the block and searches for that marker. A password of 32 characters leaves
 * no room for one.
 */
#include "container/password_scramble.h"

#include <cstring>

#include "container/legacy_constants.h"
#include "container/legacy_transform.h"
#include "platform/secret/secret_buffer.h"

char Toggle_Case(char ch) {
  if (ch >= 'A' && ch <= 'Z') return static_cast<char>(ch + 32);
  if (ch >= 'a' && ch <= 'z') return static_cast<char>(ch - 32);
  return ch;
}

void CFS_Scramble_Pass(const char* password, uint8_t* block) {
  uint8_t work[34] = {};
  size_t n = strnlen(password, kPassMaxLen);
  std::memcpy(work, password, n);
  if (n < kPassMaxLen) {
    work[n] = static_cast<uint8_t>(Toggle_Case(Scramble_Key[n]));
    if (n + 1 < kPassMaxLen) std::memcpy(work + n + 1, Scramble_Key + n + 1, 32 - (n + 1) + 1);
  }
  CFS_Fold(block, work, kPassBlockSize);
  Secret_Wipe(work, sizeof work);
}

void CFS_Unscramble_Pass(const uint8_t* block, char* out) {
  CFS_Unfold(reinterpret_cast<uint8_t*>(out), block, kPassBlockSize);
  out[kPassBlockSize] = 0;
  for (int i = 0; i < kPassBlockSize && out[i] && Scramble_Key[i]; ++i) {
    // A match alone may be a character of the password, so it counts as the marker only when the
    // rest equals the key's tail.
    if (out[i] != Toggle_Case(Scramble_Key[i])) continue;
    if (i == kPassBlockSize - 1 || std::strcmp(out + i + 1, Scramble_Key + i + 1) == 0) {
      std::memset(out + i, 0, kPassBlockSize - i);
      return;
    }
  }
}
