#pragma once
// Shared pieces of the container tests: the program buffers, temporary
// streams, and a small builder and reader of whole containers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "container/container.h"
#include "container/container_buffers.h"
#include "platform/dos/dos_path.h"
#include "temp_drive.h"

using Bytes = std::vector<uint8_t>;

// Allocates the program-wide buffers the way start-up does, once.
class Container_Test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// A container file on a drive of its own: C: is a fresh temporary folder and
// Container_Path names C:\TEST.CLF (host: host_path()).
class Container_File_Test : public Container_Test {
 protected:
  void SetUp() override;
  void Save(const Bytes& bytes) const;
  std::string host_path() const { return dir_ / "test.clf"; }

 private:
  TempDir dir_;
};

struct Stored_File {
  std::string name;  // DOS name
  std::string host;  // host name
  Bytes data;
};

struct Stored_Dir {
  std::string name;
  std::string host;
  std::vector<Stored_File> files;
  std::vector<Stored_Dir> dirs;
};

// Keeps what it is told.
struct Collect_Sink final : Message_Sink {
  std::string text;
  void Put(const char* t) override { text += t; }
};

FILE* Stream_Of(const Bytes& bytes);
Bytes Bytes_Of(FILE* stream);
Bytes Pattern(size_t n, uint8_t seed);

// Writes one file's entry and content, encoding in chunks of `chunk` bytes.
void Write_Stored_File(FILE* out, const Stored_File& file, size_t chunk = kChunkSize);
void Write_Dir_Content(FILE* out, const Stored_Dir& dir, size_t chunk = kChunkSize);

// Builds a whole container of the given kind in memory; the top directory
// is the tree (kind 1 and 2) or its first file (kind 0). mac: the secure
// format's check value.
Bytes Build_Container(CFS_Format format, uint8_t kind, const Stored_Dir& top, const char* password,
                      const uint8_t* salt = nullptr, size_t chunk = kChunkSize,
                      CFS_Mac_Kind mac = CFS_MAC_POLY1305);

// The stored files by path ("TOP\\SUB\\B.BIN"), read back through the walker.
struct Read_Back {
  bool ok = false;
  std::map<std::string, Bytes> files;
  std::vector<std::string> dirs;
};
Read_Back Read_Container(FILE* stream);

// Opens with the password and runs the check.
bool Accepts(const Bytes& container, const char* password);

std::string To_Hex(const Bytes& bytes);
Bytes From_Hex(const std::string& text);

// The small tree of the reference containers.
Stored_Dir Reference_Tree();
extern const uint8_t kReferenceSalt[16];
extern const char* const kReferencePassword;
