#pragma once
// A disk that keeps only what was synced, for tests that cut the power at
// every call the DOS layer makes (Dos_WatchCalls): an entry of a directory
// once that directory was fsynced, the data of a file once that file was.
// What stood there at the start is on the device.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <utility>

namespace power_cut {

using Tree = std::map<std::string, std::string>;  // relative path -> content; "/" for a directory

inline std::string Read_Fd(int fd) {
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
inline std::map<std::string, std::pair<ino_t, bool>> Entries(int fd) {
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
inline void Walk(int fd, const std::string& prefix, Tree* tree) {
  for (const auto& [name, entry] : Entries(fd)) {
    int sub = openat(fd, name.c_str(), O_RDONLY | O_NOFOLLOW | (entry.second ? O_DIRECTORY : 0));
    if (sub < 0) continue;
    if (entry.second) {
      (*tree)[prefix + name] = "/";
      Walk(sub, prefix + name + "/", tree);
    } else {
      (*tree)[prefix + name] = Read_Fd(sub);
    }
    close(sub);
  }
}
inline Tree Walk_Path(const std::string& root) {
  Tree tree;
  int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) Walk(fd, "", &tree);
  if (fd >= 0) close(fd);
  return tree;
}

class Disk {
 public:
  explicit Disk(const std::string& root) {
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
    if (S_ISDIR(st.st_mode))
      dirs_[st.st_ino] = Entries(fd);
    else
      data_[st.st_ino] = Read_Fd(fd);
  }
  // The names as they stand now, each file with only its synced data: what
  // a power cut leaves when the file system wrote its directories back
  // meanwhile (as a journal commit for any fsync may). A name that shows
  // data it does not hold was put in place before its data was durable.
  Tree Names_Now(const std::string& root) const {
    Tree tree;
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) Names(fd, "", &tree);
    if (fd >= 0) close(fd);
    return tree;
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
  void Names(int fd, const std::string& prefix, Tree* tree) const {
    for (const auto& [name, entry] : Entries(fd)) {
      if (!entry.second) {
        auto data = data_.find(entry.first);
        (*tree)[prefix + name] = data == data_.end() ? "" : data->second;
        continue;
      }
      (*tree)[prefix + name] = "/";
      int sub = openat(fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_DIRECTORY);
      if (sub < 0) continue;
      Names(sub, prefix + name + "/", tree);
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

}  // namespace power_cut
