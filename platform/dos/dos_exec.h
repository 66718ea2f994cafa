#pragma once
#include <string>
#include <vector>

// Load and execute (INT 21h 4B00h). A DOS program cannot run on the host;
// the layer carries out in-process the ones it knows, in the current drive
// and directory, and no outside program is started:
//
//   LHARC.EXE x ARCHIVE (or e; switches such as /m+ are taken as given):
//   every member of the archive is unpacked into the current directory
//   (dos_lharc.h), without questions and without output. Exit codes as
//   LHARC's: 0 done, 1 some files may be defective, 2 error.
//
// `program` is a DOS path; the file must exist there (it is never run).
// 0 with *exit_code; or 2 or 3 when the program is not there, 11 when it is
// none the layer can carry out or the archive is refused (a member named
// absolutely, with a drive, a '..' part or a name that is no DOS path, a
// link or device member, or an archive that does not read as one), 8 when
// there is no memory. Nothing is unpacked then.
int Dos_Exec(const char* program, const std::vector<std::string>& args, int* exit_code);
