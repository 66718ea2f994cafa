#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// The member headers of an LZH archive (header levels 0, 1 and 2), read
// without unpacking anything: what a member is called and how large it is.
// Every length is checked against the header and the file before it is
// used, so a damaged or hostile archive is reported, never followed.
struct Dos_LzhMember {
  int level = 0;
  char method[6] = {};     // "-lh5-", "-lhd-" for a directory
  uint64_t packed = 0;     // bytes of packed data after the header
  uint64_t size = 0;       // bytes once unpacked
  std::string name;        // as stored: directory parts, then the file name
  uint64_t header_at = 0;  // offset of the header in the archive
  uint64_t data_at = 0;    // offset of the packed data
  uint16_t crc = 0;        // CRC-16 of the unpacked data
  // Set when the header marks the member as something other than a file or
  // a directory (a link), which no DOS archive holds.
  bool special = false;
};

enum class Dos_LzhWalk {
  kOk,       // every header read, up to the end mark or the end of the file
  kDamaged,  // a header cut short, of an unknown level, or inconsistent
  kIoError,
};

// Calls `visit` for each member in order; visit returning false stops the
// walk (kOk). Data cut short after a good header ends the walk with kOk:
// the extractor reports such a member itself.
Dos_LzhWalk Dos_WalkLzh(FILE* archive, const std::function<bool(const Dos_LzhMember&)>& visit);

// A member name an extractor may write below its directory: parts split at
// '\', '/' or FFh, each a valid DOS name that is no device, nothing absolute,
// no drive, no '.' or '..', no empty part but a closing separator.
// A member name cut at its separators (\\, / and the level-2 FFh); an
// empty part stands for a leading, doubled or closing separator.
std::vector<std::string> Dos_LzhNameParts(const std::string& name);
bool Dos_LzhNameSafe(const std::string& name);
