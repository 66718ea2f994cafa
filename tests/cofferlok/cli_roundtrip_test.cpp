// protect, list, cat, verify and unprotect of the real program on a real
// tree, through the menus' operations.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cofferlok/cli_args.h"
#include "cofferlok/cli_stored.h"
#include "platform/dos/dos_attrib.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_stream.h"
#include "platform/dos/dos_time.h"
#include "tests/cofferlok/cli_fixture.h"

namespace {

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The same length and seed always give the same bytes, so content can be made again for a
// comparison instead of being kept. The generator steps before each byte: seed 0 first becomes
// 12345, whose bits 16 to 23 are 0, then 3554416254, which gives 0xDC.
std::string Random_Bytes(size_t n, uint32_t seed) {
  std::string b(n, '\0');
  for (char& ch : b) {
    seed = seed * 1103515245u + 12345u;
    ch = static_cast<char>(seed >> 16);
  }
  return b;
}

// What a restore must give back of one entry, as DOS sees it and on the host.
struct Entry_State {
  // For a directory this is the only field that Read_State sets, so directories compare by path
  // and kind alone; their dates are left out.
  bool dir = false;
  std::string content;
  time_t mtime = 0;
  uint8_t attrib = 0;  // files only: restored directories are new
  bool operator==(const Entry_State&) const = default;
};
using Tree_State = std::map<std::string, Entry_State>;

// The test library prints a failed comparison through this operator. It shows the content's size
// only, so that a 1 MiB file does not flood the report, and turns attrib into an int because a
// uint8_t would print as a character.
std::ostream& operator<<(std::ostream& os, const Entry_State& e) {
  return os << (e.dir ? "dir" : "file") << " size " << e.content.size() << " mtime " << e.mtime
            << " attrib " << int{e.attrib};
}

// The tree below host folder `top` (which must lie on a drive of the
// test's DOS layer), read back by name, content, date and DOS attributes.
void Read_State(const std::string& top, const std::string& rel, Tree_State* out) {
  DIR* d = opendir((top + "/" + rel).c_str());
  // A folder that cannot be opened adds nothing and reports nothing. Two missing trees would
  // therefore compare equal, so a test should check the number of entries once.
  if (!d) return;
  // The names are gathered and the directory closed before going deeper, so only one directory is
  // open at a time however deep the tree is.
  std::vector<std::string> names;
  while (struct dirent* e = readdir(d))
    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
  closedir(d);
  for (const std::string& name : names) {
    // Keys are relative to top, so the same tree read below proj and below out/proj gives equal
    // maps.
    std::string path = rel.empty() ? name : rel + "/" + name;
    std::string host = top + "/" + path;
    struct stat st;
    // lstat does not follow links: a link to a directory is not entered, and the walk cannot leave
    // the tree or go round in a circle.
    if (lstat(host.c_str(), &st) != 0) continue;
    Entry_State& s = (*out)[path];
    s.dir = S_ISDIR(st.st_mode);
    if (s.dir) {
      Read_State(top, path, out);
      continue;
    }
    std::ifstream in(host, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    s.content = bytes.str();
    s.mtime = st.st_mtime;
    std::string dos;
    // The attributes are asked for through the test process's own DOS layer, which SetUp must have
    // started. If the host path has no DOS path, attrib stays 0.
    if (Dos_FromHostPath(host, &dos)) Dos_GetAttr(dos.c_str(), &s.attrib);
  }
}

class CliRoundTrip : public CliDrive {
 protected:
  void SetUp() override {
    // The base class writes the password file pw, which the runs below name.
    CliDrive::SetUp();
    std::string msg;
    std::string drives = "C=" + c.path();
    // The test's own DOS layer gets the same C: that Run passes to the program, so both see the
    // same names and attributes. A failure here keeps the test body from running.
    ASSERT_EQ(Dos_InitFrom(drives.c_str(), "", c.path(), &msg), 0) << msg;
  }

  // The fixture tree under C:'s folder: long and odd host names, nested and
  // empty directories, empty and 1 MiB files, read-only and hidden files,
  // dates of their own.
  void Make_Tree(const std::string& top) {
    // Parents are made before their children: top first, then "Sub Directory" before the folder
    // inside it.
    c.Dir(top);
    for (const char* dir : {"/Sub Directory", "/Sub Directory/deeper still", "/empty dir", "/DOS"})
      c.Dir(top + dir);
    struct File {
      std::string name;
      std::string content;
    } files[] = {
        {"/Quarterly Report 2026.ods", "quarterly figures"},
        {"/notes.txt", "notes\nmore notes\n"},
        {"/empty.dat", ""},
        {"/big.bin", Random_Bytes(1 << 20, 11)},
        {"/read-only.txt", "keep me"},
        {"/.hidden profile", "hidden by its dot"},
        {"/secret.txt", "hidden and system by attribute"},
        {"/odd ;,=+[] name.txt", "odd"},
        {"/caf\xC3\xA9.txt", "a name DOS takes in code page 437"},
        {"/MiXeD.Txt", "mixed"},
        {"/DOS/README.TXT", "a natural DOS name"},
        {"/Sub Directory/deeper still/leaf of a rather long name indeed.text", "leaf"},
        {"/Sub Directory/" + std::string(180, 'L') + ".log", "long"},
    };
    // The start is even and each step adds 3463214 seconds, also even, so every date survives
    // DOS's two-second units; the first file gets 1703463214. No two files share a date, so
    // swapped dates show up.
    time_t when = 1'700'000'000;
    for (const File& f : files) {
      std::string path = c / (top + f.name);
      c.File(top + f.name, f.content);
      // DOS keeps even seconds.
      when += 86'400 * 40 + 2 * 3'607;
      // The date is set after the content, because writing would change it again. The later
      // setxattr and chmod leave the modification time alone.
      struct timespec times[2] = {{when, 0}, {when, 0}};
      utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
    std::string secret = c / (top + "/secret.txt");
    std::string value = "0x6";  // hidden and system
    // Not every file system takes such attributes. A failure is only remembered: the file then
    // goes through the round trip without them, and the test skips the check that needs them.
    xattr_ok = setxattr(secret.c_str(), kDosAttrXattr, value.data(), value.size(), 0) == 0;
    chmod((c / (top + "/read-only.txt")).c_str(), 0444);
  }

  Tree_State State(const std::string& top) {
    Tree_State state;
    Read_State(c / top, "", &state);
    return state;
  }

  bool xattr_ok = false;
};

TEST_F(CliRoundTrip, ProtectListCatVerifyUnprotectGiveTheTreeBack) {
  Make_Tree("proj");
  Tree_State before = State("proj");
  // 13 files and 4 directories. The count also guards the comparisons below, which two empty maps
  // would pass.
  ASSERT_EQ(before.size(), 17u);
  if (xattr_ok) {
    EXPECT_EQ(before["secret.txt"].attrib, kDosAttrHidden | kDosAttrSystem);
  }
  EXPECT_TRUE(before["read-only.txt"].attrib & kDosAttrReadOnly);
  EXPECT_TRUE(before[".hidden profile"].attrib & kDosAttrHidden);

  // --keep: a read-only file would stop the deletion of the originals, as
  // in DOS (see MoveDeletesWhatWasStored)
  Cli_Result p = Run({"protect", "--keep", "--password-file", "pw", "proj", "box.clf"});
  ASSERT_EQ(p.status, 0) << p.out << p.err;
  EXPECT_TRUE(Has(p.out, "Done Protecting")) << p.out;
  // Storing with --keep must leave not only the contents but also dates and attributes as they
  // were.
  EXPECT_EQ(State("proj"), before);
  EXPECT_TRUE(c.Exists("box.clf"));
  EXPECT_FALSE(Has(p.err, "\r"));  // no status line off a terminal

  Cli_Result list = Run({"list", "--password-file", "pw", "box.clf"});
  ASSERT_EQ(list.status, 0) << list.err;
  std::vector<std::string> lines;
  std::istringstream split(list.out);
  for (std::string line; std::getline(split, line);) lines.push_back(line);
  // One line for each of the 17 entries and one for proj, so 18; a stray or missing line fails
  // even if all the expected ones are found.
  EXPECT_EQ(lines.size(), before.size() + 1);  // and proj itself
  EXPECT_TRUE(Has(list.out, "     <DIR>  ")) << list.out;
  EXPECT_TRUE(Has(list.out, "  proj/\n")) << list.out;
  for (const auto& [path, entry] : before) {
    if (entry.dir) {
      EXPECT_TRUE(Has(list.out, "  proj/" + path + "/\n")) << path;
      continue;
    }
    // The line is built from the state on disk, through the same date words and formatting helpers
    // as the program's, so a date lost while storing shows up here.
    uint16_t date = 0, time = 0;
    Dos_PackTime(entry.mtime, &date, &time);
    char size[16];
    // Ten columns, right-aligned: 17 bytes give eight blanks and "17". A 32-bit size has at most
    // ten digits and fits the buffer.
    snprintf(size, sizeof size, "%10zu", entry.content.size());
    std::string line = std::string(size) + "  " + Stored_Stamp(date, time) + "  " +
                       Stored_Attributes(entry.attrib) + "  proj/" + path + "\n";
    EXPECT_TRUE(Has(list.out, line)) << line << list.out;
  }

  for (const char* path : {"proj/big.bin", "proj/Quarterly Report 2026.ods", "PROJ\\QUARTE~1.ODS",
                           "proj/Sub Directory/deeper still/leaf of a rather long name indeed.text",
                           "proj/empty.dat"}) {
    Cli_Result cat = Run({"cat", "--password-file", "pw", "box.clf", path});
    EXPECT_EQ(cat.status, 0) << path << cat.err;
    // The DOS path is mapped to its host name by hand; from the others substr(5) cuts "proj/". The
    // result must be a key of before, since operator[] would add an empty entry for an unknown one
    // and the last comparison would then fail.
    std::string rel = std::string(path) == "PROJ\\QUARTE~1.ODS" ? "Quarterly Report 2026.ods"
                                                                : std::string(path).substr(5);
    EXPECT_EQ(cat.out, before[rel].content) << path;
  }

  Cli_Result verify = Run({"verify", "--password-file", "pw", "box.clf"});
  EXPECT_EQ(verify.status, 0) << verify.out;
  size_t bytes = 0;
  for (const auto& [path, entry] : before) bytes += entry.content.size();
  // Five directories, because proj itself is counted beside the four below it. The byte total
  // covers contents only.
  EXPECT_EQ(verify.out,
            "box.clf: sound: 13 files, 5 directories, " + std::to_string(bytes) + " bytes\n");

  c.Dir("out");
  Cli_Result u = Run({"unprotect", "--password-file", "pw", "box.clf", "out"});
  ASSERT_EQ(u.status, 0) << u.out << u.err;
  EXPECT_TRUE(Has(u.out, "Done UnProtecting")) << u.out;
  // The container goes once everything in it has been restored.
  EXPECT_FALSE(c.Exists("box.clf"));
  Tree_State after = State("out/proj");
  // One comparison covers paths, contents, dates and attributes, and also finds files that were
  // added or left out.
  EXPECT_EQ(after, before);
}

TEST_F(CliRoundTrip, OneFileAndAWholeDriveRoundTripToo) {
  c.File("Quarterly Report 2026.ods", "figures");
  Cli_Result p = Run({"protect", "--password-file", "pw", "Quarterly Report 2026.ods", "q.clf"});
  ASSERT_EQ(p.status, 0) << p.out << p.err;
  // Without --keep the original is deleted once it is stored.
  EXPECT_FALSE(c.Exists("Quarterly Report 2026.ods"));
  Cli_Result list = Run({"list", "--password-file", "pw", "q.clf"});
  EXPECT_TRUE(Has(list.out, "  Quarterly Report 2026.ods\n")) << list.out;
  Cli_Result cat = Run({"cat", "--password-file", "pw", "q.clf", "Quarterly Report 2026.ods"});
  EXPECT_EQ(cat.out, "figures");
  c.Dir("back");
  ASSERT_EQ(Run({"unprotect", "--password-file", "pw", "q.clf", "back"}).status, 0);
  EXPECT_EQ(c.Read("back/Quarterly Report 2026.ods"), "figures");

  // a drive's root: its files and directories go, the root stays
  TempDir d;
  d.Dir("dir");
  d.File("dir/in.txt", "in");
  d.File("top.txt", "top");
  Cli_Run_Options two;
  // Run would append a DOS_DRIVES that names C: alone, so the runs that need D: call Run_Cofferlok
  // with their own.
  two.env = {"DOS_DRIVES=C=" + c.path() + ";D=" + d.path()};
  two.cwd = c.path();
  Cli_Result drive = Run_Cofferlok({"protect", "--password-file", "pw", d.path(), "d.clf"}, two);
  ASSERT_EQ(drive.status, 0) << drive.out << drive.err;
  EXPECT_TRUE(d.Names().empty());
  list = Run_Cofferlok({"list", "--password-file", "pw", "d.clf"}, two);
  // A drive's root has no name to store, so the paths start with its entries and have no folder in
  // front.
  EXPECT_TRUE(Has(list.out, "  dir/in.txt\n")) << list.out;
  EXPECT_TRUE(Has(list.out, "  top.txt\n")) << list.out;
  c.Dir("drive");
  ASSERT_EQ(Run_Cofferlok({"unprotect", "--password-file", "pw", "d.clf", "drive"}, two).status, 0);
  EXPECT_EQ(c.Read("drive/dir/in.txt"), "in");
  EXPECT_EQ(c.Read("drive/top.txt"), "top");
}

TEST_F(CliRoundTrip, MoveDeletesWhatWasStored) {
  Make_Tree("proj");
  // A read-only file would not be deleted and the run would end with status 1. The state is read
  // after this change, so that the restored tree is compared with what was really stored.
  chmod((c / "proj/read-only.txt").c_str(), 0644);
  Tree_State before = State("proj");
  Cli_Result p = Run({"protect", "--password-file", "pw", "proj", "box.clf"});
  ASSERT_EQ(p.status, 0) << p.out << p.err;
  EXPECT_FALSE(c.Exists("proj"));  // moved, as the menu does
  // Restoring into the folder that held proj brings it back under its old path, which
  // State("proj") then reads.
  Cli_Result u = Run({"unprotect", "--password-file", "pw", "box.clf", "."});
  ASSERT_EQ(u.status, 0) << u.out << u.err;
  EXPECT_EQ(State("proj"), before);
  EXPECT_FALSE(c.Exists("box.clf"));

  // A read-only file stays, as in DOS, and the rest still goes; it and a
  // link and a pipe, which are never stored, are named, and the run says
  // that not everything is protected.
  c.Dir("ro");
  c.File("ro/a.txt", "a");
  chmod((c / "ro/a.txt").c_str(), 0444);
  c.File("ro/b.txt", "b");
  c.Dir("ro/sub");
  c.File("ro/sub/c.txt", "c");
  ASSERT_EQ(symlink("../pw", (c / "ro/pw link").c_str()), 0);
  // Nobody writes to this pipe, so a program that opened it like an ordinary file would wait
  // without end.
  ASSERT_EQ(mkfifo((c / "ro/pipe").c_str(), 0600), 0);
  p = Run({"protect", "--password-file", "pw", "ro", "ro.clf"});
  // Status 1 does not mean that no container was made: ro.clf exists and verifies as sound below.
  // It tells a script that something is still on disk.
  EXPECT_EQ(p.status, 1) << p.out << p.err;
  EXPECT_TRUE(Has(p.out, "\\RO\\A.TXT...Error removing file\n")) << p.out;
  EXPECT_TRUE(Has(p.out, "\\RO\\pw link is a symbolic link: it is not protected; kept.\n"))
      << p.out;
  EXPECT_TRUE(Has(p.out, "\\RO\\pipe is a FIFO: it is not protected; kept.\n")) << p.out;
  // The text is matched as one block, so the order counts too: the pipe and the link, which were
  // never stored, come before the read-only file that could not be removed. All three are in the
  // total.
  EXPECT_TRUE(Has(p.out,
                  "\\ro.clf.\nStill on disk: C:\\RO\\pipe\nStill on disk: C:\\RO\\pw link\n"
                  "Still on disk: C:\\RO\\A.TXT\n"
                  "3 files were not protected and are still on disk (see above).\n"))
      << p.out;
  EXPECT_EQ(c.Read("ro/a.txt"), "a");
  EXPECT_FALSE(c.Exists("ro/b.txt"));
  // The emptied subfolder goes as well, although its parent has to stay for what is left in it.
  EXPECT_FALSE(c.Exists("ro/sub"));
  EXPECT_TRUE(c.Exists("ro/pw link") && c.Exists("ro/pipe"));
  EXPECT_EQ(Run({"verify", "--password-file", "pw", "ro.clf"}).status, 0);
}

TEST_F(CliRoundTrip, AnExistingContainerIsReplacedOnlyOnYes) {
  struct Case {
    std::vector<std::string> answer;
    int status;
    bool replaced;
    const char* says;  // on standard error
  } cases[] = {
      {{"--no"}, 1, false, ""},
      {{}, 1, false, "a question needs an answer: give --yes or --no"},
      {{"--yes"}, 0, true, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.answer.empty() ? "no answer" : k.answer[0]);
    // The source and the old container are set up again for each case, as a run that says yes
    // consumes the one and replaces the other.
    c.Dir("src");
    c.File("src/a.txt", "a");
    c.File("box.clf", "the old container");
    std::vector<std::string> args = {"protect", "--password-file", "pw"};
    args.insert(args.end(), k.answer.begin(), k.answer.end());
    args.insert(args.end(), {"src", "box.clf"});
    Cli_Result r = Run(args);
    EXPECT_EQ(r.status, k.status) << r.out << r.err;
    EXPECT_TRUE(Has(r.out, "already exists,OverWrite?\n")) << r.out;
    // An empty text is found in any output, so for --no and --yes this checks nothing; only the
    // run without an answer must give the hint.
    EXPECT_TRUE(Has(r.err, k.says)) << r.err;
    if (!k.answer.empty()) {
      // An answer given by option is still written out below the question, so that the report
      // shows what was decided.
      EXPECT_TRUE(Has(r.out, "OverWrite?\n" + std::string(k.replaced ? "y" : "n") + "\n")) << r.out;
    }
    EXPECT_EQ(c.Read("box.clf") != "the old container", k.replaced);
    // The original may go only if the new container was really made; after a no, both it and the
    // old container must be untouched.
    EXPECT_EQ(c.Exists("src/a.txt"), !k.replaced);
  }
}

TEST_F(CliRoundTrip, ExistingRestoredFilesAreReplacedOnlyOnYes) {
  struct Case {
    const char* name;
    std::vector<std::string> answer;
    const char* typed;  // on a terminal; null: no terminal
    bool replaced;
    int status;  // -1: whatever the operation decides
    const char* says;
  } cases[] = {
      {"--no", {"--no"}, nullptr, false, -1, "(y/N) n ... skipping"},
      {"--yes", {"--yes"}, nullptr, true, 0, "(y/N) y ... UnProtecting..."},
      {"typed y", {}, "y", true, 0, "(y/N) y ... UnProtecting..."},
      {"typed n", {}, "n", false, -1, "(y/N) n ... skipping"},
      {"typed Esc", {}, "\x1b", false, kExitInterrupted, "(y/N)\nUser Aborted..."},
      {"no answer", {}, nullptr, false, 1, "(y/N)\nUser Aborted..."},
  };
  c.Dir("proj");
  c.File("proj/notes.txt", "stored notes");
  c.File("proj/other.txt", "other");
  ASSERT_EQ(Run({"protect", "--keep", "--password-file", "pw", "proj", "box.clf"}).status, 0);
  // A complete restore deletes the container, so its bytes are kept here and written back before
  // each case instead of protecting the tree anew.
  std::string container = c.Read("box.clf");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Each case gets a fresh target with only notes.txt in the way; other.txt does not exist there
    // and raises no question. The target lies outside C:'s folder and is given by its full path.
    TempDir out;
    out.Dir("proj");
    out.File("proj/notes.txt", "newer notes");
    std::ofstream(c / "box.clf", std::ios::binary) << container;
    std::vector<std::string> args = {"unprotect", "--password-file", "pw"};
    args.insert(args.end(), k.answer.begin(), k.answer.end());
    args.insert(args.end(), {"box.clf", out.path()});
    Cli_Run_Options options;
    if (k.typed) {
      options.terminal = true;
      // The key is sent without a line end, so the question has to be answered by a single key
      // press.
      options.typed = {{" [y/n] ", k.typed}};
    }
    Cli_Result r = Run(args, options);
    // For a skipped file the status is left open here; only its effects on the files are checked.
    if (k.status >= 0) {
      EXPECT_EQ(r.status, k.status) << r.out << r.err;
    }
    EXPECT_TRUE(Has(r.out, k.says)) << r.out;
    // The target must hold either the stored text or the newer one in full, never a mixture or an
    // empty file.
    EXPECT_EQ(out.Read("proj/notes.txt"), k.replaced ? "stored notes" : "newer notes");
    // a stored file not restored would be lost with the container
    EXPECT_EQ(c.Exists("box.clf"), !k.replaced) << r.out;
    if (k.typed) {
      // the question shows on the terminal when the report goes elsewhere
      EXPECT_TRUE(Has(r.tty, "File Exists, OverWrite? (y/N) [y/n] ")) << r.tty;
    }
  }
}

TEST_F(CliRoundTrip, WrongPasswordRestoresNothing) {
  c.Dir("proj");
  c.File("proj/a.txt", "a");
  ASSERT_EQ(Run({"protect", "--password-file", "pw", "proj", "box.clf"}).status, 0);
  c.File("bad", "not it\n");
  c.Dir("out");
  Cli_Result r = Run({"unprotect", "--password-file", "bad", "box.clf", "out"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.err, "box.clf: wrong password")) << r.err;
  // Not even the folder proj may appear, so the password has to be checked before anything is
  // created in the target.
  EXPECT_TRUE(c.Names("out").empty());
  EXPECT_TRUE(c.Exists("box.clf"));
}

TEST_F(CliRoundTrip, TheHostsRootIsNeverProtected) {
  Cli_Run_Options whole;
  // C: is the host's whole file system here, so "/" names the root of a valid drive and only the
  // special refusal can stop the run. There is no --keep: a program that accepted the path would
  // go on to delete what it stored.
  whole.env = {"DOS_DRIVES=C=/"};
  whole.cwd = c.path();
  Cli_Result r = Run_Cofferlok({"protect", "--password-file", "pw", "/", c / "all.clf"}, whole);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.err, "is the host's root folder")) << r.err;
  EXPECT_FALSE(c.Exists("all.clf"));
}

// A large file written and compared in pieces, so the test holds little of it.
constexpr size_t kBigPiece = size_t{1} << 20;
// 384 pieces of 1 MiB make 402653184 bytes. The watch in the SIGTERM test looks for "384.0 MiB",
// so that text must change together with this number.
constexpr size_t kBigPieces = 384;

void Write_Big(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  // The piece's number is its seed, so pieces differ from one another and a swapped or repeated
  // one is noticed.
  for (size_t i = 0; i < kBigPieces; ++i) out << Random_Bytes(kBigPiece, static_cast<uint32_t>(i));
}

bool Same_As_Big(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string piece(kBigPiece, '\0');
  for (size_t i = 0; i < kBigPieces; ++i)
    if (!in.read(piece.data(), kBigPiece) ||
        piece != Random_Bytes(kBigPiece, static_cast<uint32_t>(i)))
      return false;
  // Every piece has matched by now; a further byte would mean that the file has grown. A file that
  // is too short already failed in the loop.
  return in.peek() == EOF;
}

TEST_F(CliRoundTrip, SigtermStopsProtectLeavingTheSourceAndNoContainer) {
  Write_Big(c / "big.bin");
  // Taken after big.bin is written and before the run, so the comparison at the end also finds a
  // temporary file left behind under any name.
  std::vector<std::string> known = c.Names();
  int sent = 0;
  Cli_Run_Options options;
  options.terminal = true;
  options.err_on_terminal = true;
  // Once the status line shows, the bulk work is under way; a second
  // signal right after the first changes nothing.
  options.watch = [&](const std::string& tty) {
    // The watch is called again and again with all the terminal output so far, and its result is
    // the signal to send, 0 for none. Once the status line has been seen the text stays in that
    // output, so the next call sends the second signal at once.
    if (sent == 2 || !Has(tty, " MiB of 384.0 MiB, ")) return 0;
    ++sent;
    return SIGTERM;
  };
  Cli_Result r = Run({"protect", "--password-file", "pw", "big.bin", "big.clf"}, options);
  // Fewer than two signals would mean that the run ended before it could be interrupted, and the
  // checks below would prove nothing.
  EXPECT_EQ(sent, 2) << r.tty;
  EXPECT_EQ(r.status, kExitInterrupted) << r.out << r.tty;
  EXPECT_TRUE(Has(r.out, "User Aborted...")) << r.out;
  // The status line belongs to the terminal alone and must not get into the redirected report.
  EXPECT_FALSE(Has(r.out, "MiB")) << r.out;
  // the status line was redrawn in place and taken off at the end
  EXPECT_EQ(r.tty.find('\n'), std::string::npos) << r.tty;
  // Ending on a carriage return leaves the cursor at the start of the line, where a shell prompt
  // can follow; the blanks looked for next are those that wipe the old text.
  EXPECT_EQ(r.tty.back(), '\r') << r.tty;
  EXPECT_TRUE(Has(r.tty, "\r  ")) << r.tty;
  EXPECT_EQ(c.Names(), known);
  // The original may be deleted only after a finished container, so after a break it must still
  // hold every byte.
  EXPECT_TRUE(Same_As_Big(c / "big.bin"));
}

}  // namespace
