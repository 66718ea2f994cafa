#include "platform/dos/dos_names.h"

#include <gtest/gtest.h>

namespace {

TEST(DosValidName, FollowsTheEightThreeRule) {
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {
      {"README.TXT", true},   {"A", true},
      {"NAME.", true},        {"A+B=C[1]", true},
      {".PROFILE", false},    {"TOOLONGNAME", false},
      {"A.B.C", false},       {"FILE.TEXT", false},
      {"MY FILE", false},     {"", false},
      {"A*B", false},         {"A\\B", false},
      {"NINECHARS.X", false}, {"EIGHTCHR.EXT", true},
      {"X;Y", false},         {"TAB\tX", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Dos_ValidName(c.name), c.valid) << c.name;
}

TEST(DosDeviceName, ReservedNamesWithOrWithoutExtension) {
  for (const char* n : {"NUL", "con", "PRN.TXT", "aux", "LPT1", "lpt9.x", "COM4"})
    EXPECT_TRUE(Dos_IsDeviceName(n)) << n;
  for (const char* n : {"NULL", "LPT0", "COM5", "CONFIG.SYS", "LPT10"})
    EXPECT_FALSE(Dos_IsDeviceName(n)) << n;
}

TEST(DosMapNames, HostNameSetsGiveStableNamesAndAliases) {
  struct Case {
    std::vector<std::string> host;
    std::vector<std::string> dos;
  } cases[] = {
      // plain names are shown upper case
      {{"readme.txt", "Makefile", "a"}, {"README.TXT", "MAKEFILE", "A"}},
      // names equal without regard to case are both aliased, in byte order
      {{"readme", "README"}, {"README~2", "README~1"}},
      // long names, dots and blanks
      {{"a long name.html", ".profile", "x.tar.gz"}, {"ALONGN~1.HTM", "PROFIL~1", "XTAR~1.GZ"}},
      // an alias never takes a natural name
      {{"LONGFI~1.TXT", "longfilename.txt"}, {"LONGFI~1.TXT", "LONGFI~2.TXT"}},
      // two long names with one stem count up
      {{"documentation2", "documentation1"}, {"DOCUME~2", "DOCUME~1"}},
      // names in code page 437 (UTF-8 on the host) keep their name, upper-cased
      {{"\xC3\xA9t\xC3\xA9.txt", "\xE2\x95\x94.x"}, {"\x90T\x90.TXT", "\xC9.X"}},
      // other characters, and case-only twins, get aliases, one '_' per character
      {{"\xE6\x97\xA5.txt", "caf\xC3\xA9.txt", "CAF\xC3\x89.TXT", "e\xCC\x81"},
       {"_~1.TXT", "CAF_~2.TXT", "CAF_~1.TXT", "E_~1"}},
      // device names and names ending in a dot are no DOS names
      {{"con", "name."}, {"CON~1", "NAME~1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Dos_MapNames(c.host), c.dos) << c.host[0];
}

TEST(DosMapNames, TenthAliasShortensTheBase) {
  std::vector<std::string> host;
  for (int i = 0; i < 10; ++i) host.push_back("longname" + std::to_string(i) + ".c");
  std::vector<std::string> dos = Dos_MapNames(host);
  EXPECT_EQ(dos[0], "LONGNA~1.C");
  EXPECT_EQ(dos[8], "LONGNA~9.C");
  EXPECT_EQ(dos[9], "LONGN~10.C");
}

// file00000.txt .. file00009.txt have the stem FILE0000, file00010.txt
// and on FILE0001: both want FILE00~1.TXT, FILE0~10.TXT and so on, and
// each name gets the first one free, natural names included.
TEST(DosMapNames, StemsThatShareTheirFirstCharactersTakeTurns) {
  std::vector<std::string> host;
  for (int i = 12; i >= 0; --i)
    host.push_back("file000" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".txt");
  host.push_back("FILE0~13.TXT");
  std::vector<std::string> dos = Dos_MapNames(host);
  EXPECT_EQ(dos[12], "FILE00~1.TXT");  // file00000.txt
  EXPECT_EQ(dos[4], "FILE00~9.TXT");   // file00008.txt
  EXPECT_EQ(dos[3], "FILE0~10.TXT");   // file00009.txt
  EXPECT_EQ(dos[2], "FILE0~11.TXT");   // file00010.txt
  EXPECT_EQ(dos[1], "FILE0~12.TXT");   // file00011.txt
  EXPECT_EQ(dos[0], "FILE0~14.TXT");   // file00012.txt
  EXPECT_EQ(dos[13], "FILE0~13.TXT");
}

TEST(DosMatchPattern, MatchesAsDosDoes) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README.TXT", true},
      {"*.*", "MAKEFILE", true},
      {"*.CLF", "SAFE.CLF", true},
      {"*.clf", "SAFE.CLF", true},
      {"*.CLF", "SAFE.CL", false},
      {"*", "MAKEFILE", true},
      {"*", "README.TXT", false},
      {"?.C", "A.C", true},
      {"?.C", "AB.C", false},
      {"AB*.T?T", "ABCD.TXT", true},
      {"README.TXT", "readme.txt", true},
      {"*.pd", "EPSON.PD", true},
      {"*.*", "..", true},
      {"*.CLF", ".", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Dos_MatchPattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

}  // namespace
