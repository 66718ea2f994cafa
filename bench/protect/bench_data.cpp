/*
 * Builds trees of files whose names, sizes and bytes follow from fixed seeds, and compares a
 * restored tree with its master. Each maker walks its folders in order, creates a folder before
 * the files in it, counts what it made in a Data_Set, and ends with one Settle so that the writes
 * do not run on into a later measurement. The first failure ends a maker with false and leaves
 * what was written so far. The walks use the error_code forms of the filesystem calls for
 * iteration, so an unreadable folder ends the loop.
 */
#include "bench/protect/bench_data.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>

#include "bench/protect/bench_run.h"

namespace fs = std::filesystem;

namespace {

// xorshift64*: the sizes of every set come from one fixed sequence.
struct Sequence {
  // Must never start at zero: shifts and xors of zero give zero again, and the sequence would
  // stand still.
  uint64_t x;
  uint64_t Next() {
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    // Dropping 11 of the 64 bits leaves 53, as many as a double holds exactly. Unit can therefore
    // divide by 2^53 and get a value from 0 up to, but not including, 1.
    return (x * 0x2545F4914F6CDD1Dull) >> 11;
  }
  double Unit() { return static_cast<double>(Next()) / static_cast<double>(1ull << 53); }
};

bool Make_Dir(const std::string& path, Data_Set* made) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) return false;
  ++made->dirs;
  return true;
}

bool Add_File(const std::string& path, int64_t size, uint64_t seed, Data_Set* made) {
  if (!Write_Random_File(path, size, seed, false)) return false;
  ++made->files;
  made->bytes += size;
  return true;
}

bool Same_File(const std::string& a, const std::string& b) {
  int fa = open(a.c_str(), O_RDONLY), fb = open(b.c_str(), O_RDONLY);
  bool same = fa >= 0 && fb >= 0;
  const size_t piece = 1u << 20;
  std::unique_ptr<char[]> ba(new char[piece]), bb(new char[piece]);
  while (same) {
    ssize_t na = read(fa, ba.get(), piece), nb = read(fb, bb.get(), piece);
    if (na != nb || na < 0) same = false;
    // Both files at their end gives 0 and 0, which leaves same true. If only one has ended, the
    // line above has already cleared it.
    if (na <= 0) break;
    if (std::memcmp(ba.get(), bb.get(), static_cast<size_t>(na)) != 0) same = false;
  }
  if (fa >= 0) close(fa);
  if (fb >= 0) close(fb);
  return same;
}

// The path below root, by its spelling alone (fs::relative resolves both).
std::string Relative(const fs::path& path, const std::string& root) {
  // The + 1 skips the separator, so root must come without a trailing slash: "/t/a/b" below "/t"
  // gives "a/b".
  return path.string().substr(root.size() + 1);
}

}  // namespace

bool Make_Tree(const std::string& root, Data_Set* made) {
  constexpr int kDirs = 2000, kTopDirs = 50, kFilesPerDir = kTreeFiles / kDirs;
  Sequence s{0x2545F4914F6CDD1Dull};
  *made = {};
  int file = 0;
  for (int d = 0; d < kDirs; ++d) {
    char dir[64];
    int top = d % kTopDirs;
    // The first 50 numbers make the top folders, so each parent exists before its children and
    // each Make_Dir call adds one folder to the count. Number 51 becomes /d01/s0051.
    if (d < kTopDirs)
      snprintf(dir, sizeof dir, "/d%02d", top);
    else
      snprintf(dir, sizeof dir, "/d%02d/s%04d", top, d);
    if (!Make_Dir(root + dir, made)) return false;
    for (int f = 0; f < kFilesPerDir; ++f, ++file) {
      // The exponent pushes sizes down: 0 gives 1024 bytes, 0.5 gives about 23,000 where a
      // straight line would give about 51,700, and values near 1 stay just under 100 KiB. The
      // draws follow file order, so changing the loops changes every later size.
      int64_t size = 1024 + static_cast<int64_t>(99.0 * 1024 * std::pow(s.Unit(), 2.2));
      char name[32];
      snprintf(name, sizeof name, "/f%05d.bin", file);
      if (!Add_File(root + dir + name, size, static_cast<uint64_t>(file) + 1, made)) return false;
    }
  }
  Settle();
  return true;
}

bool Make_Small_Files(const std::string& root, Data_Set* made) {
  constexpr int kDirs = 100, kFilesPerDir = kSmallFiles / kDirs;
  Sequence s{0x9E3779B97F4A7C15ull};
  *made = {};
  int file = 0;
  for (int d = 0; d < kDirs; ++d) {
    char dir[32];
    snprintf(dir, sizeof dir, "/p%03d", d);
    if (!Make_Dir(root + dir, made)) return false;
    for (int f = 0; f < kFilesPerDir; ++f, ++file) {
      // The remainder runs from 0 to 3072, so sizes run from 1024 to 4096 with both ends included.
      int64_t size = 1024 + static_cast<int64_t>(s.Next() % (3 * 1024 + 1));
      char name[32];
      snprintf(name, sizeof name, "/f%06d.txt", file);
      if (!Add_File(root + dir + name, size, static_cast<uint64_t>(file) + 0x10000, made))
        return false;
    }
  }
  Settle();
  return true;
}

bool Make_Empty_Files(const std::string& root, Data_Set* made) {
  constexpr int kDirs = 1000, kFilesPerDir = kEmptyFiles / kDirs;
  *made = {};
  int file = 0;
  for (int d = 0; d < kDirs; ++d) {
    char dir[32];
    snprintf(dir, sizeof dir, "/e%03d", d);
    if (!Make_Dir(root + dir, made)) return false;
    for (int f = 0; f < kFilesPerDir; ++f, ++file) {
      char name[32];
      snprintf(name, sizeof name, "/f%07d", file);
      // O_EXCL refuses a name that exists, so root must not hold an earlier set.
      int fd = open((root + dir + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (fd < 0 || close(fd) != 0) return false;
      ++made->files;
    }
  }
  Settle();
  return true;
}

bool Same_Tree(const std::string& master, const std::string& copy, std::string* why) {
  std::error_code ec;
  // The first walk compares contents and collects the names; the second then needs only a lookup
  // to find entries that the copy has and the master lacks.
  std::set<std::string> expected;
  for (auto it = fs::recursive_directory_iterator(master, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::string rel = Relative(it->path(), master);
    expected.insert(rel);
    fs::path other = fs::path(copy) / rel;
    std::error_code e2;
    if (it->is_directory(e2)) {
      if (!fs::is_directory(other, e2)) {
        *why = "missing directory " + rel;
        return false;
      }
    } else if (!fs::is_regular_file(other, e2) || !Same_File(it->path(), other)) {
      *why = "missing or different file " + rel;
      return false;
    }
  }
  // A walk that fails turns into the end iterator, which looks like a finished one. Without this
  // test a half-read master could pass as equal.
  if (ec) {
    *why = "cannot read " + master;
    return false;
  }
  for (auto it = fs::recursive_directory_iterator(copy, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::string rel = Relative(it->path(), copy);
    if (!expected.count(rel)) {
      *why = "unexpected entry " + rel;
      return false;
    }
  }
  if (ec) *why = "cannot read " + copy;
  return !ec;
}

int64_t Count_Files(const std::string& root) {
  std::error_code ec;
  int64_t n = 0;
  // A walk that fails midway returns the files counted so far.
  for (auto it = fs::recursive_directory_iterator(root, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code e2;
    if (it->is_regular_file(e2)) ++n;
  }
  return n;
}

void Warm_Tree(const std::string& root) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code e2;
    if (it->is_regular_file(e2)) Warm(it->path());
  }
}
