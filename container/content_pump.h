#pragma once
// One stored file's content moved in bulk, with the logic of the chunk
// loop: the stop question before every 4096-byte chunk, on the caller's
// thread, and the same bytes in the same order. The system calls move
// blocks of 1 MiB; a large content is read, ciphered and written by three
// threads at once (reading and writing each on a thread of its own, the
// cipher and the stop question on the caller's), so the slowest of them
// sets the pace instead of their sum.
#include <cstdint>
#include <cstdio>
#include <functional>

#include "container/cipher.h"
#include "platform/user_io/user_io.h"

enum CFS_Pump_Status {
  CFS_PUMP_OK = 0,
  CFS_PUMP_STOPPED,       // `stop` said so before a chunk
  CFS_PUMP_READ_FAILED,   // a read error, or `from` ended before `size` bytes
  CFS_PUMP_WRITE_FAILED,  // a write error
  CFS_PUMP_CIPHER_FAILED,
};

struct CFS_Pump {
  // Into the container being written (protect): `from` is the file, `to`
  // the container, whose writer gets every byte (and its check value).
  // Out of an opened container (unprotect): `from` is the container at the
  // content's first byte, `to` the file being restored.
  bool into_container = true;
  FILE* from = nullptr;
  FILE* to = nullptr;
  CFS_Content* content = nullptr;  // begun at the content's first byte
  uint32_t size = 0;               // content bytes (the entry's size)
  // Asked before every 4096-byte chunk; true stops the pump there.
  std::function<bool()> stop;
  Progress_Sink* progress = nullptr;  // may be null; told from the caller's thread
};

// Reads go through Dos_FRead and writes through Dos_FWrite (the writer's,
// into a container), so the fault table of the DOS layer reaches them; each
// kind of call stays on one thread. `done` gets the content bytes that were
// written: those of the chunks before the one that stopped or failed.
CFS_Pump_Status CFS_Content_Pump(const CFS_Pump& pump, uint32_t* done = nullptr);

// Contents from this size on are moved by the three threads; smaller ones
// on the caller's thread alone, still in large blocks.
constexpr uint32_t kPumpThreadedFrom = 4u << 20;
