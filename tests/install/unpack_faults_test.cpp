// Unpacking and the AUTOEXEC.BAT edit after it, cut off at every call the
// DOS layer makes: by a crash or a hang-up (the disk as the process left
// it), by a power cut (only what was fsynced), or by a full disk or an I/O
// error. No real name ever holds part of a file, and AUTOEXEC.BAT changes
// only once every unpacked file is on the device.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "install/autoexec.h"
#include "install/unpack.h"
#include "lzh_fixture.h"
#include "platform/dos/dos_dirs.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_faults.h"
#include "platform/dos/dos_temp_file.h"
#include "temp_drive.h"

namespace {

using Tree = std::map<std::string, std::string>;  // relative path -> content; "/" for a directory

std::string ReadFd(int fd) {
  std::string out;
  char buf[65536];
  off_t at = 0;
  ssize_t n;
  while ((n = pread(fd, buf, sizeof buf, at)) > 0) {
    out.append(buf, static_cast<size_t>(n));
    at += n;
  }
  return out;
}

// The entries of the directory open as `fd`: name -> (inode, is a directory).
std::map<std::string, std::pair<ino_t, bool>> Entries(int fd) {
  std::map<std::string, std::pair<ino_t, bool>> out;
  int copy = openat(fd, ".", O_RDONLY | O_DIRECTORY);
  DIR* dir = copy < 0 ? nullptr : fdopendir(copy);
  if (!dir) return out;
  while (struct dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    struct stat st;
    if (name == "." || name == ".." || fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
      continue;
    out[name] = {st.st_ino, S_ISDIR(st.st_mode)};
  }
  closedir(dir);
  return out;
}

// The tree below `fd` as it stands (what a crash leaves).
void Walk(int fd, const std::string& prefix, Tree* tree) {
  for (const auto& [name, entry] : Entries(fd)) {
    int sub = openat(fd, name.c_str(), O_RDONLY | O_NOFOLLOW | (entry.second ? O_DIRECTORY : 0));
    if (sub < 0) continue;
    if (entry.second) {
      (*tree)[prefix + name] = "/";
      Walk(sub, prefix + name + "/", tree);
    } else {
      (*tree)[prefix + name] = ReadFd(sub);
    }
    close(sub);
  }
}

// A disk that keeps only what was synced: an entry of a directory once
// that directory was fsynced, the data of a file once that file was. What
// was there at the start is on the device.
class Power_Cut_Disk {
 public:
  explicit Power_Cut_Disk(const std::string& root) {
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
    struct stat st;
    fstat(fd, &st);
    root_ = st.st_ino;
    Take(fd);
    close(fd);
  }
  // An fsync of `fd`.
  void Synced(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
      dirs_[st.st_ino] = Entries(fd);
    } else {
      data_[st.st_ino] = ReadFd(fd);
    }
  }
  // What a power cut now leaves.
  Tree After_Cut() const {
    Tree tree;
    Build(root_, "", &tree);
    return tree;
  }

 private:
  void Take(int fd) {
    Synced(fd);
    for (const auto& [name, entry] : Entries(fd)) {
      int sub = openat(fd, name.c_str(), O_RDONLY | O_NOFOLLOW | (entry.second ? O_DIRECTORY : 0));
      if (sub < 0) continue;
      entry.second ? Take(sub) : Synced(sub);
      close(sub);
    }
  }
  void Build(ino_t dir, const std::string& prefix, Tree* tree) const {
    auto it = dirs_.find(dir);
    if (it == dirs_.end()) return;  // never synced: its entries are lost
    for (const auto& [name, entry] : it->second) {
      if (entry.second) {
        (*tree)[prefix + name] = "/";
        Build(entry.first, prefix + name + "/", tree);
      } else {
        auto data = data_.find(entry.first);
        // Data never synced: the file is there, empty (delayed allocation).
        (*tree)[prefix + name] = data == data_.end() ? "" : data->second;
      }
    }
  }
  ino_t root_ = 0;
  std::map<ino_t, std::map<std::string, std::pair<ino_t, bool>>> dirs_;
  std::map<ino_t, std::string> data_;
};

class Unpack_Faults : public ::testing::Test {
 protected:
  void SetUp() override {
    a.File("LHARC.EXE", "MZ placeholder");
    std::vector<Lzh_Member_Text> files = KorvaFiles();
    // Large enough to be written in several blocks.
    std::string big;
    for (int i = 0; big.size() < 300000; ++i)
      big += "line " + std::to_string(i * 7919 % 10007) + "\r\n";
    files.push_back({"BIG.DAT", big});
    archive_ = LzhOf(2, files);
    a.File("KORVA.LZH", archive_);
    for (const Lzh_Member_Text& m : files) {
      std::string name = "korva/" + std::string(m.name);
      for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      members_[name] = m.text;
    }
    Fresh();
  }
  void TearDown() override {
    Dos_ClearFaults();
    g_dos_temp_named = false;
  }
  void Fresh() {
    std::filesystem::remove_all(c / "korva");
    for (const std::string& name : c.Names()) std::remove((c / name).c_str());
    c.File("AUTOEXEC.BAT", kOld);
    std::string msg;
    std::string drives = "A=" + a.path() + ";C=" + c.path();
    ASSERT_EQ(Dos_InitFrom(drives.c_str(), "", a.path(), &msg), 0) << msg;
    Disk2_Pending = false;
  }
  // The installation as the flow does it, unpacking then the edit.
  int Install() {
    int result = Inst_Unpack("A:", "C:\\KORVA");
    if (result == 0 || result == 1) Inst_Edit_Autoexec("C:\\KORVA");
    return result;
  }
  // Every real name below korva holds a whole member; once AUTOEXEC.BAT is
  // new, every member is there. false with the reason in *why otherwise.
  bool Sound(const Tree& tree, std::string* why) const {
    auto autoexec = tree.find("AUTOEXEC.BAT");
    if (autoexec == tree.end() || (autoexec->second != kOld && autoexec->second != kNew)) {
      *why = "AUTOEXEC.BAT is neither old nor new";
      return false;
    }
    for (const auto& [path, content] : tree) {
      if (path.rfind("korva/", 0) != 0 || content == "/") continue;
      std::string leaf = path.substr(path.rfind('/') + 1);
      if (leaf.rfind(".dos-", 0) == 0) continue;  // a hidden temporary
      auto member = members_.find(path);
      if (member == members_.end() || member->second != content) {
        *why = path + " holds " + std::to_string(content.size()) + " bytes that are no member";
        return false;
      }
    }
    if (autoexec->second == kNew) {
      for (const auto& [path, content] : members_) {
        auto there = tree.find(path);
        if (there == tree.end() || there->second != content) {
          *why = "AUTOEXEC.BAT is edited but " + path + " is not whole";
          return false;
        }
      }
    }
    return true;
  }

  static constexpr const char* kOld = "PATH C:\\DOS\r\n";
  static constexpr const char* kNew = "PATH C:\\DOS;C:\\KORVA\r\nset quillan=c:\\korva\r\n";
  TempDir a, c;
  std::string archive_;
  std::map<std::string, std::string> members_;
};

TEST_F(Unpack_Faults, ACrashOrAPowerCutAtAnyCallLeavesNoPartOfAFile) {
  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "named temporaries" : "temporaries without a name");
    g_dos_temp_named = named;
    Fresh();
    Power_Cut_Disk disk(c.path());
    long calls = 0, cuts_after_edit = 0;
    std::string first_fault;
    auto look = [&](const char* when) {
      std::string why;
      Tree now;
      int root = open(c.path().c_str(), O_RDONLY | O_DIRECTORY);
      Walk(root, "", &now);
      close(root);
      if (first_fault.empty() && !Sound(now, &why))
        first_fault = std::string("crash ") + when + " call " + std::to_string(calls) + ": " + why;
      Tree cut = disk.After_Cut();
      if (first_fault.empty() && !Sound(cut, &why))
        first_fault =
            std::string("power cut ") + when + " call " + std::to_string(calls) + ": " + why;
      if (cut["AUTOEXEC.BAT"] == kNew) ++cuts_after_edit;
    };
    Dos_WatchCalls([&](Dos_Call kind, int fd) {
      ++calls;
      look("before");
      if (kind == Dos_Call::kFsync && fd >= 0) disk.Synced(fd);
    });
    EXPECT_EQ(Install(), 0);
    Dos_ClearFaults();
    look("after the last");
    EXPECT_EQ(first_fault, "");
    EXPECT_GT(calls, 20);
    EXPECT_GT(cuts_after_edit, 0);
    EXPECT_EQ(c.Read("AUTOEXEC.BAT"), kNew);
  }
}

TEST_F(Unpack_Faults, EveryFailingCallLeavesWholeFilesOnly) {
  g_dos_temp_named = true;  // a temporary left behind would show
  Dos_CountCalls();
  ASSERT_EQ(Inst_Unpack("A:", "C:\\KORVA"), 0);
  long counts[kDosCallKinds];
  for (int k = 0; k < kDosCallKinds; ++k) counts[k] = Dos_Calls(static_cast<Dos_Call>(k));
  Dos_ClearFaults();
  int failures = 0;
  for (int k = 0; k < kDosCallKinds; ++k) {
    for (long nth = 1; nth <= counts[k]; ++nth) {
      for (int err : {ENOSPC, EIO}) {
        SCOPED_TRACE("kind " + std::to_string(k) + " call " + std::to_string(nth) + " errno " +
                     std::to_string(err));
        Fresh();
        Dos_InjectFault(static_cast<Dos_Call>(k), nth, err);
        int result = Inst_Unpack("A:", "C:\\KORVA");
        bool fired = Dos_FaultFired();
        Dos_ClearFaults();
        EXPECT_TRUE(fired || result == 0);
        Tree tree;
        int root = open(c.path().c_str(), O_RDONLY | O_DIRECTORY);
        Walk(root, "", &tree);
        close(root);
        std::string why;
        EXPECT_TRUE(Sound(tree, &why)) << why;
        for (const auto& [path, content] : tree) {
          EXPECT_EQ(path.find("/.dos-"), std::string::npos) << "a temporary was left: " << path;
        }
        if (result == 0) {
          for (const auto& [path, content] : members_) EXPECT_EQ(tree[path], content) << path;
        } else {
          ++failures;
          EXPECT_TRUE(result == 1 || result == 2 || result < 0) << result;
          // A failure with nothing unpacked leaves no directory behind.
          bool any_file = false;
          for (const auto& [path, content] : tree)
            any_file = any_file || (path.rfind("korva/", 0) == 0 && content != "/");
          if (!any_file && result != 1) {
            EXPECT_EQ(tree.count("korva"), 0u);
          }
        }
      }
    }
  }
  EXPECT_GT(failures, 0);
}

}  // namespace
