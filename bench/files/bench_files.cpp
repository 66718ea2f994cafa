// Copy of a 1 GiB file through the menu operation's code against cp, side
// by side on the same file in a temporary folder. The copy puts its file in
// place only once it is on the device, so cp is timed with the fsync of its
// file too; plain cp is printed beside it. Every figure is the best of a
// few rounds that take turns, since the disk is shared.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/protect/bench_run.h"
#include "files/file_ops.h"
#include "platform/dos/dos_drives.h"
#include "tree/dir_tree.h"
#include "tree/file_list.h"
#include "tree/tree_paths.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t kGiB = int64_t{1} << 30;
constexpr double kMB = 1e6;

// A signal handler may portably write only this kind of object, and volatile makes the loop read
// it afresh.
volatile sig_atomic_t g_interrupted = 0;

// Collects what the operation prints. Our_Copy later searches this text to learn whether the copy
// succeeded.
struct Quiet final : Message_Sink {
  std::string text;
  void Put(const char* t) override { text += t; }
};
struct Never_Stop final : Abort_Poll {
  bool Stop_Requested() override { return false; }
};
struct Say_Yes final : Yes_No_Question {
  int Ask_YesNo(int16_t* answer) override {
    *answer = 1;
    return 0;
  }
};

// Zero stands for no result, both in the list and as the return value: 2.0, 0 and 1.8 give 1.8,
// and an empty list gives 0.
double Best(const std::vector<double>& times) {
  double best = 0;
  for (double t : times)
    if (t > 0 && (best == 0 || t < best)) best = t;
  return best;
}

// C:\SRC\BIG.BIN into C:\DST through CFS_Copy_Chosen; seconds, 0 on failure.
double Our_Copy() {
  // The directory tree is rebuilt before each copy, because the previous round removed its copy on
  // disk behind the tree's back. The lookups below need the drive scanned first.
  DT_FreeAll();
  DT_InitDrives();
  DT_ScanDrive(DT_DriveOf('C'));
  Sel_List* source = Sel_New(DT_FindPath("C:\\SRC"));
  Sel_List* target = Sel_New(DT_FindPath("C:\\DST"));
  if (!source || !source->dir || !target || !target->dir) {
    CFS_FreeSel(source);
    CFS_FreeSel(target);
    return 0;
  }
  source->files = new FT_Entry*[1];
  // The braces zero the entry; only the name is filled in.
  source->files[0] = new FT_Entry{};
  std::strcpy(source->files[0]->name, "BIG.BIN");
  source->count = 1;
  Quiet sink;
  Never_Stop poll;
  Say_Yes yes;
  User_Io io;
  io.messages = &sink;
  io.console = &sink;
  io.question = &yes;
  io.abort = &poll;
  // The clock starts after the scan and the lookups, so only the copy itself is measured.
  auto start = std::chrono::steady_clock::now();
  CFS_Copy_Chosen(source, target, io);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  CFS_FreeSel(source);
  CFS_FreeSel(target);
  // The outcome is taken from the messages: without the closing "Done..." the time is thrown away.
  if (sink.text.find("Done...") == std::string::npos) {
    fprintf(stderr, "bench_files: the copy failed:\n%s", sink.text.c_str());
    return 0;
  }
  return seconds;
}

int Bench(const std::string& dir, int rounds) {
  std::string src = dir + "/src", dst = dir + "/dst", log = dir + "/bench.log";
  fs::create_directories(src);
  fs::create_directories(dst);
  std::string master = src + "/big.bin";
  if (!Write_Random_File(master, kGiB, 1)) {
    fprintf(stderr, "bench_files: cannot write %s\n", master.c_str());
    return 1;
  }
  std::string message;
  // Drive C is mapped to the temporary folder, which makes C:\SRC\BIG.BIN the same file as
  // src/big.bin.
  std::string drives = "C=" + dir;
  if (Dos_InitFrom(drives.c_str(), dir, dir, &message) != 0) {
    fprintf(stderr, "bench_files: %s\n", message.c_str());
    return 1;
  }
  // A trial run that shows whether this system's sync accepts a file name. If it does not, the
  // synced cp is left out and the ratio falls back to plain cp.
  bool sync_files = Run_Program({"sync", master}, log).ok;
  std::vector<double> ours, cp, cp_sync;
  std::string copy = dst + "/big.bin";
  for (int round = 0; round < rounds && !g_interrupted; ++round) {
    Warm(master);
    double t = Our_Copy();
    // The comparison runs in the first round only and after the time was taken, so it does not
    // slow the figure. A differing copy counts as a failed run.
    if (t > 0 && round == 0 && !Same_Bytes(master, copy)) {
      fprintf(stderr, "bench_files: the copy differs from the original\n");
      t = 0;
    }
    if (t > 0) ours.push_back(t);
    // Each contender must start without an existing target and with no writes pending from the one
    // before.
    fs::remove(copy);
    Settle();

    Warm(master);
    Timed c = Run_Program({"cp", master, copy}, log);
    if (c.ok) cp.push_back(c.seconds);
    fs::remove(copy);
    Settle();

    if (sync_files) {
      Warm(master);
      // After -c the shell takes the next two arguments as $0 and $1, so the paths need no quoting
      // inside the script.
      Timed s = Run_Program({"sh", "-c", "cp \"$0\" \"$1\" && sync \"$1\"", master, copy}, log);
      if (s.ok) cp_sync.push_back(s.seconds);
      fs::remove(copy);
      Settle();
    }
  }
  // 130 is the shell convention for an end by SIGINT, 128 + 2; SIGTERM gives the same code here.
  if (g_interrupted) return 130;
  const double gib_mb = static_cast<double>(kGiB) / kMB;
  double o = Best(ours), p = Best(cp), ps = Best(cp_sync);
  printf("bench: copy-rounds %d (best of each, in %s)\n", rounds, dir.c_str());
  if (o > 0) printf("bench: copy-1g %.0f MB/s\n", gib_mb / o);
  if (p > 0) printf("bench: cp-1g %.0f MB/s\n", gib_mb / p);
  if (ps > 0) printf("bench: cp-sync-1g %.0f MB/s\n", gib_mb / ps);
  // The ratio divides times, so lower is better: 6.0 s against 5.0 s gives 1.20, the edge of the
  // goal.
  double peer = ps > 0 ? ps : p;
  if (o > 0 && peer > 0)
    printf("ratio: copy-1g-vs-cp %.2f (goal <= 1.2; cp %s)\n", o / peer,
           ps > 0 ? "with sync of its file" : "without sync");
  if (o > 0 && p > 0) printf("bench: copy-1g-vs-cp-without-sync %.2f\n", o / p);
  return 0;
}

// Only sets the flag. The loop looks at it between rounds, and main still gets to remove the
// temporary folder.
void On_Signal(int) {
  g_interrupted = 1;
}

}  // namespace

int main() {
  int rounds = 3;
  // Text that is not a number gives 0 from atoi and so one round.
  if (const char* r = getenv("BENCH_FILES_ROUNDS")) rounds = std::max(1, atoi(r));
  std::string base = getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp";
  // The original and one copy take 2 GiB at a time; the rest is headroom. Free_Bytes gives -1 on
  // failure, which skips the run as well.
  if (Free_Bytes(base) < 3 * kGiB) {
    printf("bench: copy-1g-vs-cp skipped (less than 3 GiB free in %s)\n", base.c_str());
    return 0;
  }
  std::string pattern = base + "/cofferlok-bench-XXXXXX";
  // mkdtemp replaces the X characters in the string itself, so pattern holds the real folder name
  // afterwards.
  if (!mkdtemp(pattern.data())) {
    fprintf(stderr, "bench_files: cannot make a folder in %s\n", base.c_str());
    return 1;
  }
  signal(SIGINT, On_Signal);
  signal(SIGTERM, On_Signal);
  int rc = Bench(pattern, rounds);
  std::error_code ec;
  fs::remove_all(pattern, ec);
  return rc;
}
