#pragma once
// Small containers for the container file lists and choosers: written with
// the container writer (fast key profile), reopened with the password.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "container/container.h"
#include "container/container_buffers.h"
#include "container/container_walk.h"

struct StoredFile {
  std::string name;
  std::string data;
};
struct StoredDir {
  std::string name;
  std::vector<StoredFile> files;
  std::vector<StoredDir> dirs;
  long position = 0;  // offset of its 18-byte record, filled by the writer
};

// Text for a stored file: "line 0000\r\n", "line 0001\r\n"... so that line i
// of the file shows as "line i".
inline std::string Stored_Numbered_Text(int lines) {
  std::string text;
  char line[24];
  for (int i = 0; i < lines; ++i) {
    std::snprintf(line, sizeof line, "line %04d\r\n", i);
    text += line;
  }
  return text;
}

inline void Stored_Buffers() {
  if (!Pass_Block_Buffer) {
    CFS_Pass_Buffer = static_cast<char*>(Secret_Alloc(kPassSize));
    Pass_Block_Buffer = static_cast<char*>(Secret_Alloc(kPassSize));
  }
  CFS_New_Profile = kProfileFast;
}

inline void Stored_WriteFile(FILE* out, const StoredFile& f) {
  CFS_File_Entry e;
  std::strncpy(e.name, f.name.c_str(), sizeof e.name - 1);
  e.attrib = 0x20;
  e.date = (10 << 9) | (6 << 5) | 15;  // 15 June 1990
  e.size = static_cast<int32_t>(f.data.size());
  ASSERT_TRUE(CFS_Write_File_Entry(out, &e));
  CFS_Content content;
  ASSERT_TRUE(CFS_Content_Begin(out, &content));
  std::string coded(f.data.size(), '\0');
  ASSERT_TRUE(CFS_Content_Encode(&content, reinterpret_cast<const uint8_t*>(f.data.data()),
                                 reinterpret_cast<uint8_t*>(coded.data()), f.data.size()));
  ASSERT_TRUE(CFS_Write_Chunk(out, reinterpret_cast<const uint8_t*>(coded.data()),
                              static_cast<int32_t>(coded.size())));
}

inline void Stored_WriteContent(FILE* out, StoredDir& dir) {
  ASSERT_TRUE(CFS_Write_Count(out, static_cast<uint16_t>(dir.files.size())));
  for (const StoredFile& f : dir.files) Stored_WriteFile(out, f);
  ASSERT_TRUE(CFS_Write_Count(out, static_cast<uint16_t>(dir.dirs.size())));
  for (StoredDir& sub : dir.dirs) {
    sub.position = std::ftell(out);
    CFS_Dir_Entry e;
    std::strncpy(e.name, sub.name.c_str(), sizeof e.name - 1);
    e.attrib = 0x10;
    ASSERT_TRUE(CFS_Write_Dir_Entry(out, &e));
    Stored_WriteContent(out, sub);
  }
}

// A container of `kind` holding top (kind 2: top is the stored directory;
// kind 1: top's content is the drive root; kind 0: top's first file),
// written in format, not yet opened: the stream stands at its end.
inline FILE* Stored_Bytes(uint8_t kind, StoredDir& top, CFS_Format format = CFS_FORMAT_SECURE) {
  Stored_Buffers();
  FILE* f = std::tmpfile();
  EXPECT_TRUE(CFS_Begin_Container_With(f, "secret", format, kProfileFast, nullptr));
  EXPECT_TRUE(CFS_Write_Kind(f, kind));
  if (kind == CFS_KIND_FILE) {
    Stored_WriteFile(f, top.files.at(0));
  } else {
    if (kind == CFS_KIND_TREE) {
      top.position = std::ftell(f);
      CFS_Dir_Entry e;
      std::strncpy(e.name, top.name.c_str(), sizeof e.name - 1);
      e.attrib = 0x10;
      EXPECT_TRUE(CFS_Write_Dir_Entry(f, &e));
    }
    Stored_WriteContent(f, top);
  }
  EXPECT_TRUE(CFS_Finish_Container(f));
  return f;
}

// The same container opened again with its password.
inline CFS_Container* Stored_Container(uint8_t kind, StoredDir& top,
                                       CFS_Format format = CFS_FORMAT_SECURE) {
  CFS_Container* c = CFS_Open_Stream(Stored_Bytes(kind, top, format), "secret");
  EXPECT_NE(c, nullptr);
  return c;
}

// The first `keep` bytes of a stream as a new stream.
inline FILE* Stored_Cut(FILE* from, long keep) {
  std::string bytes(static_cast<size_t>(keep), '\0');
  std::rewind(from);
  EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), from), bytes.size());
  FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  return f;
}

// The first file the walk of an open container meets: its entry and where
// its content starts.
struct Stored_First_File {
  CFS_File_Entry entry;
  int64_t content = -1;
};

inline Stored_First_File Stored_Find_First_File(CFS_Container* c) {
  struct First final : CFS_Walk_Visitor {
    Stored_First_File found;
    bool File(const CFS_File_Entry& e, int64_t pos, int /*depth*/) override {
      if (found.content < 0) found = {e, pos + kFileEntrySize};
      return true;
    }
  } first;
  CFS_Walker walker = CFS_Container_Walker(c, kPassBlockBytes);
  walker.visitor = &first;
  EXPECT_TRUE(CFS_Walk_Container(&walker));
  return first.found;
}
