#pragma once
#include <string>

// Why LHARC.EXE (or the archive) could not be loaded; picks the message.
enum class Inst_LoadError { kNone, kNotFound, kNotExecutable, kNoMemory, kOther };

// The first disk held KORVA1.LZH; KORVA2.LZH is still to be unpacked.
extern bool Disk2_Pending;

// Unpacks the distribution archive of `source_drive` ("A:") into
// `target_path` ("C:\KORVA"), made the current drive and directory:
// 0 done; LHARC's exit code (1 some files may be defective, 2 or more an
// error); -5 the target is no valid DOS path (a blank, a name too long, a
// wildcard); -4 a part of the target path is missing; -3 the target cannot
// be entered (a file of that name); -2 not enough free space; -1 LHARC.EXE
// or the archive cannot be loaded, *why telling the reason. A target
// directory made by the call is removed again when it fails (below 0, or 2
// and more) with nothing unpacked into it.
int Inst_Unpack(const char* source_drive, const char* target_path, Inst_LoadError* why = nullptr);

// -1 (kNotFound) when the archive cannot be opened, -2 when its members
// need more room than the current drive has free, else 0.
int Inst_Check_Space(const char* archive, Inst_LoadError* why = nullptr);

// The message line's text for a non-zero result of Inst_Unpack (code page
// 437: the -2 text holds two horizontal lines, C4h).
const char* Inst_Unpack_Message(int result, Inst_LoadError why);
