/*
 * Writes a container front to back: the password block first, then the caller's records, then the
 * name table and check value. One file-wide writer holds the state, so a single container can be
 * in progress, and the functions tell its stream from others by comparing pointers. Emitted bytes
 * advance the expected position and, in the secure format, feed the MAC. A failure sticks in the
 * writer's flags until the finish step reports it. Key derivation may run ahead on its own thread,
 * and the begin step collects its result.
 */
#include "container/container_writer.h"

#include <sodium.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "container/container_buffers.h"
#include "container/key_schedule.h"
#include "container/password_scramble.h"
#include "container/records.h"
#include "container/trailer.h"
#include "container/write_behind.h"
#include "platform/dos/dos_stream_io.h"
#include "platform/secret/secret_buffer.h"

uint8_t CFS_New_Profile = kProfileDefault;

namespace {

struct Writer {
  FILE* stream = nullptr;
  CFS_Cipher* cipher = nullptr;
  bool broken = false;
  bool mac_broken = false;  // only the thread that feeds the MAC writes it
  // Offset where the next byte must go; compared with the stream's real position to notice writes
  // that bypassed the writer.
  int64_t pos = 0;
  std::unique_ptr<CFS_Mac> mac;
  std::vector<std::string> names;
  CFS_Write_Behind behind;
};

Writer writer;

void Reset() {
  // The names are wiped while the strings still own their memory; the assignment below releases
  // it.
  for (std::string& n : writer.names) Secret_Wipe(n.data(), n.size());
  writer = Writer{};
}

}  // namespace

CFS_Format CFS_New_Format() {
  // Unset or any other value gives the secure format; the case of the letters does not matter.
  const char* v = getenv("CLF_FORMAT");
  if (v && strcasecmp(v, "legacy") == 0) return CFS_FORMAT_LEGACY;
  return CFS_FORMAT_SECURE;
}

CFS_Early_Keys::~CFS_Early_Keys() {
  // The thread writes keys_ and reads salt_, so it must have ended before the keys are freed and
  // the members go.
  Wait();
  CFS_Free_Keys(keys_);
}

void CFS_Early_Keys::Wait() {
  if (thread_.joinable()) thread_.join();
}

void CFS_Early_Keys::Start(const char* password) {
  Wait();
  CFS_Free_Keys(keys_);
  keys_ = nullptr;
  // Cleared before the early returns, so that after any of them Take answers false and the
  // container derives its own keys.
  password_ = nullptr;
  if (!password || CFS_New_Format() != CFS_FORMAT_SECURE || sodium_init() < 0) return;
  const CFS_Kdf_Profile* p = CFS_Kdf_Find(CFS_New_Profile);
  // Counting stops one past the limit: a password of 33 characters and one of 500 both give 33 and
  // are refused.
  size_t len = strnlen(password, kPassMaxLen + 1);
  if (!p || len < 1 || len > kPassMaxLen) return;
  profile_ = CFS_New_Profile;
  randombytes_buf(salt_, kSaltSize);
  try {
    thread_ = std::thread([this, password, p] { keys_ = CFS_Derive_Keys(password, salt_, *p); });
  } catch (...) {
    return;  // derived when the container begins
  }
  // Set only once the thread exists; if its creation threw, this stays null.
  password_ = password;
}

bool CFS_Early_Keys::Take(const char* password, uint8_t profile, uint8_t* salt,
                          CFS_Secure_Keys** keys) {
  Wait();
  // Compares the password's address, not its text, so the caller must pass the same buffer to both
  // calls. keys_ is null when the derivation failed.
  bool same = password_ && password_ == password && profile_ == profile && keys_;
  password_ = nullptr;
  if (!same) return false;
  std::memcpy(salt, salt_, kSaltSize);
  *keys = keys_;
  // The keys now belong to the caller; clearing the pointer keeps the destructor from freeing them
  // too.
  keys_ = nullptr;
  return true;
}

namespace {

bool Begin(FILE* stream, const char* password, CFS_Format format, uint8_t profile,
           const uint8_t* salt, CFS_Mac_Kind mac, CFS_Early_Keys* early);

}  // namespace

bool CFS_Begin_Container(FILE* stream, const char* password) {
  return Begin(stream, password, CFS_New_Format(), CFS_New_Profile, nullptr, CFS_MAC_POLY1305,
               nullptr);
}

bool CFS_Begin_Container(FILE* stream, const char* password, CFS_Early_Keys* early) {
  return Begin(stream, password, CFS_New_Format(), CFS_New_Profile, nullptr, CFS_MAC_POLY1305,
               early);
}

bool CFS_Begin_Container_With(FILE* stream, const char* password, CFS_Format format,
                              uint8_t profile, const uint8_t* salt, CFS_Mac_Kind mac) {
  return Begin(stream, password, format, profile, salt, mac, nullptr);
}

namespace {

bool Begin(FILE* stream, const char* password, CFS_Format format, uint8_t profile,
           const uint8_t* salt, CFS_Mac_Kind mac, CFS_Early_Keys* early) {
  // Drops whatever an unfinished container left, so a failure below leaves no writer attached to
  // an old stream.
  Reset();
  CFS_Forget_Container();
  if (!stream || !password || !Pass_Block_Buffer) return false;
  size_t len = strnlen(password, kPassMaxLen + 1);
  if (len < 1 || len > kPassMaxLen) return false;
  if (sodium_init() < 0) return false;
  auto* block = reinterpret_cast<uint8_t*>(Pass_Block_Buffer);
  std::memset(block, 0, kPassSize);
  CFS_Cipher* cipher = nullptr;
  if (format == CFS_FORMAT_LEGACY) {
    CFS_Scramble_Pass(password, block);
    cipher = CFS_New_Legacy_Cipher();
  } else {
    const CFS_Kdf_Profile* p = CFS_Kdf_Find(profile);
    if (!p || (mac != CFS_MAC_BLAKE2B && mac != CFS_MAC_POLY1305)) return false;
    // Keys derived ahead for this password come with their own salt.
    CFS_Secure_Keys* keys = nullptr;
    // A given salt wins and leaves early keys unused. Otherwise Take fills in the salt its keys
    // were derived from; a new random one would not match them. Without early keys the derivation
    // below uses the random salt.
    if (salt)
      std::memcpy(block, salt, kSaltSize);
    else if (!early || !early->Take(password, profile, block, &keys))
      randombytes_buf(block, kSaltSize);
    if (!keys) keys = CFS_Derive_Keys(password, block, *p);
    if (!keys) return false;
    std::memcpy(block + kSaltSize, keys->verifier, kVerifierSize);
    // Poly1305 with profile 1 gives B0h + 1 = B1h; the reader takes the profile back from the low
    // four bits.
    block[32] = static_cast<uint8_t>(CFS_Secure_Mark(mac) + profile);
    cipher = CFS_New_Secure_Cipher(keys, mac);
    if (cipher) {
      writer.mac.reset(new (std::nothrow) CFS_Mac());
      if (!writer.mac || !writer.mac->Begin(mac, cipher->Mac_Key())) {
        // The cipher is not yet the active one, so nothing else would destroy it.
        delete cipher;
        Reset();
        return false;
      }
    }
  }
  if (!cipher) {
    Reset();
    return false;
  }
  CFS_Set_Active_Cipher(cipher);
  off_t start = ftello(stream);
  writer.stream = stream;
  writer.cipher = cipher;
  writer.pos = start < 0 ? 0 : start;
  // A start of 10, or -1 from a failed ftello, marks the writer broken, and the emit below then
  // returns false.
  writer.broken = start != 0;  // the header is the start of the file
  writer.behind.Attach(stream);
  // Emitted only after the writer is attached, so the block is counted and covered by the MAC.
  return CFS_Writer_Emit(stream, block, kPassBlockBytes) && !writer.broken;
}

}  // namespace

namespace {

bool Emit(FILE* stream, const void* data, size_t n, bool taken) {
  size_t written = n ? Dos_FWrite(data, n, stream) : 0;
  bool ok = written == n && !ferror(stream);
  if (stream != writer.stream) return ok;
  // The MAC gets the bytes that were really written, not the n asked for; taken means
  // CFS_Writer_Take has already fed them.
  if (!taken && writer.mac && !writer.mac->Update(static_cast<const uint8_t*>(data), written))
    writer.broken = true;
  writer.pos += static_cast<int64_t>(written);
  if (!ok) writer.broken = true;
  if (!writer.broken) writer.behind.Wrote(writer.pos);
  return ok && !writer.broken;
}

}  // namespace

bool CFS_Writer_Emit(FILE* stream, const void* data, size_t n) {
  return Emit(stream, data, n, false);
}

void CFS_Writer_Take(FILE* stream, const void* data, size_t n) {
  if (stream != writer.stream || !writer.mac || n == 0) return;
  // Has a flag of its own because the other thread may be setting broken at the same time.
  if (!writer.mac->Update(static_cast<const uint8_t*>(data), n)) writer.mac_broken = true;
}

bool CFS_Writer_Emit_Taken(FILE* stream, const void* data, size_t n) {
  // A short write leaves the container broken, whatever the MAC was fed.
  return Emit(stream, data, n, true);
}

bool CFS_Writer_Position(FILE* stream, int64_t* pos) {
  off_t p = ftello(stream);
  if (stream == writer.stream) {
    // A byte written past the writer would be missing from the MAC.
    if (p != writer.pos) writer.broken = true;
    *pos = writer.pos;
    return !writer.broken;
  }
  *pos = p;
  return p >= 0;
}

void CFS_Writer_Note_Name(FILE* stream, const char* host_name, const char* dos_name) {
  if (stream != writer.stream || !writer.mac) return;
  // Each call adds exactly one name, falling back to the DOS name, because the table is matched to
  // the entries by order.
  const char* name = CFS_Host_Name_Valid(host_name) ? host_name : dos_name;
  writer.names.emplace_back(name);
}

bool CFS_Finish_Container(FILE* stream) {
  // The name table needs the cipher that wrote the body; if another container was opened or begun
  // meanwhile, the active one differs.
  if (!stream || stream != writer.stream || writer.cipher != CFS_Active_Cipher()) {
    Reset();
    return false;
  }
  bool ok = !writer.broken && !writer.mac_broken;
  int64_t at = 0;
  ok = ok && CFS_Writer_Position(stream, &at);
  if (ok && writer.mac) {
    std::vector<uint8_t> table;
    CFS_Pack_Names(writer.names, &table);
    // Encrypted in place before it is emitted, so the MAC covers the stored form. The offset goes
    // into the cipher, hence the position is fetched first.
    ok = writer.cipher->Record(table.data(), table.size(), at, kPieceNames, true) &&
         CFS_Writer_Emit(stream, table.data(), table.size());
    Secret_Wipe(table.data(), table.size());
    size_t size = CFS_Mac_Size(writer.cipher->Mac_Kind());
    uint8_t mac[kMacMaxSize];
    // Written directly rather than through the emit function: Final has ended the message, and the
    // check value does not cover itself.
    ok = ok && writer.mac->Final(mac) && fwrite(mac, 1, size, stream) == size;
  }
  // The flush comes first in the expression so that it runs even after an earlier failure.
  ok = fflush(stream) == 0 && ok && !ferror(stream);
  Reset();
  return ok;
}

void CFS_Abandon_Container() {
  // The stream stays open and the active cipher stays in place; only the writer's own state goes.
  Reset();
}
