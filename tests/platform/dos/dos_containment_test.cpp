// Nothing on the host leads a DOS call out of its drive: neither a directory
// swapped for a link while a path is being resolved, nor a current directory
// replaced after it was entered.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "platform/dos/dos_attrib.h"
#include "platform/dos/dos_dirs.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_durable.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_find.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_host_leaf.h"
#include "platform/dos/dos_scan.h"
#include "platform/dos/dos_stream.h"
#include "temp_drive.h"

namespace {

// Everything of a directory a call could change or reveal: names, modes,
// contents and extended attributes.
std::string Snapshot(const std::string& dir) {
  // A directory that cannot be opened gives an empty string, whereas an empty one still has rows
  // for "." and "..".
  std::vector<std::string> rows;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string path = dir + "/" + e->d_name;
      struct stat st;
      // The l-variants look at the entry itself, so a link placed here shows up as a link and not
      // as its target.
      lstat(path.c_str(), &st);
      char xattr[64] = {};
      // On failure the buffer stays zeroed and adds an empty string to the row. One byte is held
      // back as terminator.
      lgetxattr(path.c_str(), kDosAttrXattr, xattr, sizeof xattr - 1);
      std::string row = std::string(e->d_name) + " " + std::to_string(st.st_mode) + " " + xattr;
      // Only regular files are opened; opening a pipe, for example, could block the test.
      if (S_ISREG(st.st_mode)) {
        FILE* f = std::fopen(path.c_str(), "rb");
        char buf[64] = {};
        if (f) {
          std::fread(buf, 1, sizeof buf - 1, f);
          std::fclose(f);
        }
        row += std::string(" ") + buf;
      }
      rows.push_back(row);
    }
    closedir(d);
  }
  // readdir promises no order, so rows are sorted to make two snapshots comparable as strings.
  std::sort(rows.begin(), rows.end());
  std::string out;
  for (const std::string& r : rows) out += r + "\n";
  return out;
}

// What a call gives back: its DOS error, and any text or names it read.
struct Outcome {
  int error = 0;
  std::string seen;
};

// Only modes that do not start with 'r' write, so "r+b" opens for update but leaves the contents
// alone. With "wb" the read yields nothing and seen stays empty.
Outcome Read(const char* path, const char* mode) {
  Outcome o;
  FILE* f = Dos_FOpen(path, mode, &o.error);
  if (f) {
    char buf[64] = {};
    std::fread(buf, 1, sizeof buf - 1, f);
    o.seen = buf;
    if (mode[0] != 'r') std::fputs("written", f);
    std::fclose(f);
  }
  return o;
}

// Attribute mask 0xFF asks for hidden, system and directory entries as well. The loop always ends
// with an error code; running out of files counts as success only if at least one name was seen,
// so an empty result keeps kDosNoMoreFiles.
Outcome Find(const char* pattern) {
  Outcome o;
  Dos_FindRec rec;
  for (o.error = Dos_FindFirst(pattern, 0xFF, &rec); !o.error; o.error = Dos_FindNext(&rec))
    o.seen += std::string(rec.name) + " ";
  if (o.error == kDosNoMoreFiles && !o.seen.empty()) o.error = 0;
  return o;
}

// The call is stored and not made at once, so that the test can prepare the directories and hooks
// before running it; what names it in failure messages.
struct Call {
  const char* what;
  std::function<Outcome()> run;
};

Outcome Err(int error) {
  return Outcome{error, ""};
}

// The calls of the race test, on paths through D:\SUB\IN.
std::vector<Call> CallsThroughSub() {
  return {
      {"open to read", [] { return Read("D:\\SUB\\IN\\SECRET.TXT", "rb"); }},
      {"open to read and write", [] { return Read("D:\\SUB\\IN\\SECRET.TXT", "r+b"); }},
      {"create", [] { return Read("D:\\SUB\\IN\\NEW.TXT", "wb"); }},
      {"find", [] { return Find("D:\\SUB\\IN\\*.*"); }},
      {"make a directory", [] { return Err(Dos_MkDir("D:\\SUB\\IN\\NEWDIR")); }},
      {"remove a directory", [] { return Err(Dos_RmDir("D:\\SUB\\IN\\EMPTY")); }},
      {"delete", [] { return Err(Dos_Delete("D:\\SUB\\IN\\SECRET.TXT")); }},
      {"rename",
       [] { return Err(Dos_Rename("D:\\SUB\\IN\\SECRET.TXT", "D:\\SUB\\IN\\MOVED.TXT")); }},
      {"set attributes",
       [] {
         return Err(Dos_SetAttr("D:\\SUB\\IN\\SECRET.TXT", kDosAttrReadOnly | kDosAttrHidden));
       }},
      {"get attributes",
       [] {
         uint8_t a = 0;
         return Err(Dos_GetAttr("D:\\SUB\\IN\\SECRET.TXT", &a));
       }},
      {"scan",
       [] {
         int err = 0;
         Dos_ScanDir* dir = Dos_ScanOpen("D:\\SUB\\IN", &err);
         Outcome o{err, ""};
         std::vector<Dos_SubDir> subs;
         if (dir && Dos_ScanList(dir, &subs))
           for (const Dos_SubDir& s : subs) o.seen += std::string(s.name) + " ";
         Dos_ScanClose(dir);
         return o;
       }},
  };
}

// Host files of both sides: the drive's own SUB and a folder outside it
// with the same names (and one only it has).
void Populate(const TempDir& drive, const TempDir& outside) {
  // Equal names mean that a call which strayed outside would still find its target. The contents
  // "inside" and "outside", and the extra onlyout.txt in a listing, then tell which side was
  // reached.
  drive.Dir("sub");
  drive.Dir("sub/in");
  drive.Dir("sub/in/empty");
  drive.File("sub/in/secret.txt", "inside");
  outside.Dir("in");
  outside.Dir("in/empty");
  outside.File("in/secret.txt", "outside");
  outside.File("in/onlyout.txt", "outside");
}

// Plays a host process that changes the tree in the middle of a DOS call. Hook runs before an
// open, with a path relative to the drive, and replaces sub by a link to the outside folder. Being
// static, it finds its object through active, which must therefore be set before the hook is
// installed.
struct SwapHook {
  static SwapHook* active;
  std::string drive, outside;
  int skip = 0;  // opens below "sub" to let through first
  bool fired = false;
  static void Hook(const std::string& rel) {
    SwapHook* h = active;
    // The swap happens once at most; a second one would move the new link itself over to sub.real.
    // Paths that do not begin with "sub" neither trigger it nor use up skip.
    if (!h || h->fired || rel.compare(0, 3, "sub") != 0) return;
    // With skip 2, the first two matching opens see 2 and 1 and pass; the third sees 0 and makes
    // the swap.
    if (h->skip-- > 0) return;
    h->fired = true;
    // The real directory must be moved away first, since symlink fails when the name exists.
    rename((h->drive + "/sub").c_str(), (h->drive + "/sub.real").c_str());
    symlink(h->outside.c_str(), (h->drive + "/sub").c_str());
  }
};
SwapHook* SwapHook::active = nullptr;

TEST(DosContainment, DirectorySwappedForALinkDuringResolutionIsNeverFollowed) {
  // Both ways of resolving a path are covered: openat2, and the openat fallback forced by
  // g_force_fallback.
  for (bool fallback : {false, true}) {
    // swapped before the listing of SUB, of SUB\IN, or before the call acts
    for (int skip : {0, 1, 2}) {
      for (const Call& call : CallsThroughSub()) {
        // Each call gets fresh directories, because many of them change the tree and every run
        // replaces sub.
        TempDir d, o;
        Populate(d, o);
        std::string msg;
        ASSERT_EQ(Dos_InitFrom(("D=" + d.path()).c_str(), "", d.path(), &msg), 0) << msg;
        const std::string before = Snapshot(o / "in");
        SwapHook hook{d.path(), o.path(), skip};
        SwapHook::active = &hook;
        dos_host::g_before_open = SwapHook::Hook;
        dos_host::g_force_fallback = fallback;
        Outcome got = call.run();
        // The hook is global, so it is removed before anything else runs; otherwise later DOS
        // calls, such as the next Dos_InitFrom, would reach a SwapHook that no longer exists.
        dos_host::g_before_open = nullptr;
        dos_host::g_force_fallback = false;
        SwapHook::active = nullptr;
        std::string where = std::string(call.what) + (fallback ? ", openat" : ", openat2") +
                            ", swap before open " + std::to_string(skip + 1);
        // Not every call need make a third open below sub, so with skip 2 the swap may not happen
        // and the call may succeed. The outside folder must stay untouched and unseen in any case.
        if (skip < 2) {
          EXPECT_TRUE(hook.fired) << where;
          EXPECT_NE(got.error, 0) << where;
        }
        EXPECT_EQ(Snapshot(o / "in"), before) << where;
        EXPECT_EQ(got.seen.find("outside"), std::string::npos) << where;
        EXPECT_EQ(got.seen.find("ONLYOUT"), std::string::npos) << where;
      }
    }
  }
}

// The calls use bare names, which are resolved against the current directory of D. That directory
// is entered first and replaced afterwards, so each call meets a name that no longer leads to the
// directory chosen.
TEST(DosContainment, ReplacedCurrentDirectoryIsRefusedByEveryCall) {
  const Call calls[] = {
      {"open to read", [] { return Read("SECRET.TXT", "rb"); }},
      {"open to read and write", [] { return Read("SECRET.TXT", "r+b"); }},
      {"find", [] { return Find("*.*"); }},
      {"create", [] { return Read("NEW.TXT", "wb"); }},
      {"make a directory", [] { return Err(Dos_MkDir("NEWDIR")); }},
      {"delete", [] { return Err(Dos_Delete("SECRET.TXT")); }},
      {"rename", [] { return Err(Dos_Rename("SECRET.TXT", "MOVED.TXT")); }},
      {"set attributes", [] { return Err(Dos_SetAttr("SECRET.TXT", kDosAttrReadOnly)); }},
  };
  // The current directory becomes a link out of the drive, or another
  // directory of the same name.
  const struct {
    const char* what;
    bool link;
  } swaps[] = {{"link outside", true}, {"other directory", false}};
  for (const auto& swap : swaps) {
    for (const Call& call : calls) {
      TempDir d, o;
      d.Dir("real");
      d.File("real/secret.txt", "inside");
      o.File("secret.txt", "outside");
      std::string msg;
      ASSERT_EQ(Dos_InitFrom(("D=" + d.path()).c_str(), "", d.path(), &msg), 0) << msg;
      ASSERT_EQ(Dos_ChDir("D:\\REAL"), 0);
      ASSERT_EQ(rename((d / "real").c_str(), (d / "real.old").c_str()), 0);
      if (swap.link) {
        ASSERT_EQ(symlink(o.path().c_str(), (d / "real").c_str()), 0);
      } else {
        d.Dir("real");
        d.File("real/secret.txt", "other");
      }
      // In the link case the second snapshot follows the link to the outside folder, which the
      // first one covers already, so it is compared only for the other swap.
      const std::string outside = Snapshot(o.path()), other = Snapshot(d / "real");
      Outcome got = call.run();
      std::string where = std::string(call.what) + ", " + swap.what;
      EXPECT_EQ(got.error, kDosPathNotFound) << where;
      EXPECT_EQ(got.seen, "") << where;
      EXPECT_EQ(Snapshot(o.path()), outside) << where;
      if (!swap.link) {
        EXPECT_EQ(Snapshot(d / "real"), other) << where;
      }
      // The directory that was entered lives on as real.old. The calls must not act on it either,
      // although it is the one originally chosen.
      EXPECT_EQ(d.Read("real.old/secret.txt"), "inside") << where;
    }
  }
}

// A path through a directory above the current one starts at that
// directory while it is the one entered; once it is replaced, the path is
// looked up from the root as it would be without the current directory,
// and a link in its place is never followed.
TEST(DosContainment, DirectoryAboveTheCurrentOneReplacedIsLookedUpAgain) {
  const struct {
    const char* what;
    bool link;
    int error;
    const char* seen;
  } swaps[] = {{"link outside", true, kDosPathNotFound, ""},
               {"other directory", false, 0, "other"}};
  for (const auto& swap : swaps) {
    for (const char* path : {"D:\\WORK\\BETA\\B.TXT", "..\\BETA\\B.TXT"}) {
      std::string where = std::string(path) + ", " + swap.what;
      TempDir d, o;
      d.Dir("work");
      d.Dir("work/alpha");
      d.Dir("work/beta");
      d.File("work/beta/b.txt", "inside");
      o.Dir("beta");
      o.File("beta/b.txt", "outside");
      std::string msg;
      ASSERT_EQ(Dos_InitFrom(("D=" + d.path()).c_str(), "", d.path(), &msg), 0) << msg;
      ASSERT_EQ(Dos_ChDir("D:\\WORK\\ALPHA"), 0);
      EXPECT_EQ(Read(path, "rb").seen, "inside") << where;
      ASSERT_EQ(rename((d / "work").c_str(), (d / "work.old").c_str()), 0);
      if (swap.link) {
        ASSERT_EQ(symlink(o.path().c_str(), (d / "work").c_str()), 0);
      } else {
        d.Dir("work");
        d.Dir("work/beta");
        d.File("work/beta/b.txt", "other");
      }
      Outcome got = Read(path, "rb");
      // A relative path goes through the current directory, which is gone.
      bool relative = path[0] == '.';
      EXPECT_EQ(got.error, relative ? kDosPathNotFound : swap.error) << where;
      EXPECT_EQ(got.seen, relative ? "" : swap.seen) << where;
      EXPECT_EQ(d.Read("work.old/beta/b.txt"), "inside") << where;
      EXPECT_EQ(o.Read("beta/b.txt"), "outside") << where;
    }
  }
}

TEST(DosContainment, CurrentDirectoryEnteredAgainWorks) {
  TempDir d;
  d.Dir("real");
  d.File("real/secret.txt", "inside");
  std::string msg;
  ASSERT_EQ(Dos_InitFrom(("D=" + d.path()).c_str(), "", d.path(), &msg), 0) << msg;
  ASSERT_EQ(Dos_ChDir("D:\\REAL"), 0);
  ASSERT_EQ(rename((d / "real").c_str(), (d / "real.old").c_str()), 0);
  d.Dir("real");
  d.File("real/secret.txt", "new");
  // The path exists and holds a file of that name, yet the call fails, because the directory is
  // not the one that was entered.
  EXPECT_EQ(Read("SECRET.TXT", "rb").error, kDosPathNotFound);
  // choosing it again takes the directory that is there now
  ASSERT_EQ(Dos_ChDir("D:\\REAL"), 0);
  EXPECT_EQ(Read("SECRET.TXT", "rb").seen, "new");
}

// Every host path a call opens, as the layer hands it to the kernel.
std::vector<std::string>* g_opened = nullptr;
void RecordOpen(const std::string& rel) {
  if (g_opened) g_opened->push_back(rel);
}

// A directory entered by its host name keeps what is known of the ones
// above it: "." and ".." are then looked up from there, not walked again
// from the drive's root, and still refuse a link put in the place of one.
TEST(DosContainment, DirectoryEnteredByLeafIsLookedUpFromAbove) {
  for (const char* path : {".", ".."}) {
    TempDir d, o;
    d.Dir("projects");
    d.Dir("projects/Quarterly Reports");
    d.Dir("projects/Quarterly Reports/Quarterly Reports 2026");
    std::string msg;
    ASSERT_EQ(Dos_InitFrom(("D=" + d.path()).c_str(), "", d.path(), &msg), 0) << msg;
    ASSERT_EQ(Dos_ChDir("D:\\PROJECTS"), 0);
    ASSERT_EQ(Dos_ChDirLeaf(".", "Quarterly Reports"), 0);
    ASSERT_EQ(Dos_ChDirLeaf(".", "Quarterly Reports 2026"), 0);
    std::vector<std::string> opened;
    g_opened = &opened;
    dos_host::g_before_open = RecordOpen;
    Dos_DirRef ref;
    int err = Dos_GetDirRef(path, &ref);
    dos_host::g_before_open = nullptr;
    g_opened = nullptr;
    ASSERT_EQ(err, 0) << path;
    for (const std::string& rel : opened)
      EXPECT_EQ(rel.rfind("projects", 0), 0u) << path << " opened \"" << rel << "\"";
    // The directory above replaced by a link out of the drive.
    o.Dir("Quarterly Reports 2026");
    ASSERT_EQ(rename((d / "projects/Quarterly Reports").c_str(), (d / "projects/old").c_str()), 0);
    ASSERT_EQ(symlink(o.path().c_str(), (d / "projects/Quarterly Reports").c_str()), 0);
    EXPECT_EQ(Dos_GetDirRef(path, &ref), kDosPathNotFound) << path;
  }
}

}  // namespace
