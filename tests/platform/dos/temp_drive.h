/*
 * Gives a test a host directory, held by a Temp_Folder member, with small helpers that build and
 * inspect what lies below it. Names are relative and are joined to the path with a slash. Dir and
 * File report no failure, so a test notices one only through Exists, Names or Read.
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

#include "tests/support/temp_folder.h"

class TempDir {
 public:
  TempDir() = default;
  const std::string& path() const { return folder_.path(); }
  std::string operator/(const std::string& rel) const { return path() + "/" + rel; }
  void Dir(const std::string& rel) const { mkdir((path() + "/" + rel).c_str(), 0777); }
  void File(const std::string& rel, const std::string& text = "") const {
    FILE* f = std::fopen((path() + "/" + rel).c_str(), "wb");
    if (f) {
      std::fwrite(text.data(), 1, text.size(), f);
      std::fclose(f);
    }
  }
  bool Exists(const std::string& rel) const {
    struct stat st;
    // lstat looks at the name itself, so a symbolic link exists here even when its target does
    // not.
    return lstat((path() + "/" + rel).c_str(), &st) == 0;
  }
  // Every name in a directory, sorted (hidden temporaries included).
  std::vector<std::string> Names(const std::string& rel = "") const {
    std::vector<std::string> names;
    if (DIR* dir = opendir((path() + "/" + rel).c_str())) {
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
    FILE* f = std::fopen((path() + "/" + rel).c_str(), "rb");
    // Sets an absent file apart from an empty one, which reads as "".
    if (!f) return "<missing>";
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
  }

 private:
  Temp_Folder folder_{"dostest"};
};
