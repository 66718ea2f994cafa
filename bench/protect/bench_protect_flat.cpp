// Protect of one folder holding many files whose long names share a stem
// (file00000.txt ...: every alias of the folder renumbers as they go),
// against rm -rf of the same folder, at 2,000 and 20,000 files. A time per
// file is a run's time less that of protecting an empty folder (the key
// derivation and the container's commit), over its files; the two counts
// should cost the same per file.
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/protect/bench_run.h"

namespace fs = std::filesystem;

namespace {

constexpr char kPassword[] = "Open Sesame";
constexpr int kFileBytes = 1024;
// Bench relies on this order: entry 0 must be the empty folder, whose time is subtracted from the
// others, and entries 1 and 2 are the small and the large count in the ratios.
constexpr int kCounts[] = {0, 2000, 20000};

volatile sig_atomic_t g_interrupted = 0;

void On_Signal(int) {
  g_interrupted = 1;
}

struct Work {
  std::string dir, log, password_file, cofferlok;
  int rounds = 3;
};

double Best(const std::vector<double>& times) {
  double best = 0;
  for (double t : times)
    if (t > 0 && (best == 0 || t < best)) best = t;
  return best;
}

// The master folder of `count` files; written once, never timed.
bool Make_Folder(const std::string& path, int count) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) return false;
  std::string bytes(kFileBytes, 'x');
  for (int i = 0; i < count; ++i) {
    char name[32];
    snprintf(name, sizeof name, "/file%05d.txt", i);
    // Byte k of file i is i + k cut to 8 bits: file 0 starts 0, 1, 2 and file 1 starts 1, 2, 3.
    // Neighbours differ, and contents repeat every 256 files.
    for (int k = 0; k < kFileBytes; ++k) bytes[static_cast<size_t>(k)] = static_cast<char>(i + k);
    FILE* f = fopen((path + name).c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write.
    if (fclose(f) != 0 || !ok) return false;
  }
  Settle();
  return true;
}

// A fresh folder of hard links to the master's files, for a run to delete.
bool Copy_Of(const std::string& master, const std::string& to) {
  std::error_code ec;
  // What an earlier run left must go, since a link cannot be made over an existing name.
  fs::remove_all(to, ec);
  fs::copy(master, to, fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
  Settle();
  return !ec;
}

void Remove(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
  Settle();
}

struct Figures {
  std::vector<double> protect, rm;
};

// One protect and one rm -rf of `count` files.
bool Round(const Work& w, const std::string& master, int count, Figures* f) {
  std::string src = w.dir + "/run", box = w.dir + "/flat.clf";
  if (!Copy_Of(master, src)) return false;
  Timed t =
      Run_Program({w.cofferlok, "protect", "--password-file", w.password_file, src, box}, w.log);
  std::error_code ec;
  // A clean exit is not enough. The time is set against rm -rf, so it counts only if the folder is
  // really gone.
  if (!t.ok || fs::exists(src, ec)) {
    fprintf(stderr, "bench_protect_flat: protect of %d files %s:\n%s", count,
            t.ok ? "left the folder behind" : "failed", Tail(w.log, 8).c_str());
    return false;
  }
  f->protect.push_back(t.seconds);
  Remove(box);
  // The empty folder serves as the baseline for protect alone; a time per file for rm would divide
  // by zero.
  if (count > 0) {
    // protect has consumed the first copy, so rm gets a new one with the same links.
    if (!Copy_Of(master, src)) return false;
    t = Run_Program({"rm", "-rf", src}, w.log);
    if (t.ok) f->rm.push_back(t.seconds);
    Remove(src);
  }
  return true;
}

std::string Program_Dir() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  return fs::path(std::string(buf, static_cast<size_t>(n))).parent_path();
}

int Bench(Work& w) {
  FILE* pw = fopen(w.password_file.c_str(), "w");
  if (!pw) return 1;
  fprintf(pw, "%s\n", kPassword);
  fclose(pw);
  const size_t n = sizeof kCounts / sizeof kCounts[0];
  std::vector<std::string> masters;
  for (int count : kCounts) {
    masters.push_back(w.dir + "/master-" + std::to_string(count));
    if (!Make_Folder(masters.back(), count)) {
      fprintf(stderr, "bench_protect_flat: cannot write %s\n", masters.back().c_str());
      return 1;
    }
  }
  // One entry per count, under the same index as in masters and kCounts.
  std::vector<Figures> figures(n);
  // The counts take turns within a round, so that a busy spell does not fall on one size alone.
  // The inner test lets an interrupt stop the work between two counts.
  for (int round = 0; round < w.rounds && !g_interrupted; ++round)
    for (size_t i = 0; i < n && !g_interrupted; ++i)
      if (!Round(w, masters[i], kCounts[i], &figures[i])) return 1;
  if (g_interrupted) return 130;

  double empty = Best(figures[0].protect);
  auto per_file = [&](size_t i) {
    // With 0.5 s for the empty folder and 2.5 s for 20,000 files, this gives 2.0 / 20000, or 100
    // us per file. If noise puts a run at or below the baseline the result is 0, and the ratios
    // that need it are left out.
    double t = Best(figures[i].protect) - empty;
    return t > 0 ? t / kCounts[i] : 0;
  };
  printf("bench: protect-flat-rounds %d (best of each, in %s)\n", w.rounds, w.dir.c_str());
  printf("bench: protect-flat-empty %.0f ms (key derivation and commit)\n", empty * 1000);
  for (size_t i = 1; i < n; ++i) {
    int k = kCounts[i] / 1000;
    printf("bench: protect-flat-%dk %.2f s (%.0f us per file)\n", k, Best(figures[i].protect),
           per_file(i) * 1e6);
    // rm has no fixed start-up part taken off, so its whole time is spread over the files.
    printf("bench: rm-flat-%dk %.2f s (%.0f us per file)\n", k, Best(figures[i].rm),
           Best(figures[i].rm) / kCounts[i] * 1e6);
  }
  double small = per_file(1), large = per_file(2);
  // Ideally 1: a cost per file that grows with the folder shows as more. 100 us at 2,000 files and
  // 130 us at 20,000 give 1.30, the edge of the goal.
  if (small > 0 && large > 0)
    printf("ratio: protect-flat-20k-vs-2k-per-file %.2f (goal <= 1.3)\n", large / small);
  double rm_small = Best(figures[1].rm) / kCounts[1], rm_large = Best(figures[2].rm) / kCounts[2];
  if (rm_small > 0 && rm_large > 0)
    printf("bench: rm-flat-20k-vs-2k-per-file %.2f (the file system alone)\n", rm_large / rm_small);
  if (large > 0 && rm_large > 0)
    printf("bench: protect-flat-20k-vs-rm-per-file %.2f\n", large / rm_large);
  return 0;
}

}  // namespace

int main() {
  Work w;
  if (const char* r = getenv("BENCH_PROTECT_ROUNDS")) w.rounds = std::max(1, atoi(r));
  std::string base = getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp";
  // Too little space ends with status 0, so a small disk counts as a skip and not as a failure. A
  // folder that cannot be examined gives -1 and lands here too.
  if (Free_Bytes(base) < (int64_t{1} << 30)) {
    printf("bench: protect-flat skipped (less than 1 GiB free in %s)\n", base.c_str());
    return 0;
  }
  std::string pattern = base + "/cfXXXXXX";
  if (!mkdtemp(pattern.data())) {
    fprintf(stderr, "bench_protect_flat: cannot make a folder in %s\n", base.c_str());
    return 1;
  }
  w.dir = pattern;
  w.log = w.dir + "/bench.log";
  w.password_file = w.dir + "/password";
  w.cofferlok = Program_Dir() + "/../cofferlok";
  signal(SIGINT, On_Signal);
  signal(SIGTERM, On_Signal);
  // Bench returns from several places; cleaning up here covers them all.
  int rc = Bench(w);
  std::error_code ec;
  fs::remove_all(w.dir, ec);
  return rc;
}
