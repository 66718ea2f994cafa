#pragma once
#include <functional>
#include <string>

// The first directory of the DOS PATH holding `program` ("ORRO.EXE"), upper
// case, in *dir. An entry with a doubled backslash is cut just after the
// first of the two. false when no directory holds it.
bool Inst_Find_On_Path(const char* program, std::string* dir);

// The target path the form proposes: where ORRO.EXE is on the PATH, else
// where QUILLAN.EXE is, else "X:\KORVA" on the first of C, B and A that
// `drive_ready` accepts (A when none does).
std::string Inst_Default_Target(const std::function<bool(char letter)>& drive_ready);
