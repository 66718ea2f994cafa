/*
 * Prepares and tears down the working folder of a benchmark, runs cofferlok with its output
 * logged, and turns lists of round times into printed figures. Bench_Setup has to come first: it
 * fills the paths in Bench_Work that the program runs and Bench_Cleanup read, and it installs the
 * signal handlers. The handler just raises a flag, so a caller polls Bench_Interrupted between
 * steps and still has to call Bench_Cleanup itself.
 */
#include "bench/protect/bench_common.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

volatile sig_atomic_t g_interrupted = 0;

void On_Signal(int) {
  g_interrupted = 1;
}

std::string Program_Dir() {
  char buf[PATH_MAX];
  // readlink writes no terminating zero, so the string below is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  return fs::path(std::string(buf, static_cast<size_t>(n))).parent_path();
}

}  // namespace

bool Bench_Setup(Bench_Work* w, int64_t need, bool* failed) {
  *failed = false;
  std::string base = getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp";
  // Free_Bytes gives -1 for a folder it cannot examine. That is below any need of zero or more, so
  // this case too is a skip, with *failed left false.
  if (Free_Bytes(base) < need) {
    printf("bench: %s skipped (less than %lld GiB free in %s)\n", w->name.c_str(),
           static_cast<long long>(need >> 30), base.c_str());
    return false;
  }
  // A name that is its own DOS name: an alias (COFFER~1) is a place in the
  // folder's order of such names, and other programs add and remove names in
  // $TMPDIR all the time, so an alias can come to name a neighbour mid-run.
  std::string pattern = base + "/cbXXXXXX";
  // mkdtemp replaces the six X's in place; from here on pattern is the folder's real name.
  if (!mkdtemp(pattern.data())) {
    fprintf(stderr, "bench_%s: cannot make a folder in %s\n", w->name.c_str(), base.c_str());
    *failed = true;
    return false;
  }
  w->dir = pattern;
  w->log = w->dir + "/bench.log";
  w->password_file = w->dir + "/password";
  w->cofferlok = Program_Dir() + "/../cofferlok";
  if (!In_Path("7zz", &w->sevenzip)) In_Path("7z", &w->sevenzip);
  signal(SIGINT, On_Signal);
  signal(SIGTERM, On_Signal);
  FILE* pw = fopen(w->password_file.c_str(), "w");
  // The text sits in a buffer until fclose, so a full disk may show up only there; its result
  // counts as well.
  if (!pw || fprintf(pw, "%s\n", kBenchPassword) < 0 || fclose(pw) != 0) {
    fprintf(stderr, "bench_%s: cannot write the password file\n", w->name.c_str());
    Bench_Cleanup(*w);
    *failed = true;
    return false;
  }
  return true;
}

void Bench_Cleanup(const Bench_Work& w) {
  std::error_code ec;
  if (!w.dir.empty()) fs::remove_all(w.dir, ec);
}

bool Bench_Interrupted() {
  return g_interrupted != 0;
}

bool Has_Command_Line(const Bench_Work& w) {
  std::string log = w.dir + "/help.log";
  Timed t = Run_Program({w.cofferlok, "--help"}, log);
  return t.ok && Tail(log, 200).find("protect") != std::string::npos;
}

Timed Cofferlok(const Bench_Work& w, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {w.cofferlok};
  argv.insert(argv.end(), args.begin(), args.end());
  Timed t = Run_Program(argv, w.log);
  if (!t.ok)
    fprintf(stderr, "bench_%s: cofferlok %s failed:\n%s", w.name.c_str(),
            args.empty() ? "" : args[0].c_str(), Tail(w.log, 8).c_str());
  return t;
}

Spread Spread_Of(const std::vector<double>& values) {
  Spread s;
  if (values.empty()) return s;
  std::vector<double> v = values;
  std::sort(v.begin(), v.end());
  s.count = v.size();
  s.low = v.front();
  s.high = v.back();
  size_t mid = v.size() / 2;
  // An even count takes the mean of the middle two: for 1, 2, 4, 9 mid is 2 and the median (2 + 4)
  // / 2 = 3.
  s.median = v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
  return s;
}

std::string Seconds_Text(const std::vector<double>& values) {
  Spread s = Spread_Of(values);
  char text[128];
  snprintf(text, sizeof text, "%.2f s (%.2f-%.2f, %zu round%s)", s.median, s.low, s.high, s.count,
           s.count == 1 ? "" : "s");
  return text;
}

void Print_Ratio(const std::string& name, const std::vector<double>& ours,
                 const std::vector<double>& theirs, double at_most) {
  Spread a = Spread_Of(ours), b = Spread_Of(theirs);
  if (a.median <= 0 || b.median <= 0) return;
  std::vector<double> each;
  // Rounds are paired by index and a surplus on either side is ignored. Ours {2, 3} against theirs
  // {4, 3} gives rounds of 0.50 and 1.00, while the printed ratio is that of the medians, 2.5 /
  // 3.5 = 0.71.
  for (size_t i = 0; i < ours.size() && i < theirs.size(); ++i)
    if (theirs[i] > 0) each.push_back(ours[i] / theirs[i]);
  Spread r = Spread_Of(each);
  double ratio = a.median / b.median;
  printf("ratio: %s %.2f (goal <= %.1f, %s; rounds %.2f-%.2f)\n", name.c_str(), ratio, at_most,
         ratio <= at_most ? "met" : "missed", r.low, r.high);
}

bool Link_Copy(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::remove_all(to, ec);
  fs::create_directories(fs::path(to).parent_path(), ec);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
  Settle();
  return !ec;
}

void Remove(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
  Settle();
}
