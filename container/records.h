#pragma once
// Container records and their read and write operations. Streams are
// opened by the caller (through the DOS layer) without newline translation.
// Entries are enciphered by the cipher of the container opened or created
// last (container/cipher.h); the kind byte and the counts are plain.
#include <cstdint>
#include <cstdio>

#include "platform/user_io/user_io.h"

constexpr uint8_t CFS_KIND_FILE = 0;
constexpr uint8_t CFS_KIND_DRIVE = 1;
constexpr uint8_t CFS_KIND_TREE = 2;

constexpr int kFileEntrySize = 22;
constexpr int kDirEntrySize = 18;
constexpr int kEntryNameSize = 13;
constexpr int kHeaderSize = 34;      // password block, byte 32, kind byte
constexpr int kPassBlockBytes = 33;  // what readers load into Pass_Block_Buffer
constexpr int kChunkSize = 4096;

struct CFS_File_Entry {
  char name[kEntryNameSize] = {};  // 8.3, upper case, NUL-terminated
  uint8_t attrib = 0;
  uint16_t time = 0;  // DOS packed
  uint16_t date = 0;  // DOS packed
  int32_t size = 0;   // content bytes that follow the entry
};

struct CFS_Dir_Entry {
  char name[kEntryNameSize] = {};
  uint8_t attrib = 0;
  uint16_t time = 0;
  uint16_t date = 0;
};

// Little-endian images of the records (bytes after the name's NUL are zero).
void CFS_Pack_File_Entry(const CFS_File_Entry& e, uint8_t* out);
void CFS_Pack_Dir_Entry(const CFS_Dir_Entry& e, uint8_t* out);
// False when the name is not a DOS 8.3 name or the size is negative.
bool CFS_Unpack_File_Entry(const uint8_t* in, CFS_File_Entry* e);
bool CFS_Unpack_Dir_Entry(const uint8_t* in, CFS_Dir_Entry* e);

// Where the record writers report: their errors and, for a file entry,
// "Protecting <dir>\<name>. " go to sink (null: nowhere); dir is the DOS
// directory the entry comes from.
struct CFS_Report {
  Message_Sink* sink = nullptr;
  const char* dir = "";
};

// Encode and write one entry at the stream's position. host_name is the
// entry's name on the host, kept in the secure format's name table (null:
// the DOS name).
bool CFS_Write_File_Entry(FILE* stream, const CFS_File_Entry* entry,
                          const char* host_name = nullptr, const CFS_Report* report = nullptr);
bool CFS_Write_Dir_Entry(FILE* stream, const CFS_Dir_Entry* entry, const char* host_name = nullptr,
                         const CFS_Report* report = nullptr);
// Read and decode one entry; false when an argument is missing, the read is
// short, or the decoded entry is not a valid one (bad name, negative size).
bool CFS_Read_File_Entry(FILE* stream, CFS_File_Entry* entry);
bool CFS_Read_Dir_Entry(FILE* stream, CFS_Dir_Entry* entry);

// Reads min(left, 4096) bytes; count gets the number read. True when the
// read was complete or met the end of the stream, false on a stream error.
bool CFS_Read_Chunk(FILE* stream, uint8_t* buffer, int32_t left, int32_t* count);
// Writes count bytes; false when the stream's error state is set afterwards.
bool CFS_Write_Chunk(FILE* stream, const uint8_t* buffer, int32_t count);

// The plain parts of the layout.
bool CFS_Write_Kind(FILE* stream, uint8_t kind);
bool CFS_Write_Count(FILE* stream, uint16_t count);
bool CFS_Read_Kind(FILE* stream, uint8_t* kind);
bool CFS_Read_Count(FILE* stream, uint16_t* count);
