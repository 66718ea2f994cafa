#pragma once
#include <string>
#include <vector>

// DOS 8.3 names and the DOS view of a host directory's names.

// The DOS file-name rule: 1 to 12 characters, none below '!', none of
// " * , / : ; < > ? \, at most one dot (not first, at most 8 before it, at
// most 3 after it), at most 8 characters without a dot.
bool Dos_ValidName(const char* name);
// NUL, CON, PRN, AUX, LPT1-LPT9, COM1-COM4, with or without an extension,
// in either case.
bool Dos_IsDeviceName(const char* name);
// A host name shown under its own (upper-cased) name: a valid DOS name of
// printable ASCII and code page 437 characters (stored on the host as UTF-8)
// that is no device name and does not end in a dot.
bool Dos_NaturalCandidate(const std::string& host_name);
// The DOS name of such a host name: its CP437 bytes, upper-cased; false when
// the host name is no candidate.
bool Dos_NaturalName(const std::string& host_name, std::string* dos_name);

// Host bytes of a CP437 DOS name: ASCII as it is, 80h-FFh as UTF-8.
std::string Dos_NameToHost(const std::string& dos_name);
// The CP437 bytes of a UTF-8 host name; false when a character is not in
// code page 437 or the name is no valid UTF-8. Characters below a blank and
// DEL are refused too.
bool Dos_HostToName(const std::string& host_name, std::string* dos_name);
// Upper and lower case of DOS names: ASCII letters and the CP437 letters
// that have both forms (Ç ü é ä å æ ö ñ and their capitals).
std::string Dos_UpperName(const std::string& name);
std::string Dos_LowerName(const std::string& name);

// DOS names of the names of one host directory, in the same order. Natural
// names keep their (upper-cased) name when no other name of the directory
// equals them without regard to case; every other name gets BASE~N.EXT,
// handed out in byte order of the host names and never taking a natural
// name, so a directory always gives the same aliases.
std::vector<std::string> Dos_MapNames(const std::vector<std::string>& host_names);

// The alias stem of a host name: base (at most 8) and extension (at most 3)
// made of upper-cased valid characters, '_' for each other character.
void Dos_AliasStem(const std::string& host_name, std::string* base, std::string* ext);

// Wildcard match of a DOS name against a search pattern the way DOS matches
// (name and extension fields, '*' fills its field with '?'). Both in any case.
bool Dos_MatchPattern(const char* pattern, const char* dos_name);
// True when the pattern holds a wildcard.
bool Dos_HasWildcard(const char* pattern);

// The program's own name for the rule above (file names typed by the user).
inline bool CFS_ValidName(const char* name) {
  return Dos_ValidName(name);
}
