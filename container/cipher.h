#pragma once
// One interface over the two container formats. The container opened or
// created last owns the active cipher; record and content operations use it,
// so their callers never know which format they read or write.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "container/check_value.h"
#include "container/legacy_transform.h"

enum CFS_Format : uint8_t { CFS_FORMAT_LEGACY = 0, CFS_FORMAT_SECURE = 1 };

// What a piece of the container is; part of the secure nonce, so that the
// same offset never gives the same keystream for two kinds of data.
constexpr uint8_t kPieceFileEntry = 1;
constexpr uint8_t kPieceDirEntry = 2;
constexpr uint8_t kPieceContent = 3;
constexpr uint8_t kPieceNames = 4;

// Progress through one file content.
struct CFS_Content {
  int64_t start = 0;  // container offset of the content's first byte
  uint32_t done = 0;  // content bytes passed through so far
  CFS_Cipher_State legacy;
};

class CFS_Cipher {
 public:
  virtual ~CFS_Cipher() = default;
  virtual CFS_Format Format() const = 0;
  // The container's check value and its key; CFS_MAC_NONE and null when
  // the format has none.
  virtual CFS_Mac_Kind Mac_Kind() const = 0;
  virtual const uint8_t* Mac_Key() const = 0;
  // One record of n bytes at container offset pos, in place. False (the
  // buffer then holds no plain text) when the cipher library failed.
  virtual bool Record(uint8_t* buffer, size_t n, int64_t pos, uint8_t piece, bool encode) = 0;
  virtual void Start(CFS_Content* content) = 0;
  // Continues the content stream over n bytes; source may equal destination.
  // False as for Record.
  virtual bool Content(CFS_Content* content, const uint8_t* source, uint8_t* destination, size_t n,
                       bool encode) = 0;
  // Moves the content stream to block_start, a multiple of 128.
  virtual bool Seek(CFS_Content* content, uint32_t block_start) = 0;
};

// The legacy cipher seeds from Pass_Block_Buffer.
CFS_Cipher* CFS_New_Legacy_Cipher();

CFS_Cipher* CFS_Active_Cipher();
// Takes ownership; the previous cipher is destroyed and its keys wiped.
void CFS_Set_Active_Cipher(CFS_Cipher* cipher);
// Wipes the keys of the last container; nothing can be encoded until the
// next container is opened or created.
void CFS_Forget_Container();

// Starts a content at the stream's position (call right after its entry).
bool CFS_Content_Begin(FILE* stream, CFS_Content* content);
bool CFS_Content_Encode(CFS_Content* content, const uint8_t* source, uint8_t* destination,
                        size_t n);
bool CFS_Content_Decode(CFS_Content* content, const uint8_t* source, uint8_t* destination,
                        size_t n);
// Positions the stream of content at the start of the 128-byte block that
// holds offset (stored in block_start); decoding then goes on from there.
bool CFS_Content_Seek(CFS_Content* content, uint32_t offset, uint32_t* block_start);
