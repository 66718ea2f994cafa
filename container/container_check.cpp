/*
 * Checks an opened container in stages and stops at the first that fails: its size, the check
 * value (secure format), a walk of the body, then the name table or, for the legacy format, the
 * end position. The active cipher supplies the format, the MAC key and the decoding of names, so a
 * password must have been accepted before. The public call clears the result first, restores the
 * stream's position and drops the host names unless all went well.
 */
#include "container/container_check.h"

#include <fcntl.h>

#include <vector>

#include "container/cipher.h"
#include "container/key_schedule.h"
#include "container/read_ahead.h"
#include "container/trailer.h"
#include "platform/secret/secret_buffer.h"

namespace {

constexpr int64_t kMinTrailer = 4;  // an empty name table

// The MAC pass reads the whole container in reads this large (stdio hands
// them straight to the kernel), which a cold read needs to keep the device
// busy; the next block is read while the check value takes in this one.
constexpr size_t kMacRead = 8u << 20;

// Runs bytes 0 to mac_at through the MAC. The stored value is then read without a seek, so the
// read-ahead must leave the stream exactly at mac_at.
CFS_Check_Status Verify_Mac(FILE* stream, int64_t mac_at, const CFS_Cipher& cipher) {
  CFS_Mac mac;
  if (!mac.Begin(cipher.Mac_Kind(), cipher.Mac_Key()) || fseeko(stream, 0, SEEK_SET) != 0)
    return CFS_CHECK_IO;
  int fd = fileno(stream);
  if (fd >= 0) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  CFS_Read_Ahead ahead(stream, mac_at, kMacRead);
  if (!ahead.ok()) return CFS_CHECK_IO;
  size_t n = 0;
  bool updated = true;
  // As a destructor this reports done = -1 on every way out from here on, the early return on a
  // stop included.
  struct Watch_End {
    ~Watch_End() {
      if (CFS_Check_Watch) CFS_Check_Watch(-1, 0);
    }
  } watch_end;
  int64_t done = 0;
  bool stopped = false;
  while (const uint8_t* block = ahead.Next(&n)) {
    // After a failed update the reading goes on but the MAC gets nothing more; the failure is
    // returned as CFS_CHECK_IO below.
    updated = updated && mac.Update(block, n);
    done += static_cast<int64_t>(n);
    if (CFS_Check_Watch && !CFS_Check_Watch(done, mac_at)) {
      stopped = true;
      break;
    }
  }
  bool complete = !stopped && ahead.Complete();
  // Readers after the check jump about (the viewer, the tree).
  if (fd >= 0) posix_fadvise(fd, 0, 0, POSIX_FADV_NORMAL);
  if (stopped) return CFS_CHECK_STOPPED;
  if (!complete || !updated) return CFS_CHECK_IO;
  size_t size = CFS_Mac_Size(cipher.Mac_Kind());
  uint8_t stored[kMacMaxSize];
  if (fread(stored, 1, size, stream) != size) return CFS_CHECK_IO;
  return mac.Matches(stored) ? CFS_CHECK_OK : CFS_CHECK_BAD_MAC;
}

CFS_Check_Status Check(FILE* stream, CFS_Check_Result* r) {
  CFS_Cipher* cipher = CFS_Active_Cipher();
  if (!cipher) return CFS_CHECK_NOT_OPEN;
  int64_t size = CFS_Stream_Size(stream);
  if (size < 0) return CFS_CHECK_IO;
  bool secure = cipher->Format() == CFS_FORMAT_SECURE;
  const int64_t mac_size = static_cast<int64_t>(CFS_Mac_Size(cipher->Mac_Kind()));
  int64_t mac_at = size - mac_size;
  // With a 34-byte header and a 16-byte check value, a secure container needs at least 34 + 4 + 16
  // = 54 bytes.
  if (size < kHeaderSize + (secure ? kMinTrailer + mac_size : 0)) return CFS_CHECK_TOO_SHORT;
  // The check value first: a body that fails it is not walked at all.
  if (secure) {
    CFS_Check_Status s = Verify_Mac(stream, mac_at, *cipher);
    if (s != CFS_CHECK_OK) return s;
  }
  if (fseeko(stream, kPassBlockBytes, SEEK_SET) != 0) return CFS_CHECK_IO;
  CFS_Walker w;
  w.stream = stream;
  // Keeps the walk out of the smallest possible name table, so that table_size below is at least 4
  // and cannot go negative.
  w.end = secure ? mac_at - kMinTrailer : size;
  bool walked = CFS_Walk_Container(&w);
  r->walk_error = w.error;
  r->entries = w.entries;
  if (!walked) return CFS_CHECK_BAD_BODY;
  r->body_end = ftello(stream);
  if (r->body_end < 0) return CFS_CHECK_IO;
  if (!secure) return r->body_end == size ? CFS_CHECK_OK : CFS_CHECK_TRAILING;
  size_t table_size = static_cast<size_t>(mac_at - r->body_end);
  std::vector<uint8_t> table(table_size);
  if (fread(table.data(), 1, table_size, stream) != table_size) return CFS_CHECK_IO;
  // The offset and piece must be those the writer encoded the table with. Names are matched to
  // entries by order alone, so their numbers must agree.
  bool names = cipher->Record(table.data(), table_size, r->body_end, kPieceNames, false) &&
               CFS_Unpack_Names(table.data(), table_size, &r->host_names) &&
               r->host_names.size() == w.entries;
  // The decoded table holds the names in plain text.
  Secret_Wipe(table.data(), table_size);
  return names ? CFS_CHECK_OK : CFS_CHECK_BAD_NAMES;
}

}  // namespace

bool CFS_Check_Container(FILE* stream, CFS_Check_Result* result) {
  CFS_Check_Result local;
  CFS_Check_Result* r = result ? result : &local;
  *r = CFS_Check_Result{};
  if (!stream) {
    r->status = CFS_CHECK_IO;
    return false;
  }
  off_t here = ftello(stream);
  r->status = Check(stream, r);
  // Names may already have been unpacked when their number turns out wrong.
  if (r->status != CFS_CHECK_OK) r->host_names.clear();
  if (here >= 0) fseeko(stream, here, SEEK_SET);
  return r->status == CFS_CHECK_OK;
}

const char* CFS_Check_Text(CFS_Check_Status status) {
  switch (status) {
    case CFS_CHECK_OK:
      return "the container is complete";
    case CFS_CHECK_NOT_OPEN:
      return "no container is open";
    case CFS_CHECK_IO:
      return "the container cannot be read";
    case CFS_CHECK_TOO_SHORT:
      return "the container is too short";
    case CFS_CHECK_BAD_MAC:
      return "the container has been changed or damaged";
    case CFS_CHECK_BAD_BODY:
      return "the container's contents are damaged";
    case CFS_CHECK_BAD_NAMES:
      return "the container's name table is damaged";
    case CFS_CHECK_TRAILING:
      return "the container has extra bytes at its end";
    case CFS_CHECK_STOPPED:
      return "the check was stopped";
  }
  return "unknown error";
}
