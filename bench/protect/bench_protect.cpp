// Protect and unprotect through the command line against the tools a user
// would otherwise pick (tar | age, 7z), side by side in one run on the same
// data in a temporary folder, and protect against what the disk allows.
// Every figure is the best of a few rounds that take turns, since the disk
// is shared with whatever else the machine does.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/protect/bench_data.h"
#include "bench/protect/bench_run.h"
#include "container/container.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t kGiB = int64_t{1} << 30;
constexpr double kMB = 1e6;
constexpr char kPassword[] = "Open Sesame";

volatile sig_atomic_t g_interrupted = 0;

struct Work {
  std::string dir, log, password_file, cofferlok, sevenzip;
  int rounds = 3;
  bool link_sources = true;  // hard links instead of copies as the sources to be deleted
};

// The shortest time above zero. Zero stands for no measurement: {0, 2.5, 2.1} gives 2.1, and an
// empty list gives 0, which the printing code takes as nothing to report.
double Best(const std::vector<double>& times) {
  double best = 0;
  for (double t : times)
    if (t > 0 && (best == 0 || t < best)) best = t;
  return best;
}

void Skip(const char* what, const std::string& why) {
  printf("bench: %s skipped (%s)\n", what, why.c_str());
}

// Both arguments are seconds, so a value below 1 means ours was faster. Nothing is printed when
// either side has no time.
void Ratio(const char* name, double ours, double theirs, const char* goal) {
  if (ours > 0 && theirs > 0) printf("ratio: %s %.2f (goal %s)\n", name, ours / theirs, goal);
}

// A fresh name for `from` that the program under test may delete: a hard
// link when allowed, else a real copy (never timed).
bool Source_Copy(const Work& w, const std::string& from, const std::string& to) {
  std::error_code ec;
  // A hard link cannot replace an existing file, so anything left under the name has to go first.
  fs::remove_all(to, ec);
  auto options = fs::copy_options::recursive;
  if (w.link_sources) options |= fs::copy_options::create_hard_links;
  fs::copy(from, to, options, ec);
  // A real copy leaves up to a gigabyte of unwritten pages, and flushing them during the timed run
  // would be charged to it.
  if (!w.link_sources) Settle();
  return !ec;
}

void Remove(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
  Settle();
}

// Whether build/cofferlok runs one operation from its arguments.
bool Has_Command_Line(const Work& w) {
  std::string log = w.dir + "/help.log";
  Timed t = Run_Program({w.cofferlok, "--help"}, log);
  std::string text = Tail(log, 200);
  return t.ok && text.find("protect") != std::string::npos;
}

Timed Cofferlok(const Work& w, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {w.cofferlok};
  argv.insert(argv.end(), args.begin(), args.end());
  Timed t = Run_Program(argv, w.log);
  if (!t.ok)
    fprintf(stderr, "bench_protect: %s %s failed:\n%s", w.cofferlok.c_str(),
            args.empty() ? "" : args[0].c_str(), Tail(w.log, 8).c_str());
  return t;
}

// Archives name, looked up inside dir, and encrypts the stream into out. `then` is raw shell text
// appended to the command, so a caller quotes what it puts there, as Tree_Round does with " && rm
// -rf " and its path. A pipeline's status is that of its last command, so ok reports on age and on
// whatever `then` adds.
Timed Age_Of(const Work& w, const std::string& dir, const std::string& name, const std::string& out,
             const std::string& then = "") {
  std::string script =
      "tar -cf - -C " + Quote(dir) + " " + Quote(name) + " | age -p -o " + Quote(out) + then;
  // age reads a passphrase from a terminal, not from standard input, and asks for a new one twice,
  // hence the pseudo-terminal and the 2.
  return Run_On_Terminal(script, "passphrase", kPassword, 2, w.log);
}

// Seconds per round. A failed run normally adds no entry, so the lists can differ in length and an
// index does not identify a round.
struct Figures {
  std::vector<double> write, read, protect, age, unprotect, sevenz, tree, tree_age;
};

void Disk_Round(const Work& w, const std::string& master, Figures* f) {
  std::string out = w.dir + "/dd.out";
  // conv=fsync makes dd flush the file before it exits; without it the time would mostly be that
  // of filling the page cache.
  Timed t = Run_Program({"dd", "if=" + master, "of=" + out, "bs=1M", "conv=fsync"}, w.log);
  if (t.ok) f->write.push_back(t.seconds);
  // The faster of dd and a read with the sequential hint: the limit is
  // what the device gives, not what one tool makes of it.
  Drop_Cached(out);
  t = Run_Program({"dd", "if=" + out, "of=/dev/null", "bs=8M"}, w.log);
  if (t.ok) f->read.push_back(t.seconds);
  // Pushed without a check because a failed read reports 0, which Best passes over.
  f->read.push_back(Cold_Read_Seconds(out));
  Remove(out);
}

// Times one protect and one tar | age of the big file. The Work is not const because a failed
// first try can switch link_sources off, and that choice then holds for the later rounds and for
// the tree runs.
void Protect_Round(Work& w, const std::string& master, bool ours, bool theirs, Figures* f) {
  std::string src = w.dir + "/src", name = "big.bin";
  if (ours) {
    fs::create_directories(src);
    Source_Copy(w, master, src + "/" + name);
    // Both contenders start with their input in the page cache, so the time covers reading memory,
    // encrypting and writing, not the disk's read speed.
    Warm(src + "/" + name);
    Timed t = Cofferlok(
        w, {"protect", "--password-file", w.password_file, src + "/" + name, w.dir + "/big.clf"});
    if (!t.ok && w.link_sources) {
      // Perhaps a source with a second name is kept; real copies then.
      w.link_sources = false;
      // The failed try may have left a container under this name, and the second try should start
      // as the first did.
      Remove(w.dir + "/big.clf");
      Source_Copy(w, master, src + "/" + name);
      t = Cofferlok(
          w, {"protect", "--password-file", w.password_file, src + "/" + name, w.dir + "/big.clf"});
    }
    if (t.ok) f->protect.push_back(t.seconds);
    Remove(w.dir + "/big.clf");
    Remove(src);
  }
  if (theirs) {
    // tar leaves its input alone, so this side can read the master itself and needs no copy.
    Warm(master);
    Timed t =
        Age_Of(w, fs::path(master).parent_path(), fs::path(master).filename(), w.dir + "/big.age");
    if (t.ok) f->age.push_back(t.seconds);
    Remove(w.dir + "/big.age");
  }
}

// Times a restore of the kept container and an extraction of the 7z archive. An empty clf or
// archive means that it could not be made, and that half is passed over.
void Unprotect_Round(const Work& w, const std::string& master, const std::string& clf,
                     const std::string& archive, bool first, Figures* f) {
  if (!clf.empty()) {
    std::string run = w.dir + "/run.clf", target = w.dir + "/restored";
    // The run works on a second name for the same data, so whatever it does to that name, clf
    // remains for the next round.
    fs::create_hard_link(clf, run);
    fs::create_directories(target);
    // The page cache belongs to the file and not to its name, so dropping clf makes run cold too.
    Drop_Cached(clf);
    Timed t = Cofferlok(w, {"unprotect", "--password-file", w.password_file, run, target});
    std::string restored = target + "/" + fs::path(master).filename().string();
    // The comparison reads two files of 1 GiB, so one round does it. It comes after the clock has
    // stopped, and a mismatch clears ok to keep the time out of the figures.
    if (t.ok && first && !Same_Bytes(master, restored)) {
      fprintf(stderr, "bench_protect: the restored file differs from the original\n");
      t.ok = false;
    }
    if (t.ok) f->unprotect.push_back(t.seconds);
    Remove(run);
    Remove(target);
  }
  if (!archive.empty()) {
    std::string target = w.dir + "/restored-7z";
    Drop_Cached(archive);
    Timed t = Run_Program(
        {w.sevenzip, "x", std::string("-p") + kPassword, "-o" + target, "-y", archive}, w.log);
    if (t.ok) f->sevenz.push_back(t.seconds);
    Remove(target);
  }
}

void Tree_Round(Work& w, const std::string& tree, bool ours, bool theirs, Figures* f) {
  std::string copy = w.dir + "/tree-run";
  if (ours) {
    Source_Copy(w, tree, copy);
    Timed t =
        Cofferlok(w, {"protect", "--password-file", w.password_file, copy, w.dir + "/tree.clf"});
    if (t.ok) f->tree.push_back(t.seconds);
    Remove(w.dir + "/tree.clf");
    Remove(copy);
  }
  if (theirs) {
    Source_Copy(w, tree, copy);
    // The rm is part of the timed script, since protect is timed with the removal of its source
    // included. That is also why each side gets its own copy of the tree.
    Timed t = Age_Of(w, w.dir, "tree-run", w.dir + "/tree.age", " && rm -rf " + Quote(copy));
    if (t.ok) f->tree_age.push_back(t.seconds);
    Remove(w.dir + "/tree.age");
    Remove(copy);
  }
}

// Times a single derivation with the default profile, freeing the keys included. Bench subtracts
// it to show what protect costs apart from this fixed part.
double Key_Derivation_Seconds() {
  const CFS_Kdf_Profile* profile = CFS_Kdf_Find(kProfileDefault);
  const uint8_t salt[kSaltSize] = {};
  auto start = std::chrono::steady_clock::now();
  CFS_Free_Keys(CFS_Derive_Keys("bench", salt, *profile));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string Program_Dir() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  return fs::path(std::string(buf, static_cast<size_t>(n))).parent_path();
}

void On_Signal(int) {
  g_interrupted = 1;
}

int Bench(Work& w) {
  // 1 GiB is 1073.7 MB, so a run of 2 s prints as 537 MB/s.
  const double gib_mb = static_cast<double>(kGiB) / kMB;
  bool ours = Has_Command_Line(w);
  if (!ours)
    Skip("protect-1g, unprotect-1g, protect-tree", "build/cofferlok has no command line yet");
  bool age = In_Path("age") && In_Path("tar");
  if (!age) Skip("protect-1g-vs-age, protect-tree-vs-tar-age-rm", "age not installed");
  bool sevenz = !w.sevenzip.empty();
  if (!sevenz) Skip("unprotect-1g-vs-7z", "7zip not installed");

  std::string master = w.dir + "/big.bin";
  if (!Write_Random_File(master, kGiB, 1)) {
    fprintf(stderr, "bench_protect: cannot write %s\n", master.c_str());
    return 1;
  }
  FILE* pw = fopen(w.password_file.c_str(), "w");
  if (!pw) return 1;
  fprintf(pw, "%s\n", kPassword);
  fclose(pw);
  // The unprotect rounds restore one container and one archive made here.
  std::string clf, archive;
  if (ours) {
    clf = w.dir + "/kept.clf";
    // --keep matters: every later round copies, reads or compares against master.
    if (!Cofferlok(w, {"protect", "--keep", "--password-file", w.password_file, master, clf}).ok)
      clf.clear();
  }
  if (sevenz) {
    archive = w.dir + "/big.7z";
    // -mx=0 stores without compressing and -mhe=on encrypts the file names too, which leaves 7z
    // mostly decryption and writing to do when it extracts.
    if (!Run_Program(
             {w.sevenzip, "a", "-mhe=on", "-mx=0", std::string("-p") + kPassword, archive, master},
             w.log)
             .ok)
      archive.clear();
  }
  std::string tree = w.dir + "/tree";
  Data_Set made;
  // Zero doubles as the sign that there is no tree, either because nobody would use it or because
  // making it failed; the loop below then leaves out the tree rounds.
  int64_t tree_bytes = (ours || age) && Make_Tree(tree, &made) ? made.bytes : 0;
  Settle();

  Figures f;
  // Each round runs every contender once, so a slow spell of the machine touches all of them. The
  // flag is read between rounds only, so an interrupt takes effect when the current round is over.
  for (int round = 0; round < w.rounds && !g_interrupted; ++round) {
    Disk_Round(w, master, &f);
    Protect_Round(w, master, ours, age, &f);
    Unprotect_Round(w, master, clf, archive, round == 0, &f);
    if (tree_bytes > 0) Tree_Round(w, tree, ours, age, &f);
  }
  // 130 is the shell's code for a program ended by SIGINT, 128 + 2; SIGTERM gives the same here.
  // Partial figures are not printed.
  if (g_interrupted) return 130;

  double write = Best(f.write), read = Best(f.read), protect = Best(f.protect);
  double unprotect = Best(f.unprotect), kdf = Key_Derivation_Seconds();
  printf("bench: protect-rounds %d (best of each, in %s)\n", w.rounds, w.dir.c_str());
  if (write > 0) printf("bench: durable-write-1g %.0f MB/s\n", gib_mb / write);
  if (read > 0) printf("bench: cold-read-1g %.0f MB/s\n", gib_mb / read);
  printf("bench: key-derivation-profile2 %.0f ms\n", kdf * 1000);
  if (protect > 0) printf("bench: protect-1g %.0f MB/s\n", gib_mb / protect);
  if (unprotect > 0) printf("bench: unprotect-1g %.0f MB/s\n", gib_mb / unprotect);
  if (Best(f.age) > 0) printf("bench: tar-age-1g %.0f MB/s\n", gib_mb / Best(f.age));
  if (Best(f.sevenz) > 0) printf("bench: 7z-x-1g %.0f MB/s\n", gib_mb / Best(f.sevenz));
  if (Best(f.tree) > 0)
    printf("bench: protect-tree %.0f MB/s (%d files, %.0f MB)\n",
           static_cast<double>(tree_bytes) / kMB / Best(f.tree), kTreeFiles,
           static_cast<double>(tree_bytes) / kMB);
  if (Best(f.tree_age) > 0)
    printf("bench: tar-age-rm-tree %.0f MB/s\n",
           static_cast<double>(tree_bytes) / kMB / Best(f.tree_age));
  Ratio("protect-1g-vs-age", protect, Best(f.age), "<= 0.8");
  Ratio("unprotect-1g-vs-7z", unprotect, Best(f.sevenz), "<= 1.0");
  Ratio("protect-tree-vs-tar-age-rm", Best(f.tree), Best(f.tree_age), "<= 0.7");
  if (write > 0 && read > 0 && protect > 0) {
    // A verified protect writes the container once and reads it back once.
    double limit = write + read;
    // Here higher is better, unlike the ratios above. With 2 s to write, 1 s to read and 3.75 s
    // for protect, the figure is 3 / 3.75 = 0.80 and the limit prints as 358 MB/s.
    printf(
        "ratio: protect-1g-of-limit %.2f (goal >= 0.8; limit 1/(1/write + 1/read) = %.0f MB/s)\n",
        limit / protect, gib_mb / limit);
    // The test keeps the divisor above zero.
    if (protect > kdf)
      printf("bench: protect-1g-of-limit-without-key-derivation %.2f\n", limit / (protect - kdf));
  }
  return 0;
}

}  // namespace

int main() {
  Work w;
  // atoi gives 0 for text that is no number, and the lower bound turns that, and negative values,
  // into one round.
  if (const char* r = getenv("BENCH_PROTECT_ROUNDS")) w.rounds = std::max(1, atoi(r));
  if (getenv("BENCH_PROTECT_COPY")) w.link_sources = false;
  std::string base = getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp";
  const int64_t need = 7 * kGiB;
  if (Free_Bytes(base) < need) {
    Skip("protect", "less than 7 GiB free in " + base);
    return 0;
  }
  std::string pattern = base + "/cpXXXXXX";
  if (!mkdtemp(pattern.data())) {
    fprintf(stderr, "bench_protect: cannot make a folder in %s\n", base.c_str());
    return 1;
  }
  w.dir = pattern;
  w.log = w.dir + "/bench.log";
  w.password_file = w.dir + "/password";
  w.cofferlok = Program_Dir() + "/../cofferlok";
  if (!In_Path("7zz", &w.sevenzip)) In_Path("7z", &w.sevenzip);
  signal(SIGINT, On_Signal);
  signal(SIGTERM, On_Signal);
  // The result is held while the folder goes, so every way out of Bench, an interrupt included,
  // passes through the removal.
  int rc = Bench(w);
  std::error_code ec;
  fs::remove_all(w.dir, ec);
  return rc;
}
