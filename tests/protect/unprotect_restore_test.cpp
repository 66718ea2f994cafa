// Unprotect gives every stored file and directory back under its host name,
// with its content, date, time and attributes, and then deletes the container.
#include <gtest/gtest.h>

#include <string>

#include "container/container_buffers.h"
#include "container/records.h"
#include "platform/dos/dos_attrib.h"
#include "platform/dos/dos_dirs.h"
#include "tests/protect/unprotect_fixture.h"
#include "tests/support/container_fixture.h"

namespace {

// kArch is stored with some files, but Expect_File does not compare that bit.
constexpr uint8_t kRo = kDosAttrReadOnly, kHidden = kDosAttrHidden, kArch = kDosAttrArchive;

// A stored directory as Protect Directory of C:\A\PROJEC~1 writes it.
Stored Project() {
  // Between them the files cover several chunks, no content at all, one byte more than 4096, and
  // the read-only and hidden bits.
  Stored report =
      File_Of("QUARTE~1.ODS", "Quarterly Report 2026.ods", Pattern_Text(10000, 1), kRo | kArch);
  // DOS packs a date as years since 1980, month and day: 46, 3 and 31 give 31 March 2026.
  report.date = (2026 - 1980) << 9 | 3 << 5 | 31;
  // Seconds are kept in steps of two, so 29 stands for 58 and the time is 23:59:58.
  report.time = 23 << 11 | 59 << 5 | 29;
  return Dir_Of("PROJEC~1", "Project Beta",
                {report, File_Of("EMPTY.TXT", "empty.txt", ""),
                 File_Of("SECRET.DAT", "Secret.dat", "hidden bytes", kHidden | kArch),
                 Dir_Of("EMPTYD~1", "Empty Dir", {}),
                 Dir_Of("SUB", "sub", {File_Of("DEEP.BIN", "deep.bin", Pattern_Text(4097, 2))})});
}

class Unprotect_Restore : public Unprotect_Test {};

// Runs all six pairs of format and kind. Only the secure format keeps host names, so legacy files
// are expected under their lower-case DOS names.
TEST_F(Unprotect_Restore, EachKindComesBackWhole) {
  const Stored project = Project();
  for (CFS_Format format : {CFS_FORMAT_SECURE, CFS_FORMAT_LEGACY}) {
    const bool hosts = format == CFS_FORMAT_SECURE;
    for (uint8_t kind : {CFS_KIND_FILE, CFS_KIND_DRIVE, CFS_KIND_TREE}) {
      SCOPED_TRACE(testing::Message() << "format " << int(format) << " kind " << int(kind));
      const Stored& stored = kind == CFS_KIND_FILE ? project.entries[0] : project;
      Make_Container(format, kind, stored);
      messages = {};
      Op_Outcome outcome = Op_Outcome::kFailed;
      EXPECT_EQ(Run(&outcome), 1);
      EXPECT_EQ(outcome, Op_Outcome::kDone) << console.text << messages.text;
      EXPECT_FALSE(c.Exists("t.clf"));
      EXPECT_EQ(messages.text.substr(messages.text.rfind("Done")),
                "Done UnProtecting C:\\T.CLF.\n");
      // Wrapping the entry in a directory named X lets Expect_Tree check its restored name and
      // that nothing else is in X.
      if (kind == CFS_KIND_FILE) Expect_Tree(d / "X", Dir_Of("X", "", {stored}), hosts);
      // A drive's root goes into the target itself; a tree as its own directory.
      if (kind == CFS_KIND_DRIVE) Expect_Tree(d / "X", project, hosts);
      if (kind == CFS_KIND_TREE) Expect_Tree(d / "X", Dir_Of("X", "", {project}), hosts);
      std::string cwd;
      // The restore has to leave the current directory where Run put it.
      ASSERT_EQ(Dos_GetCwd(-1, &cwd), 0);
      EXPECT_EQ(cwd, "D:\\X");
      // Otherwise the next round would meet these files and ask about them, and with no answers
      // scripted that counts as Esc.
      Clear_Target();
    }
  }
}

TEST_F(Unprotect_Restore, ReportsInDosNamesUnderItsTitle) {
  Make_Container(CFS_FORMAT_SECURE, CFS_KIND_TREE,
                 Dir_Of("PROJEC~1", "Project Beta",
                        {File_Of("QUARTE~1.ODS", "Quarterly Report 2026.ods", "sums"),
                         Dir_Of("SUB", "Sub Folder", {File_Of("A.TXT", "a.txt", "a")})}));
  Op_Outcome outcome;
  EXPECT_EQ(Run(&outcome, true), 1);
  EXPECT_EQ(messages.titles, std::vector<std::string>{"UnProtect Cofferlok (C:\\T.CLF)"});
  EXPECT_EQ(messages.ends, 1);
  // SUB is announced by its stored name, but the file below it is reported under SUBFOL~1, the
  // alias the new directory "Sub Folder" has on D:.
  EXPECT_EQ(messages.text,
            "UnProtecting PROJEC~1\\*.* :\n"
            "Making directory (PROJEC~1).\n"
            "UnProtecting D:\\X\\PROJEC~1\\QUARTE~1.ODS ...\n"
            "UnProtecting SUB\\*.* :\n"
            "Making directory (SUB).\n"
            "UnProtecting D:\\X\\PROJEC~1\\SUBFOL~1\\A.TXT ...\n"
            "Done UnProtecting C:\\T.CLF.\n");
  EXPECT_TRUE(console.text.empty());
  // Four bytes of "sums" and one of "a"; the total is given in content bytes, and the advances
  // must add up to it.
  EXPECT_EQ(progress.total, 5);
  EXPECT_EQ(progress.advanced, 5);
  EXPECT_EQ(progress.finished, 1);
  EXPECT_EQ(d.Read("X/Project Beta/Sub Folder/a.txt"), "a");
}

TEST_F(Unprotect_Restore, ReferenceContainersOfBothFormatsGiveTheSameFiles) {
  // The legacy container keeps no host names, so its directories appear as lower-case DOS names.
  const struct {
    const char* fixture;
    const char* top;
    const char* sub;
  } cases[] = {
      {"reference_legacy.hex", "top", "sub~1"},
      {"reference_secure.hex", "Top", "Sub Directory"},
      {"reference_secure_poly1305.hex", "Top", "Sub Directory"},
  };
  // Holds b.bin from the first container; the later ones must give the same bytes.
  std::string first_b;
  for (const auto& f : cases) {
    SCOPED_TRACE(f.fixture);
    Put_Container(Container_Fixture(f.fixture));
    Op_Outcome outcome;
    EXPECT_EQ(Run(&outcome), 1);
    EXPECT_EQ(outcome, Op_Outcome::kDone) << messages.text << console.text;
    const std::string top = std::string("X/") + f.top;
    EXPECT_EQ(d.Names("X"), std::vector<std::string>{f.top});
    EXPECT_EQ(d.Read(top + "/a.txt"), "hello");
    const std::string b = d.Read(top + "/" + f.sub + "/b.bin");
    EXPECT_EQ(b.size(), 130u);
    if (first_b.empty()) first_b = b;
    EXPECT_EQ(b, first_b);
    Clear_Target();
  }
}

// The longest path shown whole is 51 characters. The 52-character one loses its first five,
// "C:\LO", and the remaining 47 after "...\" make 51 again.
TEST_F(Unprotect_Restore, TitleKeepsTheEndOfALongPath) {
  const struct {
    std::string dir;  // below C:\, made first
    const char* title;
  } cases[] = {
      {"", "UnProtect Cofferlok (C:\\ARCHIVE.CLF)"},
      // 51 characters fit whole; 52 keep the path's real end.
      {"LONGDIR1\\LONGDIR2\\LONGDIR3\\ABCD\\EFGH",
       "UnProtect Cofferlok (C:\\LONGDIR1\\LONGDIR2\\LONGDIR3\\ABCD\\EFGH\\ARCHIVE.CLF)"},
      {"LONGDIR1\\LONGDIR2\\LONGDIR3\\LONGDIR4\\X",
       "UnProtect Cofferlok (...\\NGDIR1\\LONGDIR2\\LONGDIR3\\LONGDIR4\\X\\ARCHIVE.CLF)"},
  };
  for (const auto& t : cases) {
    std::string host_dir = c.path(), dos_dir = "C:";
    std::string rest = t.dir;
    // Takes one directory at a time off the front and extends the host and DOS paths together. An
    // empty `dir` skips the loop, and mkdir may fail for a directory left by an earlier case.
    while (!rest.empty()) {
      size_t cut = rest.find('\\');
      std::string part = rest.substr(0, cut);
      rest = cut == std::string::npos ? "" : rest.substr(cut + 1);
      host_dir += "/" + part;
      dos_dir += "\\" + part;
      mkdir(host_dir.c_str(), 0777);
    }
    Make_Container(CFS_FORMAT_LEGACY, CFS_KIND_FILE, File_Of("A.TXT", "", "a"));
    // Make_Container writes only to the root of C: and sets Container_Path, so the move and the
    // new path have to come after it.
    std::rename(container_host().c_str(), (host_dir + "/ARCHIVE.CLF").c_str());
    std::snprintf(Container_Path, 260, "%s\\ARCHIVE.CLF", dos_dir.c_str());
    messages = {};
    Op_Outcome outcome;
    EXPECT_EQ(Run(&outcome), 1);
    EXPECT_EQ(messages.titles, std::vector<std::string>{t.title});
    // Opened and deleted by its full path all the same.
    EXPECT_EQ(outcome, Op_Outcome::kDone) << messages.text;
    EXPECT_FALSE(c.Exists(host_dir.substr(c.path().size()) + "/ARCHIVE.CLF"));
    // Each case restores the same a.txt, and one left behind would raise a question.
    std::remove((d / "X/a.txt").c_str());
  }
}

TEST_F(Unprotect_Restore, NamesTheWalkMadeItselfAreNeverAskedAbout) {
  // Twins in case and long names whose aliases the walk renumbers as it
  // adds them: none of them meets another, all come back side by side.
  Stored top = Dir_Of("TOP", "top",
                      {File_Of("A~1.TXT", "a.txt", "lower"), File_Of("A~2.TXT", "A.TXT", "upper"),
                       Dir_Of("D~1", "d", {}), Dir_Of("D~2", "D", {})});
  for (int i = 1; i <= 12; ++i) {
    std::string host = "file number " + std::to_string(i) + ".txt";
    // Two-digit numbers take one letter less, so FILENU~9 and FILEN~10 both fill the eight
    // characters.
    std::string alias = (i < 10 ? "FILENU~" : "FILEN~") + std::to_string(i) + ".TXT";
    // Each file holds its own host name, so contents that were swapped between files would show.
    top.entries.push_back(File_Of(alias, host, host));
  }
  Make_Container(CFS_FORMAT_SECURE, CFS_KIND_TREE, top);
  Op_Outcome outcome;
  EXPECT_EQ(Run(&outcome), 1);
  // No answers are scripted, so any question would count as Esc and the outcome would not be
  // kDone.
  EXPECT_EQ(outcome, Op_Outcome::kDone) << messages.text;
  EXPECT_EQ(question.next, 0u);
  Expect_Tree(d / "X", Dir_Of("X", "", {top}), true);
}

// When the report cannot begin, the run stops before asking for a password and returns 0. End is
// not called either, as it belongs to a Begin that succeeded.
TEST_F(Unprotect_Restore, NoReportWindowNoOpening) {
  Make_Container(CFS_FORMAT_SECURE, CFS_KIND_FILE, File_Of("A.TXT", "a.txt", "a"));
  messages.refuse = true;
  Op_Outcome outcome = Op_Outcome::kDone;
  EXPECT_EQ(Run(&outcome), 0);
  EXPECT_EQ(outcome, Op_Outcome::kFailed);
  EXPECT_EQ(password.next, 0u);
  EXPECT_EQ(messages.ends, 0);
  EXPECT_TRUE(d.Names("X").empty());
  EXPECT_TRUE(c.Exists("t.clf"));
}

}  // namespace
