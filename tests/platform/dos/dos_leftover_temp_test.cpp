// Hidden temporaries left by a run that was killed or crashed are never
// listed, and go when the layer next reads their folder once their maker is
// provably gone; a live run's are never touched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_find.h"
#include "platform/dos/dos_temp_file.h"
#include "platform/dos/dos_temp_name.h"
#include "temp_drive.h"

namespace {

// The fields of one of our names: machine, boot, pid namespace, pid, start,
// random.
std::vector<std::string> Split(const std::string& name) {
  std::string body = name.substr(5, name.size() - 5 - 4);
  std::vector<std::string> out(1);
  for (char c : body) {
    if (c == '-')
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

std::string Join(const std::vector<std::string>& f) {
  std::string name = ".dos-";
  for (size_t i = 0; i < f.size(); ++i) name += (i ? "-" : "") + f[i];
  return name + ".tmp";
}

std::string Hex(long v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lx", v);
  return buf;
}

// A pid that ran and is gone: a child that ended and was reaped.
pid_t Dead_Pid() {
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  int status = 0;
  waitpid(pid, &status, 0);
  return pid;
}

// This process's own name with fields put in another's place.
std::string Mine_With(size_t field, const std::string& value, size_t field2 = 5,
                      const std::string& value2 = "fedcba9876543210") {
  std::vector<std::string> f = Split(Dos_TempName());
  f[field] = value;
  f[field2] = value2;
  return Join(f);
}

// Every DOS name a search of the folder lists, hidden ones too.
std::vector<std::string> Listed(const char* pattern) {
  std::vector<std::string> names;
  Dos_FindRec rec;
  for (int rc = Dos_FindFirst(pattern, 0x16, &rec); rc == 0; rc = Dos_FindNext(&rec))
    names.emplace_back(rec.name);
  return names;
}

TEST(DosLeftoverTemp, OnlyTheTemporariesOfAGoneMakerAreRemovedAndNoneIsListed) {
  TempDir d;
  const std::string live = Dos_TempName();
  // Without a machine id a boot before this one is no proof.
  const bool machine_known = Split(live)[0] != "0000000000000000";
  const struct {
    const char* what;
    std::string name;
    bool removed;
  } cases[] = {
      {"this live run's", live, false},
      {"a maker that ended", Mine_With(3, Hex(Dead_Pid())), true},
      {"this pid, but started at another time", Mine_With(4, Split(live)[4] + "1"), true},
      {"this machine before it was booted again", Mine_With(1, "0123456789abcdef"), machine_known},
      {"another machine", Mine_With(0, "0123456789abcdef"), false},
      {"a dead pid of another pid namespace", Mine_With(2, "1", 3, Hex(Dead_Pid())), false},
      {"an earlier version's", ".dos-0123456789abcdef.tmp", false},
  };
  // A folder as users have them: long names sharing a stem, a case twin,
  // a hidden file of a name like ours that is not ours.
  for (const char* user : {"Quarterly Report 2026.ods", "Quarterly Report 2027.ods", "notes.txt",
                           "NOTES.TXT", ".dos-notes.tmp"})
    d.File(user, user);
  for (const auto& k : cases) d.File(k.name, "old content of a replaced file");
  // A link and a directory with a gone maker's name are not ours to remove.
  const std::string gone_link = Mine_With(3, Hex(Dead_Pid()));
  const std::string gone_dir = Mine_With(3, Hex(Dead_Pid()));
  ASSERT_EQ(symlink("notes.txt", (d / gone_link).c_str()), 0);
  d.Dir(gone_dir);

  std::string msg;
  ASSERT_EQ(Dos_InitFrom(("D=" + d.path()).c_str(), "", d.path(), &msg), 0) << msg;
  std::vector<std::string> listed = Listed("D:\\*.*");
  // The user's five names and the directory; no temporary of ours.
  EXPECT_EQ(listed.size(), 6u) << testing::PrintToString(listed);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_TRUE(Dos_IsTempName(k.name.c_str()));
    EXPECT_EQ(d.Exists(k.name), !k.removed);
  }
  EXPECT_TRUE(d.Exists(gone_link));
  EXPECT_TRUE(d.Exists(gone_dir));
  EXPECT_TRUE(d.Exists(".dos-notes.tmp"));
  EXPECT_TRUE(d.Exists("Quarterly Report 2026.ods"));
}

TEST(DosLeftoverTemp, NamesThatAreNotOursAreNotTakenForOurs) {
  for (const char* name :
       {".dos-notes.tmp", ".dos-0123456789ABCDEF.tmp", ".dos-0123456789abcde.tmp", "dos-0123.tmp",
        ".dos-0123456789abcdef.tmp.bak", ".dos-0123456789abcdef-1-1-1-1-0123456789abcdef.tmp"})
    EXPECT_FALSE(Dos_IsTempName(name)) << name;
  EXPECT_TRUE(Dos_IsTempName(Dos_TempName().c_str()));
}

// A named temporary of this run stays hidden while it is written, and the
// file it becomes is listed as usual.
TEST(DosLeftoverTemp, ALiveTemporaryIsHiddenAndKeptWhileItIsWritten) {
  TempDir d;
  std::string msg;
  ASSERT_EQ(Dos_InitFrom(("D=" + d.path()).c_str(), "", d.path(), &msg), 0) << msg;
  g_dos_temp_named = true;
  Dos_TempFile tmp;
  ASSERT_EQ(tmp.Create("D:\\REPORT.TXT"), 0);
  ASSERT_EQ(tmp.Write("x", 1), 0);
  EXPECT_TRUE(Listed("D:\\*.*").empty());
  ASSERT_EQ(d.Names().size(), 1u);
  EXPECT_TRUE(Dos_IsTempName(d.Names()[0].c_str()));
  ASSERT_EQ(tmp.Commit(), 0);
  g_dos_temp_named = false;
  EXPECT_EQ(Listed("D:\\*.*"), std::vector<std::string>{"REPORT.TXT"});
  EXPECT_EQ(d.Names(), std::vector<std::string>{"report.txt"});
}

}  // namespace
