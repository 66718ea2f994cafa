/*
 * Makes a uniquely named directory under /tmp, lets a test fill and inspect it, and removes the
 * whole tree when the object is destroyed. The constructor fixes the root path, and the other
 * methods put it in front of the relative name they get. Dir and File don't create parent
 * directories, so a test must make these first, from the outside in.
 */
#pragma once
// Temporary host directories used as DOS drives by the tests.
#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/dostestXXXXXX";
    path_ = mkdtemp(tmpl) ? tmpl : "";
  }
  ~TempDir() {
    // Unreadable directories made by a test are opened up again first.
    nftw(
        path_.c_str(),
        [](const char* p, const struct stat*, int type, struct FTW*) {
          if (type == FTW_DNR) chmod(p, 0700);
          return 0;
        },
        16, FTW_PHYS);
    // FTW_DEPTH visits a directory after its contents, which remove needs because it deletes only
    // empty directories. FTW_PHYS makes the walk remove a symbolic link itself and leave its
    // target alone.
    nftw(
        path_.c_str(),
        [](const char* p, const struct stat*, int, struct FTW*) { return remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }
  void Dir(const std::string& rel) const { mkdir((path_ + "/" + rel).c_str(), 0777); }
  void File(const std::string& rel, const std::string& text = "") const {
    FILE* f = std::fopen((path_ + "/" + rel).c_str(), "wb");
    if (f) {
      std::fwrite(text.data(), 1, text.size(), f);
      std::fclose(f);
    }
  }
  bool Exists(const std::string& rel) const {
    // lstat doesn't follow links, so a dangling symbolic link counts as existing.
    struct stat st;
    return lstat((path_ + "/" + rel).c_str(), &st) == 0;
  }
  // Every name in a directory, sorted (hidden temporaries included).
  std::vector<std::string> Names(const std::string& rel = "") const {
    std::vector<std::string> names;
    if (DIR* dir = opendir((path_ + "/" + rel).c_str())) {
      while (struct dirent* e = readdir(dir))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
          names.push_back(e->d_name);
      closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Read(const std::string& rel) const {
    std::string out;
    FILE* f = std::fopen((path_ + "/" + rel).c_str(), "rb");
    if (!f) return "<missing>";
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
  }

 private:
  std::string path_;
};
