/*
 * Checks the walk over LZH headers, the test of member names and the reader that decodes members,
 * on archives jlha makes at test time. Walk and Decode turn a byte string into results to compare:
 * one collects headers from a memory stream, the other goes through a temporary file and keeps
 * each file's data with how it ended. Damage is done by changing, adding or cutting bytes in a
 * copy of a good archive, since KorvaLzh hands out one shared string per level. Where an edited
 * header has to pass as sound, its checksum is mended after the edit.
 */
#include "platform/dos/dos_lzh.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lzh_fixture.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_lzh_reader.h"

namespace {

// The members are those the visitor was given before the walk ended, so a damaged archive can have
// some too.
struct Walked {
  Dos_LzhWalk result;
  std::vector<Dos_LzhMember> members;
};

Walked Walk(const std::string& bytes) {
  Walked w;
  // The stream is opened for reading, so the const_cast leads to no write into the caller's
  // string.
  FILE* f = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
  // fmemopen may refuse a length of zero; an empty temporary file then gives the walk the same
  // immediate end of file.
  if (!f) f = std::tmpfile();  // an empty archive
  w.result = Dos_WalkLzh(f, [&](const Dos_LzhMember& m) {
    w.members.push_back(m);
    return true;
  });
  std::fclose(f);
  return w;
}

// Separators as stored differ by level; the walk's names are compared in '/'.
std::string Slashed(std::string name) {
  for (char& c : name)
    if (c == '\\' || c == '\xff') c = '/';
  return name;
}

TEST(DosLzh, EveryHeaderLevelGivesNamesSizesAndDataPlaces) {
  for (int level : {0, 1, 2}) {
    SCOPED_TRACE(level);
    const std::string& a = KorvaLzh(level);
    ASSERT_FALSE(a.empty()) << "jlha made no archive";
    Walked w = Walk(a);
    EXPECT_EQ(w.result, Dos_LzhWalk::kOk);
    const auto& files = KorvaFiles();
    ASSERT_EQ(w.members.size(), files.size());
    uint64_t end = 0;
    for (size_t i = 0; i < files.size(); ++i) {
      const Dos_LzhMember& m = w.members[i];
      EXPECT_EQ(m.level, level);
      EXPECT_EQ(Slashed(m.name), files[i].name);
      EXPECT_EQ(m.size, files[i].text.size());
      // The digit after these three characters is left open, as KorvaLzh lets jlha pick the
      // method.
      EXPECT_EQ(std::string(m.method, 3), "-lh");
      EXPECT_FALSE(m.special);
      EXPECT_TRUE(Dos_LzhNameSafe(m.name));
      // Headers follow the data before them without a gap.
      EXPECT_EQ(m.header_at, end);
      EXPECT_GT(m.data_at, m.header_at);
      end = m.data_at + m.packed;
    }
    // The end mark is the last byte.
    EXPECT_EQ(end + 1, a.size());
  }
}

TEST(DosLzh, VisitorStopsTheWalk) {
  const std::string& a = KorvaLzh(1);
  FILE* f = fmemopen(const_cast<char*>(a.data()), a.size(), "rb");
  int seen = 0;
  // The visitor returns true at the first member (1 < 2) and false at the second (2 < 2). Stopping
  // early still counts as kOk, and the third member is not visited.
  EXPECT_EQ(Dos_WalkLzh(f, [&](const Dos_LzhMember&) { return ++seen < 2; }), Dos_LzhWalk::kOk);
  std::fclose(f);
  EXPECT_EQ(seen, 2);
}

TEST(DosLzh, DamagedHeadersAreReported) {
  const std::string& a0 = KorvaLzh(0);
  const std::string& a2 = KorvaLzh(2);
  std::vector<size_t> heads = Level01Headers(a0);
  ASSERT_EQ(heads.size(), 3u);
  // Takes the archive by value, so the shared string behind a0 or a2 stays as it was.
  auto edited = [](std::string a, size_t at, char value) {
    a[at] = value;
    return a;
  };
  struct Case {
    const char* what;
    std::string bytes;
    Dos_LzhWalk result;
    size_t members;
  };
  // The count is of members reported before the walk ended: a cut 10 bytes into the second header
  // leaves 1. Missing data of the last member is no damage to the walk, which still reports its
  // header. A header of 256 bytes stores its size as 00 01, so a first byte of 0 alone does not
  // prove the end mark.
  std::vector<Case> cases = {
      {"empty file", "", Dos_LzhWalk::kOk, 0},
      {"end mark only", std::string(1, '\0'), Dos_LzhWalk::kOk, 0},
      {"no end mark", a0.substr(0, a0.size() - 1), Dos_LzhWalk::kOk, 3},
      {"data of the last member cut short", a0.substr(0, a0.size() - 10), Dos_LzhWalk::kOk, 3},
      {"second header cut short", a0.substr(0, heads[1] + 10), Dos_LzhWalk::kDamaged, 1},
      {"bad checksum", edited(a0, heads[1] + 1, static_cast<char>(a0[heads[1] + 1] + 1)),
       Dos_LzhWalk::kDamaged, 1},
      {"unknown level", edited(a0, heads[2] + 20, 7), Dos_LzhWalk::kDamaged, 2},
      {"level 0 header shorter than its name", edited(a0, 0, 20), Dos_LzhWalk::kDamaged, 0},
      {"level 2 header size below its fixed part", edited(a2, 0, 25), Dos_LzhWalk::kDamaged, 0},
      {"level 2 extended header past the header", edited(a2, 24, 0x7f), Dos_LzhWalk::kDamaged, 0},
      {"garbage after the end mark", a0 + "MZ garbage", Dos_LzhWalk::kOk, 3},
      {"level 2 header of 256 bytes", Level2SizeEndingInZero(), Dos_LzhWalk::kOk, 3},
      {"end mark before a level 0 header", a0.substr(0, heads[1]) + '\0' + a0.substr(heads[1]),
       Dos_LzhWalk::kOk, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Walked w = Walk(c.bytes);
    EXPECT_EQ(w.result, c.result);
    EXPECT_EQ(w.members.size(), c.members);
  }
}

TEST(DosLzh, NamesThatLeaveTheDirectoryAreUnsafe) {
  struct Case {
    std::string name;
    bool safe;
  };
  // The name with a NUL inside is built with its length, 11; from a bare literal it would end at
  // the NUL and become the valid X.TXT.
  const Case cases[] = {
      {"KORVA.EXE", true},
      {"sub\\data.dat", true},
      {"SUB/DEEPER/X.TXT", true},
      {"SUB\xff"
       "X.TXT",
       true},
      {"SUB\\", true},  // a directory member
      {"", false},
      {"\\AUTOEXEC.BAT", false},
      {"/etc/passwd", false},
      {"C:\\AUTOEXEC.BAT", false},
      {"C:KORVA.EXE", false},
      {"..\\KORVA.EXE", false},
      {"SUB/../../X", false},
      {"./X", false},
      {"SUB\\\\X", false},
      {"LONGNAMEOVER8.TXT", false},
      {"A B.TXT", false},
      {"X.TXT|/tmp/target", false},  // a link
      {std::string("X.TXT\0/../Y", 11), false},
      {"NUL", false},
      {"SUB\\CON.TXT", false},
      {"NAME.", false},
      {"TAB\tX", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Dos_LzhNameSafe(c.name), c.safe) << c.name;
}

TEST(DosLzh, AMemberWithTwoNamesIsDamaged) {
  // Level 1: a file name header (type 1) beside the base header's name.
  std::string a = KorvaLzh(1);
  // The size byte leaves out itself and the checksum byte, hence + 2. The last two bytes of this
  // base header hold the size of the first extended header.
  size_t total = static_cast<uint8_t>(a[0]) + 2;
  auto with_name = [&](const std::string& name) {
    std::string b = a;
    size_t first_ext = static_cast<uint8_t>(b[total - 2]) | static_cast<uint8_t>(b[total - 1]) << 8;
    // The new header ends with the size the base header held until now, so the old chain goes on
    // behind it. For KORVA.EXE its own size is 1 + 9 + 2 = 12.
    std::string ext = std::string(1, '\x01') + name;
    ext += static_cast<char>(first_ext & 0xff);
    ext += static_cast<char>(first_ext >> 8);
    size_t size = ext.size();
    b[total - 2] = static_cast<char>(size & 0xff);
    b[total - 1] = static_cast<char>(size >> 8);
    FixChecksum(&b, 0);
    b.insert(total, ext);
    // The skip size counts the extended headers too.
    uint32_t skip = static_cast<uint8_t>(b[7]) | static_cast<uint8_t>(b[8]) << 8 |
                    static_cast<uint8_t>(b[9]) << 16 |
                    static_cast<uint32_t>(static_cast<uint8_t>(b[10])) << 24;
    skip += static_cast<uint32_t>(size);
    for (int i = 0; i < 4; ++i) b[7 + i] = static_cast<char>(skip >> (8 * i));
    // The skip size lies among the summed bytes, so the checksum has to be made after it changes.
    FixChecksum(&b, 0);
    return b;
  };
  // A second name that agrees with the first is accepted; a different one makes the archive
  // damaged.
  Walked same = Walk(with_name("KORVA.EXE"));
  EXPECT_EQ(same.result, Dos_LzhWalk::kOk);
  ASSERT_EQ(same.members.size(), 3u);
  EXPECT_EQ(same.members[0].name, "KORVA.EXE");
  EXPECT_EQ(Walk(with_name("../EVIL")).result, Dos_LzhWalk::kDamaged);
}

TEST(DosLzh, LinksAreMarkedSpecial) {
  // Level 0 with the Unix extension: OS 'U', time, then the mode.
  std::string a = KorvaLzh(0);
  size_t name_len = static_cast<uint8_t>(a[21]);
  // After the name come two bytes of data CRC, then the extension: for KORVA.EXE at 22 + 9 + 2 =
  // 33.
  size_t ext = 22 + name_len + 2;
  // The mode is stored low byte first: ff a1 is 0xa1ff, a symbolic link with permissions 0777.
  std::string unix_ext =
      std::string("U") + std::string(4, '\0') + "\xff\xa1" + std::string(4, '\0');
  a.insert(ext, unix_ext);
  // At level 0 the skip size counts packed data alone, so growing the header by 11 bytes changes
  // just the size byte and the checksum.
  a[0] = static_cast<char>(static_cast<uint8_t>(a[0]) + unix_ext.size());
  FixChecksum(&a, 0);
  Walked w = Walk(a);
  ASSERT_EQ(w.result, Dos_LzhWalk::kOk);
  ASSERT_EQ(w.members.size(), 3u);
  EXPECT_TRUE(w.members[0].special);
  EXPECT_FALSE(w.members[1].special);
}

// The reader over the bytes: Open's result and, when it opened, every
// file's data with how it ended.
struct Decoded {
  int open = -1;
  std::vector<std::pair<std::string, std::string>> files;  // name, data
  std::vector<Dos_LzhData> results;
};

Decoded Decode(const std::string& bytes) {
  Decoded d;
  TempDir dir;
  dir.File("a.lzh", bytes);
  FILE* f = std::fopen((dir / "a.lzh").c_str(), "rb");
  Dos_LzhReader reader;
  d.open = reader.Open(f);
  if (d.open == 0) {
    for (size_t i = 0; i < reader.entries().size(); ++i) {
      // Directories are left out, so files and results share an index that also fits the list of
      // files the archive was made from.
      if (reader.entries()[i].dir) continue;
      std::string data;
      // The sink appends, so data may come in several pieces, and what came before a defect is
      // kept.
      d.results.push_back(reader.Read(i, [&](const void* p, size_t n) {
        data.append(static_cast<const char*>(p), n);
        return true;
      }));
      d.files.emplace_back(Slashed(reader.entries()[i].header.name), data);
    }
  }
  std::fclose(f);
  return d;
}

TEST(DosLzhReader, EveryLevelAndMethodDecodes) {
  std::string text;
  // The row numbers start over after 977 rows, or 190 + 1800 + 18417 = 20407 bytes. The text thus
  // repeats at a distance beyond the 8 KB window of -lh5- but within the 32 KB of -lh6-.
  for (int i = 0; text.size() < 40000; ++i)
    text += "row " + std::to_string(i % 977) + " of the data\r\n";
  const std::vector<Lzh_Member_Text> files = {
      {"BIG.TXT", text}, {"SUB/SMALL.TXT", "small\r\n"}, {"EMPTY.DAT", ""}};
  for (const char* method : {"z", "o5", "o6", "o7"}) {
    for (int level : {0, 1, 2}) {
      SCOPED_TRACE(std::string(method) + " level " + std::to_string(level));
      std::string a = LzhOf(level, files, method);
      ASSERT_FALSE(a.empty());
      Decoded d = Decode(a);
      ASSERT_EQ(d.open, 0);
      ASSERT_EQ(d.files.size(), files.size());
      for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(d.files[i].first, files[i].name);
        EXPECT_EQ(d.files[i].second, files[i].text);
        EXPECT_EQ(d.results[i], Dos_LzhData::kGood);
      }
    }
  }
}

TEST(DosLzhReader, ArchivesTheTwoReadingsDoNotAgreeOnAreRefused) {
  std::string a2 = KorvaLzh(2);
  std::string bad_header_crc = a2;
  bad_header_crc[27] = static_cast<char>(bad_header_crc[27] ^ 1);  // the walk does not check it
  std::string lh1 = KorvaLzh(0);
  // The method's five characters start at offset 2, so offset 5 is the digit.
  lh1[5] = '1';  // -lh1-: a method libarchive does not decode
  FixChecksum(&lh1, 0);
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The walk alone accepts the 256-byte header and the lone end mark, as DamagedHeadersAreReported
  // shows; Open is stricter and refuses both.
  const Case cases[] = {
      {"a level 2 header of 256 bytes libarchive takes for the end", Level2SizeEndingInZero()},
      {"a level 2 header CRC that is wrong", bad_header_crc},
      {"a method that cannot be decoded", lh1},
      {"no member at all", std::string(1, '\0')},
      {"a link member", Level2WithExtended(a2, std::string("\x50\xff\xa1", 3))},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(Decode(k.bytes).open, kDosBadFormat);
  }
}

TEST(DosLzhReader, DataThatIsNotTheMembersIsDefective) {
  std::string a0 = KorvaLzh(0);
  std::vector<size_t> heads = Level01Headers(a0);
  ASSERT_EQ(heads.size(), 3u);
  // The data CRC of the second header, which libarchive checks at level 2 only.
  std::string bad_crc = a0;
  // The data CRC follows the name: for README.TXT it is 22 + 10 = 32 bytes into the header.
  size_t crc_at = heads[1] + 22 + static_cast<uint8_t>(a0[heads[1] + 21]);
  bad_crc[crc_at] = static_cast<char>(bad_crc[crc_at] ^ 1);
  // With the header sum right again the archive still opens, and the fault shows when the member
  // is read.
  FixChecksum(&bad_crc, heads[1]);
  std::string garbled = a0;
  // Packed data starts right after the level 0 header, outside its checksum, so this edit needs no
  // mending.
  size_t data = static_cast<uint8_t>(garbled[0]) + 2;
  garbled[data + 8] = static_cast<char>(garbled[data + 8] ^ 0x5a);
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Dos_LzhData> results;
  };
  // One defective member does not spoil the others: those after it still read as kGood.
  const Case cases[] = {
      {"a CRC that does not match",
       bad_crc,
       {Dos_LzhData::kGood, Dos_LzhData::kDefective, Dos_LzhData::kGood}},
      {"packed data garbled",
       garbled,
       {Dos_LzhData::kDefective, Dos_LzhData::kGood, Dos_LzhData::kGood}},
      {"the last member cut short",
       a0.substr(0, a0.size() - 6),
       {Dos_LzhData::kGood, Dos_LzhData::kGood, Dos_LzhData::kDefective}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Decoded d = Decode(k.bytes);
    ASSERT_EQ(d.open, 0);
    EXPECT_EQ(d.results, k.results);
    for (size_t i = 0; i < d.results.size(); ++i) {
      if (d.results[i] == Dos_LzhData::kGood) {
        EXPECT_EQ(d.files[i].second, KorvaFiles()[i].text);
      }
      // Even a defective member must not yield more bytes than the file had.
      EXPECT_LE(d.files[i].second.size(), KorvaFiles()[i].text.size());
    }
  }
}

}  // namespace
