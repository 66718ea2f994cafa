// Unprotect of a container of 1,000,000 empty files in 1,000 directories
// against `7zz x` of the same made durable (then `sync -f`): every entry must
// come back. Ours runs under a time limit; if it does not finish, the line
// says how many files it had restored by then. One round (it is slow);
// BENCH_SKIP_1M=1 skips it, BENCH_1M_LIMIT sets the limit in seconds.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/protect/bench_common.h"
#include "bench/protect/bench_data.h"

namespace fs = std::filesystem;

namespace {

// The result is always false; Bench, which returns an exit status, discards it with the comma
// operator and returns 1 instead.
bool Fail(const Bench_Work& w, const std::string& what) {
  fprintf(stderr, "bench_unprotect_1m: %s\n%s", what.c_str(), Tail(w.log, 8).c_str());
  return false;
}

// Makes the container, times 7zz if there is one, then times unprotect against it. Running into
// the limit is a result to print and returns 0; a failed command or a tree that differs returns 1.
int Bench(Bench_Work& w, double limit) {
  if (!Has_Command_Line(w)) {
    printf("bench: unprotect-1m-entries skipped (build/cofferlok has no command line yet)\n");
    return 0;
  }
  // The folder name "many" is stored as the top entry, so both restored trees are compared at
  // target/many.
  std::string master = w.dir + "/master/many", clf = w.dir + "/kept.clf";
  std::string archive = w.dir + "/kept.7z", target = w.dir + "/restored";
  Data_Set made;
  if (!Make_Empty_Files(master, &made)) return Fail(w, "cannot write " + master), 1;
  printf("bench: 1m-set %lld empty files in %lld dirs\n", static_cast<long long>(made.files),
         static_cast<long long>(made.dirs));
  bool timed_out = false;
  // --keep leaves the master in place, which is still needed as 7zz's source and for both
  // comparisons.
  Timed t = Run_Program_Within(
      {w.cofferlok, "protect", "--keep", "--password-file", w.password_file, master, clf}, w.log,
      limit, &timed_out);
  if (timed_out) {
    printf("bench: unprotect-1m-entries skipped (protect --keep made no container in %.0f s)\n",
           limit);
    return 0;
  }
  if (!t.ok) return Fail(w, "protect --keep of the 1,000,000 files failed"), 1;
  printf("bench: protect-keep-1m %.1f s (making the container, untimed)\n", t.seconds);

  // Stays 0 without 7-Zip, and the ratio at the end is printed only when it is above 0.
  double peer = 0;
  if (!w.sevenzip.empty()) {
    if (!Run_Program({w.sevenzip, "a", "-mhe=on", "-mx=0", std::string("-p") + kBenchPassword,
                      archive, master},
                     w.log)
             .ok)
      return Fail(w, "7zz a failed"), 1;
    // Writes out what making the archive left behind and then drops its pages, so extraction
    // starts from the device with no older writes pending.
    Settle();
    Drop_Cached(archive);
    t = Run_Program(
        {w.sevenzip, "x", std::string("-p") + kBenchPassword, "-o" + target, "-y", archive}, w.log);
    Timed d = Run_Program({"sync", "-f", target}, w.log);
    if (!t.ok || !d.ok) return Fail(w, "7zz x, sync failed"), 1;
    std::string why;
    if (!Same_Tree(master, target + "/many", &why))
      return Fail(w, "the tree 7zz x restored differs: " + why), 1;
    peer = t.seconds + d.seconds;
    printf("bench: 7zz-x-1m %.1f s, durable %.1f s\n", t.seconds, peer);
    // Both contestants restore to the same folder, so it must be gone before unprotect starts.
    Remove(target);
    Remove(archive);
  } else {
    printf("bench: unprotect-1m-vs-durable-7zz skipped (7zip not installed)\n");
  }

  std::string run = w.dir + "/run.clf";
  // unprotect deletes the container it is given. The second name is what goes, and the data stays
  // reachable as `clf`.
  fs::create_hard_link(clf, run);
  fs::create_directories(target);
  Drop_Cached(clf);
  t = Run_Program_Within(
      {w.cofferlok, "unprotect", "--password-file", w.password_file, run, target}, w.log, limit,
      &timed_out);
  if (timed_out) {
    // The killed run leaves what it had restored in the target, and counting those files shows how
    // far it came.
    printf(
        "bench: unprotect-1m-entries incomplete: %lld of %lld files restored in %.0f s (goal: "
        "all, <= 2x durable 7zz x = %.0f s)\n",
        static_cast<long long>(Count_Files(target + "/many")), static_cast<long long>(made.files),
        limit, 2 * peer);
    return 0;
  }
  if (!t.ok) return Fail(w, "unprotect of the 1,000,000 files failed"), 1;
  std::string why;
  if (!Same_Tree(master, target + "/many", &why))
    return Fail(w, "the tree unprotect restored differs: " + why), 1;
  printf("bench: unprotect-1m-entries %.1f s (all %lld restored)\n", t.seconds,
         static_cast<long long>(made.files));
  // With 7zz at 100 s, a run of 150 s gives 1.50 and meets the goal, and one of 210 s gives 2.10
  // and misses it.
  if (peer > 0)
    printf("ratio: unprotect-1m-vs-durable-7zz %.2f (goal <= 2.0, %s)\n", t.seconds / peer,
           t.seconds <= 2 * peer ? "met" : "missed");
  return 0;
}

}  // namespace

int main() {
  setvbuf(stdout, nullptr, _IOLBF, 0);  // each line as it comes: a run takes minutes
  if (getenv("BENCH_SKIP_1M")) {
    printf("bench: unprotect-1m-entries skipped (BENCH_SKIP_1M)\n");
    return 0;
  }
  Bench_Work w;
  w.name = "unprotect-1m";
  double limit = 600;
  // atof gives 0 for text that is no number, so the limit is then raised to 1 second.
  if (const char* l = getenv("BENCH_1M_LIMIT")) limit = std::max(1.0, atof(l));
  bool failed = false;
  if (!Bench_Setup(&w, int64_t{2} << 30, &failed)) return failed ? 1 : 0;
  int rc = Bench(w, limit);
  // An interruption outranks whatever Bench returned, since the programs it was running may have
  // failed because of it.
  if (Bench_Interrupted()) rc = 130;
  Bench_Cleanup(w);
  return rc;
}
