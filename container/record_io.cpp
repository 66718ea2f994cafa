/*
 * Turns file and directory entries into fixed 22- and 18-byte images and back, and moves these,
 * content chunks, kind bytes and counts between memory and a stream. Writing an entry packs it,
 * enciphers the image in place for the offset it will occupy, then emits it; reading deciphers the
 * image and checks the fields last. Both ways use the cipher active at the time of the call, so
 * one must be in force first.
 */
#include <cstring>

#include "container/cipher.h"
#include "container/container_buffers.h"
#include "container/container_writer.h"
#include "container/entry_name.h"
#include "container/records.h"
#include "platform/dos/dos_errors.h"
#include "platform/secret/secret_buffer.h"

namespace {

void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

uint16_t Get16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Name in bytes 0 to 12, attribute at 13, time at 14, date at 16. At most 12 name bytes are copied
// over the zeros, so byte 12 stays NUL. A file entry's four size bytes lie past the cleared 18 and
// are the caller's to fill.
void Pack_Head(const char* name, uint8_t attrib, uint16_t time, uint16_t date, uint8_t* out) {
  std::memset(out, 0, kDirEntrySize);
  std::memcpy(out, name, strnlen(name, kEntryNameSize - 1));
  out[13] = attrib;
  Put16(out + 14, time);
  Put16(out + 16, date);
}

// A NUL must be found within the 13 name bytes before strcpy may run. The name is judged last, so
// on false the other fields may already be set and must not be used.
bool Unpack_Head(const uint8_t* in, char* name, uint8_t* attrib, uint16_t* time, uint16_t* date) {
  if (!std::memchr(in, 0, kEntryNameSize)) return false;
  std::memset(name, 0, kEntryNameSize);
  std::strcpy(name, reinterpret_cast<const char*>(in));
  *attrib = in[13];
  *time = Get16(in + 14);
  *date = Get16(in + 16);
  return CFS_Entry_Name_Valid(name);
}

const char* Container_Name() {
  return Container_Path ? Container_Path : "";
}

// Encodes a copy of the entry at the stream's position and writes it.
bool Write_Entry(FILE* stream, uint8_t* image, size_t n, uint8_t piece) {
  CFS_Cipher* cipher = CFS_Active_Cipher();
  int64_t pos = 0;
  // Taken before the bytes go out: the secure cipher builds its nonce from this offset and the
  // piece byte, and Read_Entry must arrive at the same two values to decode the entry.
  bool ok = cipher && CFS_Writer_Position(stream, &pos);
  if (ok) ok = cipher->Record(image, n, pos, piece, true) && CFS_Writer_Emit(stream, image, n);
  // Also done on failure, when the image may still hold the plain entry.
  Secret_Wipe(image, n);
  return ok;
}

bool Read_Entry(FILE* stream, uint8_t* image, size_t n, uint8_t piece) {
  CFS_Cipher* cipher = CFS_Active_Cipher();
  if (!cipher) return false;
  off_t pos = ftello(stream);
  if (pos < 0 || fread(image, 1, n, stream) != n) return false;
  return cipher->Record(image, n, pos, piece, false);
}

}  // namespace

void CFS_Pack_File_Entry(const CFS_File_Entry& e, uint8_t* out) {
  Pack_Head(e.name, e.attrib, e.time, e.date, out);
  uint32_t size = static_cast<uint32_t>(e.size);
  for (int i = 0; i < 4; ++i) out[18 + i] = static_cast<uint8_t>(size >> (8 * i));
}

void CFS_Pack_Dir_Entry(const CFS_Dir_Entry& e, uint8_t* out) {
  Pack_Head(e.name, e.attrib, e.time, e.date, out);
}

bool CFS_Unpack_File_Entry(const uint8_t* in, CFS_File_Entry* e) {
  if (!Unpack_Head(in, e->name, &e->attrib, &e->time, &e->date)) return false;
  // in[21] is widened before its shift because 0x80 or more, moved up 24 bits, would not fit an
  // int. Such a size comes out negative below and is refused.
  uint32_t size = in[18] | in[19] << 8 | in[20] << 16 | static_cast<uint32_t>(in[21]) << 24;
  e->size = static_cast<int32_t>(size);
  return e->size >= 0;
}

bool CFS_Unpack_Dir_Entry(const uint8_t* in, CFS_Dir_Entry* e) {
  return Unpack_Head(in, e->name, &e->attrib, &e->time, &e->date);
}

bool CFS_Write_File_Entry(FILE* stream, const CFS_File_Entry* entry, const char* host_name,
                          const CFS_Report* report) {
  Message_Sink* sink = report ? report->sink : nullptr;
  // A name the readers would refuse is never written.
  if (!stream || !entry || !CFS_Entry_Name_Valid(entry->name) || entry->size < 0) {
    Sink_Printf(sink, "Error with file or file info.\n");
    return false;
  }
  uint8_t image[kFileEntrySize];
  CFS_Pack_File_Entry(*entry, image);
  if (!Write_Entry(stream, image, sizeof image, kPieceFileEntry)) {
    Sink_Printf(sink, "Error writing to %s: %s.\n", Container_Name(),
                Dos_Cause(Dos_LastError(), Container_Name()));
    return false;
  }
  // Noted only once the entry is written, so a failed write adds no name and the names keep the
  // order of the entries.
  CFS_Writer_Note_Name(stream, host_name, entry->name);
  const char* dir = report && report->dir ? report->dir : "";
  size_t len = strlen(dir);
  if (len > 0 && dir[len - 1] == '\\')
    Sink_Printf(sink, "Protecting %s%s. ", dir, entry->name);
  else
    Sink_Printf(sink, "Protecting %s\\%s. ", dir, entry->name);
  return true;
}

bool CFS_Write_Dir_Entry(FILE* stream, const CFS_Dir_Entry* entry, const char* host_name,
                         const CFS_Report* report) {
  Message_Sink* sink = report ? report->sink : nullptr;
  if (!stream || !entry || !CFS_Entry_Name_Valid(entry->name)) {
    Sink_Printf(sink, "Error with file or directory info.\n");
    return false;
  }
  uint8_t image[kDirEntrySize];
  CFS_Pack_Dir_Entry(*entry, image);
  if (!Write_Entry(stream, image, sizeof image, kPieceDirEntry)) {
    Sink_Printf(sink, "Error writing to %s: %s.\n", Container_Name(),
                Dos_Cause(Dos_LastError(), Container_Name()));
    return false;
  }
  CFS_Writer_Note_Name(stream, host_name, entry->name);
  return true;
}

bool CFS_Read_File_Entry(FILE* stream, CFS_File_Entry* entry) {
  if (!stream || !entry) return false;
  uint8_t image[kFileEntrySize];
  // The result is held in ok, not returned at once, so the decoded image is wiped on failure too.
  bool ok = Read_Entry(stream, image, sizeof image, kPieceFileEntry) &&
            CFS_Unpack_File_Entry(image, entry);
  Secret_Wipe(image, sizeof image);
  return ok;
}

bool CFS_Read_Dir_Entry(FILE* stream, CFS_Dir_Entry* entry) {
  if (!stream || !entry) return false;
  uint8_t image[kDirEntrySize];
  bool ok =
      Read_Entry(stream, image, sizeof image, kPieceDirEntry) && CFS_Unpack_Dir_Entry(image, entry);
  Secret_Wipe(image, sizeof image);
  return ok;
}

bool CFS_Read_Chunk(FILE* stream, uint8_t* buffer, int32_t left, int32_t* count) {
  if (count) *count = 0;
  if (!stream || !buffer || !count) return false;
  // If the caller lowers left by count each time, 10000 bytes are asked for as 4096, 4096 and
  // 1808; at 0 or below nothing is read.
  size_t want = left <= 0 ? 0 : (left < kChunkSize ? static_cast<size_t>(left) : kChunkSize);
  *count = static_cast<int32_t>(want ? fread(buffer, 1, want, stream) : 0);
  // An early end of file also gives true, so the caller must look at count to notice missing
  // bytes.
  return !ferror(stream);
}

bool CFS_Write_Chunk(FILE* stream, const uint8_t* buffer, int32_t count) {
  // A negative count is refused here because the cast to size_t would make it huge.
  if (!stream || (!buffer && count > 0) || count < 0) return false;
  bool ok = CFS_Writer_Emit(stream, buffer, static_cast<size_t>(count));
  return ok && !ferror(stream);
}

bool CFS_Write_Kind(FILE* stream, uint8_t kind) {
  return stream && CFS_Writer_Emit(stream, &kind, 1);
}

bool CFS_Write_Count(FILE* stream, uint16_t count) {
  uint8_t b[2];
  Put16(b, count);
  return stream && CFS_Writer_Emit(stream, b, 2);
}

bool CFS_Read_Kind(FILE* stream, uint8_t* kind) {
  return stream && kind && fread(kind, 1, 1, stream) == 1;
}

bool CFS_Read_Count(FILE* stream, uint16_t* count) {
  uint8_t b[2];
  if (!stream || !count || fread(b, 1, 2, stream) != 2) return false;
  *count = Get16(b);
  return true;
}
