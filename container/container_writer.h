#pragma once
// Writing a new container in one sequential pass. Every byte goes through
// CFS_Writer_Emit, which keeps the secure format's running MAC, so the
// check value is ready when the body ends. A container is never patched.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <thread>

#include "container/cipher.h"
#include "container/key_schedule.h"

// Profile of new secure containers (tests use kProfileFast).
extern uint8_t CFS_New_Profile;

// The format for new containers: legacy only when CLF_FORMAT=legacy.
CFS_Format CFS_New_Format();

// Writes the 33-byte password block for password (1 to 32 characters) in
// the format CFS_New_Format gives, makes its cipher the active one and
// starts the writer. The caller writes the kind byte and the body next.
bool CFS_Begin_Container(FILE* stream, const char* password);
// The same with everything fixed; salt null = fresh random salt; mac the
// secure format's check value (keyed BLAKE2b only for the reference files
// of older containers). For reference files and tests.
bool CFS_Begin_Container_With(FILE* stream, const char* password, CFS_Format format,
                              uint8_t profile, const uint8_t* salt,
                              CFS_Mac_Kind mac = CFS_MAC_POLY1305);
// The keys of a new container derived ahead, on a thread of their own,
// while the caller walks what it will store (the derivation takes a third
// of a second or more); CFS_Begin_Container then waits for them instead of
// deriving. The password must stay as it is until then. Nothing is started
// for the legacy format, nor when no thread can be had.
class CFS_Early_Keys {
 public:
  CFS_Early_Keys() = default;
  ~CFS_Early_Keys();
  CFS_Early_Keys(const CFS_Early_Keys&) = delete;
  CFS_Early_Keys& operator=(const CFS_Early_Keys&) = delete;
  void Start(const char* password);
  // Waits for the derivation: true with the salt and the keys (now the
  // caller's), false when none was started or it failed.
  bool Take(const char* password, uint8_t profile, uint8_t* salt, CFS_Secure_Keys** keys);

 private:
  void Wait();
  std::thread thread_;
  const char* password_ = nullptr;
  uint8_t profile_ = 0;
  uint8_t salt_[kSaltSize] = {};
  CFS_Secure_Keys* keys_ = nullptr;
};
bool CFS_Begin_Container(FILE* stream, const char* password, CFS_Early_Keys* early);

// Ends the container: for the secure format writes the encrypted table of
// host names and the check value of everything before it. False when
// any write of the container failed. Flushes but does not close the stream.
bool CFS_Finish_Container(FILE* stream);
// Drops the writer after an abort or error.
void CFS_Abandon_Container();

// Used by the record writers and the pump: write n bytes through Dos_FWrite
// (feeding the MAC and starting the device's writing early when stream is
// the container being written); the stream position of the next byte; and
// the host name of the entry just written.
bool CFS_Writer_Emit(FILE* stream, const void* data, size_t n);
// CFS_Writer_Emit in two steps for the pump's two threads: Take feeds the
// MAC (in order, on one thread), Emit_Taken writes the same bytes after it
// (in order, on another). A failed Take fails CFS_Finish_Container.
void CFS_Writer_Take(FILE* stream, const void* data, size_t n);
bool CFS_Writer_Emit_Taken(FILE* stream, const void* data, size_t n);
bool CFS_Writer_Position(FILE* stream, int64_t* pos);
void CFS_Writer_Note_Name(FILE* stream, const char* host_name, const char* dos_name);
