/*
 * Holds the one cipher that record and content work goes through, and owns it. A content is begun
 * first, which clears its state and records the stream's position, and is then encoded, decoded or
 * sought. Without an active cipher each of these calls returns false.
 */
#include "container/cipher.h"

#include <cstdio>

namespace {
CFS_Cipher* active = nullptr;
}

CFS_Cipher* CFS_Active_Cipher() {
  return active;
}

void CFS_Set_Active_Cipher(CFS_Cipher* cipher) {
  // Setting the same cipher again must not delete it, or active would dangle.
  if (active == cipher) return;
  delete active;
  active = cipher;
}

void CFS_Forget_Container() {
  CFS_Set_Active_Cipher(nullptr);
}

bool CFS_Content_Begin(FILE* stream, CFS_Content* content) {
  if (!active || !stream || !content) return false;
  off_t pos = ftello(stream);
  if (pos < 0) return false;
  *content = CFS_Content{};
  content->start = pos;
  active->Start(content);
  return true;
}

bool CFS_Content_Encode(CFS_Content* content, const uint8_t* source, uint8_t* destination,
                        size_t n) {
  if (!active || !content) return false;
  return active->Content(content, source, destination, n, true);
}

bool CFS_Content_Decode(CFS_Content* content, const uint8_t* source, uint8_t* destination,
                        size_t n) {
  if (!active || !content) return false;
  return active->Content(content, source, destination, n, false);
}

bool CFS_Content_Seek(CFS_Content* content, uint32_t offset, uint32_t* block_start) {
  if (!active || !content) return false;
  // Rounds down to a block start: offset 300 gives 300 - 44 = 256.
  uint32_t start = offset - offset % kCfsBlock;
  if (!active->Seek(content, start)) return false;
  if (block_start) *block_start = start;
  return true;
}
