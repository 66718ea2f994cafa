#include "cofferlok/cli_stored.h"

#include <gtest/gtest.h>

namespace {

const Stored_Path kNested = {{"Top", "TOP"}, {"Sub Directory", "SUB~1"}, {"b.bin", "B.BIN"}};
// A host name may hold a backslash, which is also a separator.
const Stored_Path kBackslash = {{"proj", "PROJ"}, {"a\\b.txt", "AB~1.TXT"}};

TEST(StoredPath, QueriesNameEntriesByHostOrDosNames) {
  struct Case {
    const Stored_Path* path;
    const char* query;
    bool matches;
  } cases[] = {
      {&kNested, "Top/Sub Directory/b.bin", true},
      {&kNested, "TOP\\SUB~1\\B.BIN", true},
      {&kNested, "top/sub~1/b.bin", true},           // DOS names in any case
      {&kNested, "Top\\Sub Directory/B.BIN", true},  // host and DOS names mixed
      {&kNested, "/Top/Sub Directory/b.bin", true},
      {&kNested, "top/Sub Directory/B.bin", true},   // each part either way
      {&kNested, "Top/sub directory/b.bin", false},  // host names are exact
      {&kNested, "Top/b.bin", false},
      {&kNested, "Sub Directory/b.bin", false},  // starts at the stored top
      {&kNested, "Top/Sub Directory/b.bin/", false},
      {&kNested, "Top//Sub Directory/b.bin", false},
      {&kBackslash, "proj/a\\b.txt", true},
      {&kBackslash, "proj\\AB~1.TXT", true},
      {&kBackslash, "proj/a/b.txt", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Stored_Path_Matches(c.query, *c.path), c.matches) << c.query;
}

TEST(StoredPath, TextIsOneLineOfHostNames) {
  EXPECT_EQ(Stored_Path_Text(kNested), "Top/Sub Directory/b.bin");
  EXPECT_EQ(Stored_Path_Text({{"two\nlines\t.txt", "TWOLIN~1.TXT"}}), "two?lines?.txt");
}

TEST(StoredPath, StampsAndAttributesReadAsPeopleWriteThem) {
  // 2026-01-31 17:45:02 packed the DOS way
  uint16_t date = static_cast<uint16_t>((2026 - 1980) << 9 | 1 << 5 | 31);
  uint16_t time = static_cast<uint16_t>(17 << 11 | 45 << 5 | 1);
  EXPECT_EQ(Stored_Stamp(date, time), "2026-01-31 17:45:02");
  EXPECT_EQ(Stored_Attributes(0x00), "----");
  EXPECT_EQ(Stored_Attributes(0x21), "R--A");
  EXPECT_EQ(Stored_Attributes(0x37), "RHSA");  // the directory bit is not shown
}

}  // namespace
