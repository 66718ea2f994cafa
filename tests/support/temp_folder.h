#pragma once
// A folder of a test's own, made fresh under $TMPDIR (else /tmp) and
// removed with everything in it when the object goes, whatever modes the
// test left on what is inside. Every test that needs scratch space on the
// disk takes it from here, so that a run leaves nothing behind.
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

class Temp_Folder {
 public:
  // prefix: the start of the folder's name, for whoever reads a listing.
  explicit Temp_Folder(const std::string& prefix = "suite-test") {
    std::string tmpl = Base() + "/" + prefix + "-XXXXXX";
    if (mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~Temp_Folder() { Remove(path_); }
  Temp_Folder(const Temp_Folder&) = delete;
  Temp_Folder& operator=(const Temp_Folder&) = delete;

  // Empty when the folder could not be made.
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

  // Where test folders go: $TMPDIR when set, else /tmp.
  static std::string Base() {
    const char* dir = std::getenv("TMPDIR");
    std::string base = dir && *dir ? dir : "/tmp";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base;
  }

  // Removes path and all below it; directories a test made unreadable or
  // unwritable are opened up first. Never follows a link.
  static void Remove(const std::string& path) {
    if (path.empty()) return;
    nftw(
        path.c_str(),
        [](const char* p, const struct stat* st, int type, struct FTW*) {
          if (type == FTW_DNR || (type == FTW_D && (st->st_mode & 0700) != 0700)) chmod(p, 0700);
          return 0;
        },
        16, FTW_PHYS);
    nftw(
        path.c_str(),
        [](const char* p, const struct stat*, int, struct FTW*) {
          remove(p);
          return 0;
        },
        16, FTW_DEPTH | FTW_PHYS);
  }

 private:
  std::string path_;
};
