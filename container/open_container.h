#pragma once
// Opening a container for reading. Every reader of a container's body (tree,
// file lists, look-up, viewer, print, unprotect) takes the handle made here
// and nowhere else: the password fitted, the whole file was checked once
// (a secure container that fails its check value is never opened, so
// nothing of a changed file is shown or used), and the end of the body is
// known, so no walk reaches the trailer.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "container/container_check.h"
#include "container/container_walk.h"
#include "platform/user_io/user_io.h"

constexpr const char* kReadPrompt = "Enter Password to Read CLF";

struct CFS_Container;

// The container named in Container_Path: the password source is asked until
// the password fits or it gives up. Null when the file cannot be opened, is
// no container of a known format, fails its check, memory runs out (each
// told to report) or the user cancels.
CFS_Container* CFS_Open_Container(Password_Source& password, Message_Sink& report,
                                  struct CFS_Open_Failure* why = nullptr);

// Why CFS_Open_Container gave no container, for a caller that says it in
// its own words.
enum class CFS_Open_Cause {
  kNone,
  kCannotOpen,  // the file could not be opened (dos_error)
  kNoMemory,
  kUnknownProfile,  // a key profile this program does not know (profile)
  kUnknownFormat,   // no container of a known format
  kTooShort,        // too short to be one
  kNoPassword,      // no password was given, or the asking was ended
  kCheck,           // it failed its check (check)
};
struct CFS_Open_Failure {
  CFS_Open_Cause cause = CFS_Open_Cause::kNone;
  int dos_error = 0;
  unsigned profile = 0;
  CFS_Check_Status check = CFS_CHECK_OK;
};
// One phrase for it: "the check value does not match: ...".
std::string CFS_Open_Failure_Text(const CFS_Open_Failure& why);
// The same for an open stream and one password, without asking; the handle
// owns the stream, which is closed when the opening fails. check, when
// given, tells what the check found (CFS_CHECK_NOT_OPEN: no container of a
// known format, or the password did not fit).
CFS_Container* CFS_Open_Stream(FILE* stream, const char* password,
                               CFS_Check_Result* check = nullptr);
// Closes the stream and wipes the keys.
void CFS_Close_Container(CFS_Container* container);

// Readers may seek and read the stream anywhere before the body's end.
FILE* CFS_Container_Stream(const CFS_Container* container);
// Offset just after the body's last byte (where the trailer, if any, starts).
int64_t CFS_Container_Body_End(const CFS_Container* container);
// A legacy container carries no check value; a damaged legacy body is still
// opened, as it always was, and its readers keep what they can read. False
// then; always true for the secure format.
bool CFS_Container_Intact(const CFS_Container* container);
// Secure format: the host names of the entries, in body order.
const std::vector<std::string>& CFS_Container_Host_Names(const CFS_Container* container);
// A walker over the body from offset `from` (the stream is put there),
// bounded by the body's end.
CFS_Walker CFS_Container_Walker(const CFS_Container* container, int64_t from);
