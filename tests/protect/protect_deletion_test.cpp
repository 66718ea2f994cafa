// The deletion after protect: every stored original that is unchanged goes,
// found by the file it was when it was read (aliases renumber as their
// neighbours go), a file that must stay does not stop the rest, and
// whatever stays readable is named, with a last line that counts it.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>

#include "tests/protect/protect_fixture.h"

namespace {

// One row per run: `setup` fills docs, protect stores it, `after_walk` changes it before the
// deletion, and the report and folder are then compared with the row. `left` is compared as a
// whole vector, so its names must stand in the order Names() returns them. A `kept` above 0 also
// means the outcome must be kFailed.
struct Deletion_Case {
  const char* name;
  const char* file;  // Protect File's choice in C:\DOCS; null: Protect Directory of C:\DOCS
  std::function<void(const TempDir& c)> setup;       // C:\DOCS is there, empty
  std::function<void(const TempDir& c)> after_walk;  // once the tree is written; may be null
  std::vector<std::string> left;                     // what stays in docs; empty: docs is gone
  std::vector<std::string> lines;                    // whole lines the report holds
  int kept;                                          // the count of the last line; 0: none
};

// Found by gtest through argument-dependent lookup, so it must stay in the namespace of
// Deletion_Case; a failure then prints the row's name instead of its raw bytes.
void PrintTo(const Deletion_Case& k, std::ostream* os) {
  *os << k.name;
}

// The stems have nine characters, one too many for a DOS name, so each file needs an alias:
// file00000.txt becomes FILE00~1.TXT, and a three-digit number leaves room for four letters,
// FILE~999.TXT. Each file holds its own number, so content stored under the wrong name shows up.
void Files_Of_One_Stem(const TempDir& c, int count) {
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "docs/file%05d.txt", i);
    c.File(name, std::to_string(i));
  }
}

void Long_Names(const TempDir& c) {
  for (int i = 0; i < 4; ++i) c.File("docs/Long Name 00" + std::to_string(i) + ".bin", "n");
}

// bind() makes the directory entry, and closing the descriptor leaves it there. The length must be
// strictly below sizeof sun_path: the copy then fits, and the zeroed structure supplies the
// terminating null.
void Make_Socket(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  struct sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, path.c_str(), path.size());
  EXPECT_EQ(bind(fd, reinterpret_cast<struct sockaddr*>(&addr), sizeof addr), 0);
  close(fd);
}

const char* const kNotInTheContainer = "C:\\DOCS\\NEW.TXT... Kept: not in the container";

// `lines` may leave out deletions, but it has to hold each line that says something stays, or the
// test fails on it. `kept` leaves out the "Kept directory" line of docs, and also files that were
// not chosen: OneFileAmongLongNamesThatShareAStem leaves three files with a count of 0.
const Deletion_Case kCases[] = {
    {"AThousandAliasesOfOneStem",
     nullptr,
     [](const TempDir& c) { Files_Of_One_Stem(c, 1000); },
     nullptr,
     {},
     {"C:\\DOCS\\FILE00~1.TXT...Deleted", "C:\\DOCS\\FILE~999.TXT...Deleted",
      "Removed directory (C:\\DOCS)."},
     0},
    {"LongNamesThatShareAStem",
     nullptr,
     Long_Names,
     nullptr,
     {},
     {"C:\\DOCS\\LONGNA~1.BIN...Deleted", "C:\\DOCS\\LONGNA~2.BIN...Deleted",
      "C:\\DOCS\\LONGNA~3.BIN...Deleted", "C:\\DOCS\\LONGNA~4.BIN...Deleted",
      "Removed directory (C:\\DOCS)."},
     0},
    {"NamesThatDifferOnlyInCase",
     nullptr,
     [](const TempDir& c) {
       // Three separate files only where the host file system tells case apart. The contents
       // differ so that a mix-up among the three aliases is caught when the stored data is
       // compared.
       c.File("docs/a.txt", "lower");
       c.File("docs/A.TXT", "upper");
       c.File("docs/A.txt", "mixed");
     },
     nullptr,
     {},
     {"C:\\DOCS\\A~1.TXT...Deleted", "C:\\DOCS\\A~2.TXT...Deleted", "C:\\DOCS\\A~3.TXT...Deleted",
      "Removed directory (C:\\DOCS)."},
     0},
    {"DirectoriesWithLongNamesThatShareAStem",
     nullptr,
     [](const TempDir& c) {
       // Neighbouring folders share a file name with different content: Meeting Minutes 2.txt is
       // "n" in Project Notes 1 and "m" in Project Notes 2. An entry stored under the wrong folder
       // would therefore carry the wrong data.
       for (int i = 1; i <= 3; ++i) {
         std::string dir = "docs/Project Notes " + std::to_string(i);
         c.Dir(dir);
         c.File(dir + "/Meeting Minutes " + std::to_string(i) + ".txt", "m");
         c.File(dir + "/Meeting Minutes " + std::to_string(i + 1) + ".txt", "n");
       }
     },
     nullptr,
     {},
     {"Removed directory (C:\\DOCS\\PROJEC~1).", "Removed directory (C:\\DOCS\\PROJEC~2).",
      "Removed directory (C:\\DOCS\\PROJEC~3).", "Removed directory (C:\\DOCS)."},
     0},
    {"OneFileAmongLongNamesThatShareAStem",
     "LONGNA~2.BIN",
     Long_Names,
     nullptr,
     {"Long Name 000.bin", "Long Name 002.bin", "Long Name 003.bin"},
     {"C:\\DOCS\\LONGNA~2.BIN...Deleted"},
     0},
    // Enough files that they are deleted by several threads at once.
    {"ManyFilesOneChangedOneReadOnly",
     nullptr,
     [](const TempDir& c) {
       // Six-character stems fit a DOS name as they are, so the report lines can be written down
       // without working out aliases.
       for (int i = 0; i < 120; ++i) {
         char name[32];
         std::snprintf(name, sizeof name, "docs/r%05d.txt", i);
         c.File(name, "report " + std::to_string(i));
       }
       // Mode 0444 still lets the file be read and stored. The host's unlink goes by the folder's
       // permissions, not the file's, so the expected removal error rests on the program's own
       // read-only rule.
       chmod((c / "docs/r00023.txt").c_str(), 0444);
     },
     [](const TempDir& c) { c.File("docs/r00017.txt", "rewritten after it was stored"); },
     {"r00017.txt", "r00023.txt"},
     {"C:\\DOCS\\R00017.TXT... Kept: changed since it was protected",
      "C:\\DOCS\\R00023.TXT...Error removing file", "C:\\DOCS\\R00000.TXT...Deleted",
      "C:\\DOCS\\R00119.TXT...Deleted", "Kept directory (C:\\DOCS): not empty."},
     2},
    {"AReadOnlyFileDoesNotStopTheRest",
     nullptr,
     [](const TempDir& c) {
       c.File("docs/a.txt", "read-only");
       chmod((c / "docs/a.txt").c_str(), 0444);
       c.File("docs/b.txt", "b");
       c.Dir("docs/sub");
       c.File("docs/sub/c.txt", "c");
     },
     nullptr,
     {"a.txt"},
     {"C:\\DOCS\\A.TXT...Error removing file", "C:\\DOCS\\B.TXT...Deleted",
      "C:\\DOCS\\SUB\\C.TXT...Deleted", "Removed directory (C:\\DOCS\\SUB).",
      "Kept directory (C:\\DOCS): not empty."},
     1},
    {"MoreThanThreeStay",
     nullptr,
     [](const TempDir& c) {
       for (const char* name : {"Tax Return 2024.pdf", "Tax Return 2025.pdf", "tax return.txt",
                                "TAX RETURN.TXT", "b.txt"}) {
         c.File(std::string("docs/") + name, name);
         // Only b.txt stays writable. The four others exceed the three names the report recalls,
         // so this is the row that reaches the "... and 1 more." line.
         if (name[0] != 'b') chmod((c / (std::string("docs/") + name)).c_str(), 0400);
       }
     },
     nullptr,
     {"TAX RETURN.TXT", "Tax Return 2024.pdf", "Tax Return 2025.pdf", "tax return.txt"},
     {"C:\\DOCS\\TAXRET~1.TXT...Error removing file",
      "C:\\DOCS\\TAXRET~2.TXT...Error removing file",
      "C:\\DOCS\\TAXRET~1.PDF...Error removing file",
      "C:\\DOCS\\TAXRET~2.PDF...Error removing file", "C:\\DOCS\\B.TXT...Deleted",
      "Kept directory (C:\\DOCS): not empty."},
     4},
    {"AReadOnlyFileAlone",
     "A.TXT",
     [](const TempDir& c) {
       c.File("docs/a.txt", "read-only");
       chmod((c / "docs/a.txt").c_str(), 0444);
     },
     nullptr,
     {"a.txt"},
     {"C:\\DOCS\\A.TXT...Error removing file"},
     1},
    {"LinksPipesAndSocketsAreNamed",
     nullptr,
     [](const TempDir& c) {
       c.File("docs/a.txt", "a");
       // Lies beside docs, so the test also checks that it keeps its content although a link
       // inside the tree points to it.
       c.File("outside.txt", "not in the tree");
       symlink((c / "outside.txt").c_str(), (c / "docs/notes link").c_str());
       mkfifo((c / "docs/pipe").c_str(), 0600);
       Make_Socket(c / "docs/sock");
     },
     nullptr,
     {"notes link", "pipe", "sock"},
     {"C:\\DOCS\\notes link is a symbolic link: it is not protected; kept.",
      "C:\\DOCS\\pipe is a FIFO: it is not protected; kept.",
      "C:\\DOCS\\sock is a socket: it is not protected; kept.", "C:\\DOCS\\A.TXT...Deleted",
      "Kept directory (C:\\DOCS): not empty."},
     3},
    {"AFileChangedAfterItWasRead",
     nullptr,
     [](const TempDir& c) {
       c.File("docs/a.txt", "a");
       c.File("docs/b.txt", "b");
     },
     [](const TempDir& c) { c.File("docs/a.txt", "a, and more"); },
     {"a.txt"},
     {"C:\\DOCS\\A.TXT... Kept: changed since it was protected", "C:\\DOCS\\B.TXT...Deleted",
      "Kept directory (C:\\DOCS): not empty."},
     1},
    {"AFileAndADirectoryThatCameAfterTheWalk",
     nullptr,
     [](const TempDir& c) { c.File("docs/a.txt", "a"); },
     [](const TempDir& c) {
       c.File("docs/new.txt", "new");
       c.Dir("docs/New Folder");
     },
     {"New Folder", "new.txt"},
     {"C:\\DOCS\\A.TXT...Deleted", kNotInTheContainer,
      "C:\\DOCS\\NEWFOL~1... Kept: not in the container", "Kept directory (C:\\DOCS): not empty."},
     2},
    {"AFileTooLargeToStore",
     nullptr,
     [](const TempDir& c) {
       c.File("docs/a.txt", "a");
       int fd = open((c / "docs/huge.bin").c_str(), O_CREAT | O_WRONLY, 0644);
       ASSERT_GE(fd, 0);
       // 2147483648 is 2^31, one more than a signed 32-bit size can hold, which puts the file
       // exactly on the 2 GB limit.
       ASSERT_EQ(ftruncate(fd, 2147483648LL), 0);  // sparse: nothing is read
       close(fd);
     },
     nullptr,
     {"huge.bin"},
     {"C:\\DOCS\\HUGE.BIN is 2 GB or larger: a Cofferlok file cannot hold it; kept.",
      "C:\\DOCS\\A.TXT...Deleted", "Kept directory (C:\\DOCS): not empty."},
     1},
};

// Lines that say something stays; each must be one the case expects.
bool Says_Kept(const std::string& line) {
  // These are substrings, so one mark covers every reason after "... Kept". The closing "Still on
  // disk: " lines and the count match none of them and need no place in a row's `lines`.
  for (const char* mark :
       {"... Kept", "... Already gone", "...Error removing", "it is not protected",
        "cannot hold it", "Kept directory", "Error removing directory"})
    if (line.find(mark) != std::string::npos) return true;
  return false;
}

// Regular files below a folder, by relative path: their content, or only
// their size when they are large.
std::map<std::string, std::string> Files_Below(const TempDir& c, const std::string& rel) {
  std::map<std::string, std::string> files;
  for (const std::string& name : c.Names(rel)) {
    std::string path = rel + "/" + name;
    struct stat st;
    // lstat does not follow links, so links, pipes and sockets fall through both branches and are
    // left out; opening a pipe to read it could block.
    if (lstat((c / path).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      auto below = Files_Below(c, path);
      files.insert(below.begin(), below.end());
    } else if (S_ISREG(st.st_mode)) {
      // Above 1 MB the size stands in for the content, so the sparse 2 GB file is recorded as
      // "<size 2147483648>" without being read.
      files[path] =
          st.st_size > (1 << 20) ? "<size " + std::to_string(st.st_size) + ">" : c.Read(path);
    }
  }
  return files;
}

class Protect_Deletion : public Protect_Test,
                         public ::testing::WithParamInterface<Deletion_Case> {};

TEST_P(Protect_Deletion, DeletesWhatWasStoredAndNamesWhatStays) {
  const Deletion_Case& k = GetParam();
  c.Dir("docs");
  k.setup(c);
  // A failed ASSERT in a setup lambda or in Make_Socket returns only from that function, so the
  // test has to stop itself here.
  if (HasFatalFailure()) return;
  auto before = Files_Below(c, "docs");
  std::map<std::string, std::string> outside;  // what lies beside the tree stays as it is
  for (const std::string& name : c.Names())
    if (name != "docs") outside[name] = c.Read(name);
  if (k.after_walk) {
    const std::string written = k.file ? "Done.\n" : "Done protecting C:\\DOCS\\*.* .\n";
    // The hook runs at every poll and watches the report for the line that ends the writing.
    // `done` is part of the lambda's own state, hence `mutable`, and lets the change happen just
    // once.
    poll.hook = [this, &k, written, done = false](long) mutable {
      if (!done && sink.text.find(written) != std::string::npos) {
        done = true;
        k.after_walk(c);
      }
    };
  }
  Op_Outcome outcome = k.file ? Protect_File("C:\\DOCS", k.file) : Protect_Dir("C:\\DOCS");
  EXPECT_EQ(outcome, k.kept ? Op_Outcome::kFailed : Op_Outcome::kDone) << sink.text;
  EXPECT_EQ(sink.ends, 1);

  std::vector<std::string> lines;
  std::istringstream in(sink.text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  auto has = [](const std::vector<std::string>& all, const std::string& line) {
    return std::find(all.begin(), all.end(), line) != all.end();
  };
  for (const std::string& want : k.lines)
    EXPECT_TRUE(has(lines, want)) << "no line \"" << want << "\" in\n" << sink.text.substr(0, 4000);
  // The reverse of the check above: a line that says something stays must be one the row lists, so
  // a needless "Kept" fails even when all expected lines are there.
  std::string untrue;  // lines that say something stays where the case has it go
  for (const std::string& line : lines)
    if (Says_Kept(line) && !has(k.lines, line)) untrue += line + "\n";
  EXPECT_EQ(untrue, "");
  ASSERT_FALSE(lines.empty());
  if (k.kept == 0) {
    EXPECT_EQ(sink.text.find("still on disk"), std::string::npos) << sink.text;
  } else {
    std::string last = k.kept == 1 ? "1 file was not protected and is still on disk (see above)."
                                   : std::to_string(k.kept) +
                                         " files were not protected and are still on disk "
                                         "(see above).";
    EXPECT_EQ(lines.back(), last) << sink.text;
    // Between "Done Protecting" and the count, the first three that stay are
    // named again, each one a line above named; the window shows them last.
    size_t recalled = std::min(k.kept, 3);
    size_t more = k.kept > 3 ? 1 : 0;
    // The 2 stands for the count line and one line before the recalled names; it keeps `first - 1`
    // from wrapping below zero.
    ASSERT_GE(lines.size(), recalled + more + 2) << sink.text;
    size_t first = lines.size() - 1 - more - recalled;
    if (!k.file) {
      EXPECT_EQ(lines[first - 1], "Done Protecting D:\\BOX.CLF.") << sink.text;
    }
    for (size_t i = first; i < first + recalled; ++i) {
      const std::string prefix = "Still on disk: ";
      ASSERT_EQ(lines[i].rfind(prefix, 0), 0u) << sink.text;
      std::string path = lines[i].substr(prefix.size());
      bool named = false;
      // Only lines before `first` are searched, so a recalled name cannot vouch for itself; the
      // earlier line must start with the path and also say that it stays.
      for (size_t j = 0; j < first; ++j)
        named = named || (lines[j].rfind(path, 0) == 0 && Says_Kept(lines[j]));
      EXPECT_TRUE(named) << path << " is recalled but was not named:\n" << sink.text;
    }
    if (more) {
      EXPECT_EQ(lines[lines.size() - 2], "... and " + std::to_string(k.kept - 3) + " more.")
          << sink.text;
    }
  }

  if (k.left.empty()) {
    EXPECT_FALSE(c.Exists("docs")) << sink.text;
  } else {
    EXPECT_EQ(c.Names("docs"), k.left) << sink.text;
  }
  // Whatever went is in the container, as it was.
  Read_Result box = Read(d / "box.clf");
  // The container must open even when the outcome was kFailed, since files that stay behind do not
  // undo what was stored.
  ASSERT_TRUE(box.opened);
  auto now = Files_Below(c, "docs");
  for (const auto& [path, data] : before) {
    auto it = now.find(path);
    if (it != now.end()) continue;
    const Stored_Item* stored = nullptr;
    // A host path may or may not begin with the docs folder, so both forms count as a match:
    // "a.txt" and "docs/a.txt" each stand for docs/a.txt.
    for (const Stored_Item& i : box.items)
      if (!i.is_dir && (i.host_path == path || "docs/" + i.host_path == path)) stored = &i;
    ASSERT_NE(stored, nullptr) << path << " is gone and not stored\n" << sink.text;
    EXPECT_EQ(stored->data, data) << path;
  }
  for (const auto& [name, data] : outside) EXPECT_EQ(c.Read(name), data) << name;
}

INSTANTIATE_TEST_SUITE_P(Cases, Protect_Deletion, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Deletion_Case>& p) {
                           // gtest accepts only letters, digits and underscores here and needs
                           // each name to be unique, which binds the `name` of every row.
                           return std::string(p.param.name);
                         });

}  // namespace
