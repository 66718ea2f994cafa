#pragma once
#include <functional>

// Fault injection for tests of the writing operations. While a fault is set
// (or calls are counted), the layer counts its file calls by kind; the nth
// call of the chosen kind fails with the chosen errno and does nothing, so a
// test can walk every failure point of an operation and check that nothing
// was lost. Unset, the layer pays one test of a flag per call.
enum class Dos_Call {
  kOpen,    // opening a file or directory, creating a temporary
  kRead,    // reading a file
  kWrite,   // writing or flushing a file
  kFsync,   // fsync of a file or directory
  kRename,  // rename or link into place
  kUnlink,  // deleting a file or removing a directory
  kMkdir,
  kClose,  // closing a stream that was written
};
constexpr int kDosCallKinds = 8;

// The nth call of `kind` from now on (1 = the next one) fails with `err`.
void Dos_InjectFault(Dos_Call kind, long nth, int err);
// Counts calls from now on without failing any: a dry run of an operation
// tells how many calls of each kind it makes.
void Dos_CountCalls();
// Calls of `kind` counted since Dos_InjectFault or Dos_CountCalls.
long Dos_Calls(Dos_Call kind);
// True once the injected fault has fired.
bool Dos_FaultFired();
// Stops counting and failing.
void Dos_ClearFaults();
// Calls `watch` just before each counted call, with its kind and, for an
// fsync, the descriptor synced (-1 for the others), until Dos_ClearFaults:
// a test looks at the disk as a crash or a power cut at that call leaves it.
// `watch` must not call the layer.
void Dos_WatchCalls(std::function<void(Dos_Call kind, int fd)> watch);
