#pragma once
// A container of more than 4 GiB in a sparse stream: TOP holds BIG1.BIN and
// BIG2.BIN (2^31 - 1 bytes each, the most one stored file can hold), then
// SUB with NOTE.TXT, so the last entries, the name table and the check value
// lie beyond 2^32. The big contents go in as zeros, not enciphered: the
// offsets do not care what they decode to, and the stream keeps no page of
// zeros, so the whole container costs a few pages and no disk.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "container/container.h"
#include "tests/support/sparse_stream.h"

constexpr char kLargePassword[] = "big secret";
constexpr char kLargeNote[] = "past four gigabytes";
constexpr int32_t kLargeFileSize = INT32_MAX;

struct Large_Container {
  FILE* stream = nullptr;  // at its end; null when a write failed
  int64_t sub_at = 0;      // SUB's entry
  int64_t note_at = 0;     // NOTE.TXT's entry
};

// Needs the password block buffer; salt null = a random one.
inline Large_Container Write_Large_Container(CFS_Format format, const uint8_t* salt = nullptr) {
  Large_Container big;
  FILE* f = Sparse_Stream();
  bool ok = f && CFS_Begin_Container_With(f, kLargePassword, format, kProfileFast, salt) &&
            CFS_Write_Kind(f, CFS_KIND_TREE);
  CFS_Dir_Entry top;
  std::strcpy(top.name, "TOP");
  top.attrib = 0x10;
  ok = ok && CFS_Write_Dir_Entry(f, &top, "Top") && CFS_Write_Count(f, 2);
  const size_t chunk = 1u << 20;
  std::unique_ptr<uint8_t[]> zeros(new uint8_t[chunk]());
  for (const char* name : {"BIG1.BIN", "BIG2.BIN"}) {
    CFS_File_Entry e;
    std::strcpy(e.name, name);
    e.size = kLargeFileSize;
    ok = ok && CFS_Write_File_Entry(f, &e);
    for (int64_t left = e.size; ok && left > 0; left -= static_cast<int64_t>(chunk)) {
      int32_t n = left < static_cast<int64_t>(chunk) ? static_cast<int32_t>(left)
                                                     : static_cast<int32_t>(chunk);
      ok = CFS_Write_Chunk(f, zeros.get(), n);
    }
  }
  ok = ok && CFS_Write_Count(f, 1);
  CFS_Dir_Entry sub;
  std::strcpy(sub.name, "SUB");
  sub.attrib = 0x10;
  big.sub_at = f ? ftello(f) : 0;
  ok = ok && CFS_Write_Dir_Entry(f, &sub, "Sub folder") && CFS_Write_Count(f, 1);
  CFS_File_Entry note;
  std::strcpy(note.name, "NOTE.TXT");
  note.size = static_cast<int32_t>(std::strlen(kLargeNote));
  big.note_at = f ? ftello(f) : 0;
  CFS_Content content;
  uint8_t coded[sizeof kLargeNote];
  ok = ok && CFS_Write_File_Entry(f, &note, "Note past 4 GiB.txt") &&
       CFS_Content_Begin(f, &content) &&
       CFS_Content_Encode(&content, reinterpret_cast<const uint8_t*>(kLargeNote), coded,
                          static_cast<size_t>(note.size)) &&
       CFS_Write_Chunk(f, coded, note.size) && CFS_Write_Count(f, 0);
  ok = ok && CFS_Finish_Container(f);
  EXPECT_TRUE(ok) << "writing the large container";
  if (!ok) {
    CFS_Abandon_Container();
    if (f) std::fclose(f);
    f = nullptr;
  }
  big.stream = f;
  return big;
}
