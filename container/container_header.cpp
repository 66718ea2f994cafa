#include "container/container_header.h"

#include <sodium.h>

#include <cstring>

#include "container/container_buffers.h"
#include "container/key_schedule.h"
#include "container/password_scramble.h"
#include "container/records.h"
#include "platform/secret/secret_buffer.h"

namespace {

CFS_Header_Info loaded;
bool have_header = false;

uint8_t* Block() {
  return reinterpret_cast<uint8_t*>(Pass_Block_Buffer);
}

bool Usable_Password(const char* password) {
  if (!password) return false;
  size_t n = strnlen(password, kPassMaxLen + 1);
  return n >= 1 && n <= kPassMaxLen;
}

// Zeroes every byte after the first NUL, so that two texts compare equal
// exactly when they do up to their ends. No branch depends on the text.
void Clear_After_Text(char* text, size_t n) {
  uint32_t keep = 0xFF;
  for (size_t i = 0; i < n; ++i) {
    uint32_t c = static_cast<uint8_t>(text[i]) & keep;
    text[i] = static_cast<char>(c);
    keep &= 0u - ((c | (0u - c)) >> 31);
  }
}

CFS_Pass_Result Try_Legacy(const char* password) {
  auto* stored = static_cast<char*>(Secret_Alloc(kPassSize));
  auto* typed = static_cast<char*>(Secret_Alloc(kPassSize));
  auto* block = static_cast<uint8_t*>(Secret_Alloc(kPassBlockSize));
  CFS_Pass_Result result = CFS_PASS_ERROR;
  if (stored && typed && block) {
    CFS_Unscramble_Pass(Block(), stored);
    // A stored block may hold bytes after the text's NUL; only the text
    // counts, as in a comparison of strings.
    Clear_After_Text(stored, kPassSize);
    std::memcpy(typed, password, strlen(password));
    CFS_Scramble_Pass(password, block);
    // The block comparison also accepts a 32-character password that ends
    // in the key's own tail, which unscrambles to a shorter text.
    bool same_text = sodium_memcmp(stored, typed, kPassSize) == 0;
    bool same_block = sodium_memcmp(block, Block(), kPassBlockSize) == 0;
    result = (same_text | same_block) ? CFS_PASS_OK : CFS_PASS_WRONG;
  }
  Secret_Free(stored);
  Secret_Free(typed);
  Secret_Free(block);
  if (result != CFS_PASS_OK) return result;
  CFS_Cipher* cipher = CFS_New_Legacy_Cipher();
  if (!cipher) return CFS_PASS_ERROR;
  CFS_Set_Active_Cipher(cipher);
  return CFS_PASS_OK;
}

CFS_Pass_Result Try_Secure(const char* password) {
  const CFS_Kdf_Profile* profile = CFS_Kdf_Find(loaded.profile);
  if (!profile) return CFS_PASS_WRONG;
  CFS_Secure_Keys* keys = CFS_Derive_Keys(password, Block(), *profile);
  if (!keys) return CFS_PASS_ERROR;
  if (sodium_memcmp(keys->verifier, Block() + kSaltSize, kVerifierSize) != 0) {
    CFS_Free_Keys(keys);
    return CFS_PASS_WRONG;
  }
  CFS_Cipher* cipher = CFS_New_Secure_Cipher(keys, loaded.mac);
  if (!cipher) return CFS_PASS_ERROR;
  CFS_Set_Active_Cipher(cipher);
  return CFS_PASS_OK;
}

}  // namespace

CFS_Header_Status CFS_Load_Header(FILE* stream, CFS_Header_Info* info) {
  CFS_Forget_Container();
  have_header = false;
  if (!Pass_Block_Buffer) return CFS_HEADER_NO_BUFFER;
  std::memset(Pass_Block_Buffer, 0, kPassSize);
  // The kind byte must be there too; a shorter file is no container, and
  // must not leave a previous container's block in the buffer.
  uint8_t head[kHeaderSize];
  if (!stream || fread(head, 1, kHeaderSize, stream) != kHeaderSize) return CFS_HEADER_SHORT;
  if (fseeko(stream, kPassBlockBytes, SEEK_SET) != 0) return CFS_HEADER_SHORT;
  CFS_Header_Info h;
  h.mark = head[32];
  if (h.mark == 0) {
    h.format = CFS_FORMAT_LEGACY;
  } else if (CFS_Mark_Mac(h.mark) != CFS_MAC_NONE) {
    h.format = CFS_FORMAT_SECURE;
    h.mac = CFS_Mark_Mac(h.mark);
    h.profile = h.mark & 0x0F;
    if (!CFS_Kdf_Find(h.profile)) {
      if (info) *info = h;
      return CFS_HEADER_UNKNOWN_PROFILE;
    }
  } else {
    if (info) *info = h;
    return CFS_HEADER_UNKNOWN_FORMAT;
  }
  std::memcpy(Pass_Block_Buffer, head, kPassBlockBytes);
  Secret_Wipe(head, sizeof head);
  loaded = h;
  have_header = true;
  if (info) *info = h;
  return CFS_HEADER_OK;
}

CFS_Pass_Result CFS_Try_Password(const char* password) {
  if (!have_header || !Usable_Password(password)) return CFS_PASS_WRONG;
  if (loaded.format == CFS_FORMAT_LEGACY) return Try_Legacy(password);
  return Try_Secure(password);
}

bool CFS_Unlock(FILE* stream, const char* password) {
  return CFS_Load_Header(stream, nullptr) == CFS_HEADER_OK &&
         CFS_Try_Password(password) == CFS_PASS_OK;
}
