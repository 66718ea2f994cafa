// LZH member headers from damaged or hostile bytes: the walk ends, every
// member it reports lies inside the file in order, and a name it calls safe
// cannot lead out of the directory it is unpacked in. The libarchive reader
// the LHARC stand-in unpacks with takes only what the walk took, and gives
// no member more data than its header declares.
#include <string>
#include <vector>

#include "platform/dos/dos_lzh.h"
#include "platform/dos/dos_lzh_reader.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::vector<Dos_LzhMember> Walk(const uint8_t* data, size_t size, size_t most, Dos_LzhWalk* r) {
  std::vector<Dos_LzhMember> seen;
  *r = Dos_WalkLzh(Fuzz_Stream(data, size), [&](const Dos_LzhMember& m) {
    seen.push_back(m);
    return seen.size() < most;
  });
  return seen;
}

void CheckSafeName(const std::string& name) {
  FUZZ_REQUIRE(!name.empty());
  FUZZ_REQUIRE(name[0] != '\\' && name[0] != '/' && name[0] != '\xff');
  FUZZ_REQUIRE(name.find(':') == std::string::npos);
  FUZZ_REQUIRE(name.find('\0') == std::string::npos);
  std::string part;
  for (size_t i = 0; i <= name.size(); ++i) {
    char c = i < name.size() ? name[i] : '\\';
    if (c == '\\' || c == '/' || c == '\xff') {
      FUZZ_REQUIRE(part != "." && part != "..");
      part.clear();
    } else {
      part += c;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Dos_LzhWalk result;
  std::vector<Dos_LzhMember> all = Walk(data, size, static_cast<size_t>(-1), &result);
  uint64_t after = 0;
  for (const Dos_LzhMember& m : all) {
    FUZZ_REQUIRE(m.header_at >= after);
    FUZZ_REQUIRE(m.header_at < size);
    FUZZ_REQUIRE(m.data_at > m.header_at && m.data_at <= size);
    FUZZ_REQUIRE(m.level >= 0 && m.level <= 2);
    after = m.data_at + m.packed;
    if (Dos_LzhNameSafe(m.name)) CheckSafeName(m.name);
  }
  // The same bytes walk the same way, and stopping early gives a prefix.
  Dos_LzhWalk again;
  std::vector<Dos_LzhMember> first = Walk(data, size, 1, &again);
  FUZZ_REQUIRE(first.size() == (all.empty() ? 0u : 1u));
  if (!all.empty()) {
    FUZZ_REQUIRE(again == Dos_LzhWalk::kOk);
    FUZZ_REQUIRE(first[0].name == all[0].name && first[0].packed == all[0].packed);
  } else {
    FUZZ_REQUIRE(again == result);
  }

  Dos_LzhReader reader;
  if (reader.Open(Fuzz_Stream(data, size)) != 0) return 0;
  const std::vector<Dos_LzhEntry>& entries = reader.entries();
  FUZZ_REQUIRE(result == Dos_LzhWalk::kOk && entries.size() == all.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const Dos_LzhMember& m = entries[i].header;
    FUZZ_REQUIRE(m.name == all[i].name && Dos_LzhNameSafe(m.name) && !m.special);
    CheckSafeName(m.name);
    if (entries[i].dir) continue;
    uint64_t got = 0;
    Dos_LzhData d = reader.Read(i, [&](const void*, size_t n) {
      got += n;
      return true;
    });
    FUZZ_REQUIRE(got <= m.size);
    FUZZ_REQUIRE(d != Dos_LzhData::kGood || got == m.size);
  }
  return 0;
}
