#include "container/container_check.h"

#include <sodium.h>

#include <climits>
#include <vector>

#include "container/cipher.h"
#include "container/key_schedule.h"
#include "container/trailer.h"
#include "platform/secret/secret_buffer.h"

namespace {

constexpr int64_t kMinTrailer = 4;  // an empty name table

CFS_Check_Status Verify_Mac(FILE* stream, int64_t mac_at, const uint8_t* key) {
  crypto_generichash_state* state =
      static_cast<crypto_generichash_state*>(Secret_Alloc(sizeof(crypto_generichash_state)));
  if (!state) return CFS_CHECK_IO;
  CFS_Check_Status status = CFS_CHECK_IO;
  uint8_t buffer[4096];
  uint8_t stored[kMacSize], computed[kMacSize];
  if (crypto_generichash_init(state, key, kKeySize, kMacSize) == 0 &&
      fseeko(stream, 0, SEEK_SET) == 0) {
    int64_t left = mac_at;
    bool ok = true;
    while (ok && left > 0) {
      size_t want =
          left < static_cast<int64_t>(sizeof buffer) ? static_cast<size_t>(left) : sizeof buffer;
      ok = fread(buffer, 1, want, stream) == want;
      if (ok) crypto_generichash_update(state, buffer, want);
      left -= static_cast<int64_t>(want);
    }
    if (ok && fread(stored, 1, kMacSize, stream) == kMacSize) {
      crypto_generichash_final(state, computed, kMacSize);
      status = crypto_verify_32(stored, computed) == 0 ? CFS_CHECK_OK : CFS_CHECK_BAD_MAC;
    }
  }
  Secret_Free(state);
  Secret_Wipe(buffer, sizeof buffer);
  return status;
}

CFS_Check_Status Check(FILE* stream, CFS_Check_Result* r) {
  CFS_Cipher* cipher = CFS_Active_Cipher();
  if (!cipher) return CFS_CHECK_NOT_OPEN;
  int64_t size = CFS_Stream_Size(stream);
  if (size < 0) return CFS_CHECK_IO;
  if (size > INT32_MAX) return CFS_CHECK_TOO_LARGE;
  bool secure = cipher->Format() == CFS_FORMAT_SECURE;
  int64_t mac_at = size - kMacSize;
  if (size < kHeaderSize + (secure ? kMinTrailer + kMacSize : 0)) return CFS_CHECK_TOO_SHORT;
  // The check value first: a body that fails it is not walked at all.
  if (secure) {
    CFS_Check_Status s = Verify_Mac(stream, mac_at, cipher->Mac_Key());
    if (s != CFS_CHECK_OK) return s;
  }
  if (fseeko(stream, kPassBlockBytes, SEEK_SET) != 0) return CFS_CHECK_IO;
  CFS_Walker w;
  w.stream = stream;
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
  cipher->Record(table.data(), table_size, r->body_end, kPieceNames, false);
  bool names = CFS_Unpack_Names(table.data(), table_size, &r->host_names) &&
               r->host_names.size() == w.entries;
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
    case CFS_CHECK_TOO_LARGE:
      return "the container is too large";
    case CFS_CHECK_BAD_MAC:
      return "the container has been changed or damaged";
    case CFS_CHECK_BAD_BODY:
      return "the container's contents are damaged";
    case CFS_CHECK_BAD_NAMES:
      return "the container's name table is damaged";
    case CFS_CHECK_TRAILING:
      return "the container has extra bytes at its end";
  }
  return "unknown error";
}
