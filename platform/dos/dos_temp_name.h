#pragma once
// Names of the layer's hidden temporaries. A temporary that has a name
// (where O_TMPFILE is missing, or the old file of a replace) carries who
// made it, so one left behind by a run that was killed or crashed can be
// told from one a live run is still writing:
//   .dos-MACHINE-BOOT-PIDNS-PID-START-RANDOM.tmp
// MACHINE and BOOT are 16 hex digits each (hashes of /etc/machine-id with
// the host name, and of the kernel's boot id; 0 when unknown), PIDNS the inode of the maker's pid
// namespace, PID its process id and START its start time in clock ticks after boot
// (/proc/PID/stat), all lower-case hex; RANDOM is 16 hex digits.
// Temporaries of earlier versions, .dos-RANDOM.tmp, are recognised but never
// taken for gone: their maker is unknown.
#include <string>

// A fresh name of that form for this process.
std::string Dos_TempName();
// True when `name` has one of the two forms.
bool Dos_IsTempName(const char* name);
// True only when the process that made the temporary `name` provably runs
// no more: the same machine booted since, or, in this boot and this pid
// namespace, no process has its id or the one that has it started at
// another time. False for anything else, and for names of the old form.
bool Dos_TempMakerGone(const char* name);
