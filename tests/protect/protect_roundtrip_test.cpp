// Protect File and Protect Directory on real files, read back through the
// container's own reader: names, host names, attributes, dates, sizes and
// contents, in both formats; the originals go only after that.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "container/records.h"
#include "platform/dos/dos_attrib.h"
#include "tests/protect/protect_fixture.h"

namespace {

std::string Pattern(size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed * 7 + i / 251) & 0xFF);
  return s;
}

constexpr uint16_t kDate = (2021 - 1980) << 9 | 3 << 5 | 4;  // 2021-03-04
constexpr uint16_t kTime = 5 << 11 | 6 << 5 | 8 / 2;         // 05:06:08

struct Expect {
  const char* path;  // inside the container
  const char* host;
  bool dir;
  uint8_t attrib;
  std::string data;
};

class Protect_Round_Trip : public Protect_Test, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    Protect_Test::SetUp();
    if (GetParam()) setenv("CLF_FORMAT", "legacy", 1);
    c.Dir("Proj");
    c.File("Proj/notes.txt", "hello");
    c.File("Proj/Quarterly Report 2026.ods", Pattern(5000, 1));
    c.File("Proj/empty.dat");
    c.File("Proj/big.bin", Pattern(1 << 20, 2));
    c.File("Proj/.hidden", "h");
    c.File("Proj/xhid.txt", "x");
    c.Dir("Proj/sub");
    c.Dir("Proj/sub/deep");
    c.File("Proj/sub/deep/leaf.txt", "leaf");
    c.File("Proj/sub/a b.c.d", "odd");
    c.Dir("Proj/void");
    c.Dir("Proj/sub2");
    c.File("Proj/sub2/caf\xC3\xA9.txt", "accent");
    Set_Local_Mtime(c / "Proj/notes.txt", 2021, 3, 4, 5, 6, 8);
    Set_Local_Mtime(c / "Proj/void", 2021, 3, 4, 5, 6, 8);
    ASSERT_EQ(Dos_SetAttr("C:\\PROJ\\XHID.TXT", kDosAttrHidden | kDosAttrArchive), 0);
  }
  bool legacy() const { return GetParam(); }
};

TEST_P(Protect_Round_Trip, DirectoryComesBackWholeAndTheOriginalsGo) {
  Progress_Record progress;
  io.progress = &progress;
  EXPECT_EQ(Protect_Dir("C:\\PROJ"), Op_Outcome::kDone) << sink.text;

  Read_Result r = Read(d / "box.clf");
  ASSERT_TRUE(r.opened);
  EXPECT_EQ(r.kind, CFS_KIND_TREE);
  const Expect expected[] = {
      {"PROJ", "Proj", true, 0x10, ""},
      {"PROJ\\NOTES.TXT", "notes.txt", false, 0x20, "hello"},
      {"PROJ\\QUARTE~1.ODS", "Quarterly Report 2026.ods", false, 0x20, Pattern(5000, 1)},
      {"PROJ\\EMPTY.DAT", "empty.dat", false, 0x20, ""},
      {"PROJ\\BIG.BIN", "big.bin", false, 0x20, Pattern(1 << 20, 2)},
      {"PROJ\\HIDDEN~1", ".hidden", false, 0x22, "h"},
      {"PROJ\\XHID.TXT", "xhid.txt", false, 0x22, "x"},
      {"PROJ\\SUB", "sub", true, 0x10, ""},
      {"PROJ\\SUB\\DEEP", "deep", true, 0x10, ""},
      {"PROJ\\SUB\\DEEP\\LEAF.TXT", "leaf.txt", false, 0x20, "leaf"},
      {"PROJ\\SUB\\ABC~1.D", "a b.c.d", false, 0x20, "odd"},
      {"PROJ\\VOID", "void", true, 0x10, ""},
      {"PROJ\\SUB2", "sub2", true, 0x10, ""},
      {"PROJ\\SUB2\\CAF\x90.TXT", "caf\xC3\xA9.txt", false, 0x20, "accent"},
  };
  EXPECT_EQ(r.items.size(), std::size(expected));
  for (const Expect& e : expected) {
    const Stored_Item* item = r.Find(e.path);
    ASSERT_NE(item, nullptr) << e.path;
    EXPECT_EQ(item->is_dir, e.dir) << e.path;
    EXPECT_EQ(item->attrib & ~kDosAttrArchive, e.attrib & ~kDosAttrArchive) << e.path;
    if (!e.dir) {
      EXPECT_EQ(item->attrib, e.attrib) << e.path;
    }
    EXPECT_EQ(item->host, legacy() ? "" : e.host) << e.path;
    EXPECT_TRUE(item->data == e.data) << e.path << ": " << item->data.size() << " bytes";
  }
  EXPECT_EQ(r.Find("PROJ\\NOTES.TXT")->date, kDate);
  EXPECT_EQ(r.Find("PROJ\\NOTES.TXT")->time, kTime);
  EXPECT_EQ(r.Find("PROJ\\VOID")->date, kDate);
  EXPECT_EQ(r.Find("PROJ\\VOID")->time, kTime);

  EXPECT_TRUE(Tree_Of(c).empty()) << "every original is gone";
  EXPECT_EQ(d.Names(), std::vector<std::string>{"box.clf"});
  int64_t sum = 5 + 5000 + (1 << 20) + 1 + 1 + 4 + 3 + 6;
  EXPECT_EQ(progress.total, sum);
  EXPECT_EQ(progress.advanced, sum);
  EXPECT_EQ(progress.finished, 1);
}

TEST_P(Protect_Round_Trip, OneFileUnderItsHostName) {
  EXPECT_EQ(Protect_File("C:\\PROJ", "QUARTE~1.ODS"), Op_Outcome::kDone) << sink.text;
  Read_Result r = Read(d / "box.clf");
  ASSERT_TRUE(r.opened);
  EXPECT_EQ(r.kind, CFS_KIND_FILE);
  ASSERT_EQ(r.items.size(), 1u);
  EXPECT_EQ(r.items[0].path, "QUARTE~1.ODS");
  EXPECT_EQ(r.items[0].host, legacy() ? "" : "Quarterly Report 2026.ods");
  EXPECT_TRUE(r.items[0].data == Pattern(5000, 1));
  EXPECT_FALSE(c.Exists("Proj/Quarterly Report 2026.ods"));
  EXPECT_EQ(c.Read("Proj/notes.txt"), "hello") << "only the chosen file goes";
}

INSTANTIATE_TEST_SUITE_P(Formats, Protect_Round_Trip, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "Legacy" : "Secure";
                         });

TEST_F(Protect_Test, ReadOnlyFilesKeepTheirAttributeAndOptionKeepDeletesNothing) {
  c.Dir("keep");
  c.File("keep/ro.txt", "ro");
  c.File("keep/plain.txt", "p");
  chmod((c / "keep/ro.txt").c_str(), 0444);
  auto before = Tree_Of(c);
  Protect_Options keep;
  keep.keep = true;
  EXPECT_EQ(Protect_Dir("C:\\KEEP", keep), Op_Outcome::kDone) << sink.text;
  Read_Result r = Read(d / "box.clf");
  ASSERT_TRUE(r.opened);
  ASSERT_NE(r.Find("KEEP\\RO.TXT"), nullptr);
  EXPECT_EQ(r.Find("KEEP\\RO.TXT")->attrib, kDosAttrReadOnly | kDosAttrArchive);
  EXPECT_EQ(r.Find("KEEP\\PLAIN.TXT")->attrib, kDosAttrArchive);
  Set_Container("D:\\ONE.CLF");
  EXPECT_EQ(Protect_File("C:\\KEEP", "PLAIN.TXT", keep), Op_Outcome::kDone) << sink.text;
  EXPECT_EQ(Read(d / "one.clf").Find("PLAIN.TXT")->data, "p");
  EXPECT_EQ(Tree_Of(c), before);
  EXPECT_EQ(sink.text.find("Delet"), std::string::npos) << sink.text;
  EXPECT_EQ(sink.text.find("Removed"), std::string::npos) << sink.text;
}

TEST_F(Protect_Test, DriveRootStoresEverythingAndKeepsTheRoot) {
  c.File("top.txt", "t");
  c.Dir("a");
  c.File("a/in.txt", "in");
  c.Dir("b");
  EXPECT_EQ(Protect_Dir("C:\\"), Op_Outcome::kDone) << sink.text;
  Read_Result r = Read(d / "box.clf");
  ASSERT_TRUE(r.opened);
  EXPECT_EQ(r.kind, CFS_KIND_DRIVE);
  ASSERT_NE(r.Find("A\\IN.TXT"), nullptr);
  EXPECT_EQ(r.Find("A\\IN.TXT")->data, "in");
  ASSERT_NE(r.Find("TOP.TXT"), nullptr);
  ASSERT_NE(r.Find("B"), nullptr);
  EXPECT_TRUE(Tree_Of(c).empty());
  struct stat st;
  EXPECT_EQ(stat(c.path().c_str(), &st), 0) << "the root stays";
  // A root's path already ends with its backslash: the title and the lines
  // name it once.
  EXPECT_EQ(sink.titles, std::vector<std::string>{"Protect Directory (C:\\*.*)"});
  EXPECT_NE(sink.text.find("Protecting C:\\*.* :\n"), std::string::npos) << sink.text;
  EXPECT_NE(sink.text.find("C:\\TOP.TXT...Deleted\n"), std::string::npos) << sink.text;
  EXPECT_EQ(sink.text.find("C:\\\\"), std::string::npos) << sink.text;
}

TEST_F(Protect_Test, EmptyDirectoryIsHeaderEntryAndTwoCounts) {
  // Header, entry, two counts; the secure trailer adds the name table
  // (count, one name of one byte) and the check value.
  const struct {
    bool legacy;
    off_t size;
  } cases[] = {{true, 34 + 18 + 4}, {false, 34 + 18 + 4 + (4 + 2 + 1) + 16}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.legacy ? "legacy" : "secure");
    if (k.legacy)
      setenv("CLF_FORMAT", "legacy", 1);
    else
      unsetenv("CLF_FORMAT");
    c.Dir("e");
    unlink((d / "box.clf").c_str());
    EXPECT_EQ(Protect_Dir("C:\\E"), Op_Outcome::kDone) << sink.text;
    struct stat st;
    ASSERT_EQ(stat((d / "box.clf").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, k.size);
    EXPECT_FALSE(c.Exists("e"));
  }
}

}  // namespace
