// Protect and unprotect of many files through the command line against
// `tar | age -p` and 7-Zip, each peer made durable the way ours is (its
// output synced; for protect, its sources removed and that synced too), side
// by side in one run on the same seeded data sets: the tree of 20,000 files
// and 100,000 files of 1 to 4 KiB. Medians of rounds that take turns; then
// the system calls per file of both operations on the tree (strace -c -f).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/protect/bench_common.h"
#include "bench/protect/bench_data.h"

namespace fs = std::filesystem;

namespace {

// One data set with its kept inputs and its timings. Prepare fills the paths and `made`, the
// rounds append to the vectors, and Report reads them. A peer that is not installed leaves its
// vectors empty.
struct Set {
  const char* key = "";  // "tree", "100k"
  bool (*make)(const std::string&, Data_Set*) = nullptr;
  // Index 0 goes with protect and 1 with unprotect. Report hands each goal to Print_Ratio beside
  // the matching durable seconds.
  double goal_age[2] = {}, goal_7zz[2] = {};  // protect, unprotect
  // `name` is also the top folder inside the archives, which is why Check_Restored looks for the
  // tree at target/name.
  std::string parent, name, master;           // master = parent/name
  Data_Set made;
  // Made once by Prepare and read again in every unprotect round, so no round may delete or change
  // them.
  std::string clf, age, sevenz;  // the inputs of the unprotect rounds
  // Each round's seconds; `own` is the peer's command alone, `durable` with its syncs.
  std::vector<double> protect, unprotect;
  // With 10 s for the command and 2 s for the syncs, age_p gets 10 and age_p_durable gets 12.
  std::vector<double> age_p, age_p_durable, age_x, age_x_durable;
  std::vector<double> z_a, z_a_durable, z_x, z_x_durable;
};

struct Peers {
  bool age = false, sevenz = false;
};

// Adds the last 8 lines of the log, where the output of the programs went. It returns false so
// that a caller can report and give up in one statement.
bool Fail(const Bench_Work& w, const std::string& what) {
  fprintf(stderr, "bench_%s: %s\n%s", w.name.c_str(), what.c_str(), Tail(w.log, 8).c_str());
  return false;
}

Timed Age_Protect(const Bench_Work& w, const std::string& parent, const std::string& name,
                  const std::string& out) {
  // `-C parent name` stores paths from `name` down, without the work directory in front. The paths
  // are quoted because sh parses this text.
  std::string script =
      "tar -cf - -C " + Quote(parent) + " " + Quote(name) + " | age -p -o " + Quote(out);
  // age -p asks for the passphrase and then for its confirmation, hence two answers; decrypting
  // asks once.
  return Run_On_Terminal(script, "passphrase", kBenchPassword, 2, w.log);
}

// -mx=0 stores without compressing, and -mhe=on encrypts the archive's headers, so the file names
// are hidden as well as the contents.
Timed Seven_Add(const Bench_Work& w, const std::string& source, const std::string& out) {
  return Run_Program(
      {w.sevenzip, "a", "-mhe=on", "-mx=0", std::string("-p") + kBenchPassword, out, source},
      w.log);
}

// What makes a peer's protect durable: its output synced, its sources
// removed and their folder synced.
Timed Durable_Protect(const Bench_Work& w, const std::string& out, const std::string& source) {
  // The && chain removes the sources only after the archive is synced, and one failed step fails
  // the whole. The last sync names the parent folder because the source no longer exists by then.
  std::string script = "sync -f " + Quote(out) + " && rm -rf " + Quote(source) + " && sync -f " +
                       Quote(fs::path(source).parent_path());
  return Run_Program({"sh", "-c", script}, w.log);
}

// Writes the master tree and one container per contestant from it, none of it timed. It must
// succeed before the first round, which relies on all these paths.
bool Prepare(const Bench_Work& w, const Peers& peers, Set* s) {
  s->parent = w.dir + "/master-" + s->key;
  s->name = s->key;
  s->master = s->parent + "/" + s->name;
  if (!s->make(s->master, &s->made)) return Fail(w, "cannot write the data set " + s->master);
  s->clf = w.dir + "/kept-" + s->key + ".clf";
  // --keep matters here: the master is copied again in each protect round and compared with each
  // restored tree, so it has to survive.
  if (!Cofferlok(w, {"protect", "--keep", "--password-file", w.password_file, s->master, s->clf})
           .ok)
    return false;
  if (peers.age) {
    s->age = w.dir + "/kept-" + s->key + ".age";
    if (!Age_Protect(w, s->parent, s->name, s->age).ok) return Fail(w, "tar | age -p failed");
  }
  if (peers.sevenz) {
    s->sevenz = w.dir + "/kept-" + s->key + ".7z";
    if (!Seven_Add(w, s->master, s->sevenz).ok) return Fail(w, "7zz a failed");
  }
  // Flushes what the preparation wrote, so that the first timed run does not share the device with
  // it.
  Settle();
  return true;
}

// Gives each contestant its own copy of the master at the same path. The copy has to be made anew
// each time because each run ends with it deleted, by protect itself or by Durable_Protect.
bool Protect_Round(const Bench_Work& w, const Peers& peers, Set* s) {
  std::string src = w.dir + "/src/" + s->name;
  std::string out = w.dir + "/run";
  // Ours: the sources go, the container is durable and read back.
  if (!Link_Copy(s->master, src)) return Fail(w, "cannot copy " + s->master);
  // Each contestant's copy is warmed in the same way, so that the order in which they run gives
  // none of them an advantage.
  Warm_Tree(src);
  Timed t = Cofferlok(w, {"protect", "--password-file", w.password_file, src, out + ".clf"});
  if (!t.ok) return false;
  // Exit status 0 is not enough: with the source still there, our time would lack the removal that
  // the peers' durable time includes.
  if (fs::exists(src)) return Fail(w, "protect left its source behind: " + src);
  s->protect.push_back(t.seconds);
  Remove(out + ".clf");
  if (peers.age) {
    Link_Copy(s->master, src);
    Warm_Tree(src);
    t = Age_Protect(w, w.dir + "/src", s->name, out + ".age");
    // Timed apart from the command, so that the report can show the peer both with and without its
    // syncs.
    Timed d = Durable_Protect(w, out + ".age", src);
    if (!t.ok || !d.ok) return Fail(w, "tar | age -p, sync, rm failed");
    s->age_p.push_back(t.seconds);
    s->age_p_durable.push_back(t.seconds + d.seconds);
    Remove(out + ".age");
  }
  if (peers.sevenz) {
    Link_Copy(s->master, src);
    Warm_Tree(src);
    t = Seven_Add(w, src, out + ".7z");
    Timed d = Durable_Protect(w, out + ".7z", src);
    if (!t.ok || !d.ok) return Fail(w, "7zz a, sync, rm failed");
    s->z_a.push_back(t.seconds);
    s->z_a_durable.push_back(t.seconds + d.seconds);
    Remove(out + ".7z");
  }
  Remove(w.dir + "/src");
  return true;
}

// Compares names below target/name with the master. The callers do this after the clock has
// stopped, so the comparison costs no contestant any time.
bool Check_Restored(const Bench_Work& w, const Set& s, const std::string& target, const char* who) {
  std::string why;
  if (Same_Tree(s.master, target + "/" + s.name, &why)) return true;
  return Fail(w, std::string("the tree restored by ") + who + " differs: " + why);
}

// Restores the kept containers into the same target folder in turn. The target is removed after
// each check, so that a later contestant cannot pass on files an earlier one restored.
bool Unprotect_Round(const Bench_Work& w, const Peers& peers, Set* s) {
  std::string target = w.dir + "/restored", run = w.dir + "/run.clf";
  // Ours deletes its container at the end: a second name of the kept one.
  fs::create_hard_link(s->clf, run);
  fs::create_directories(target);
  // `run` and the kept container are two names of one file, so dropping the pages through one name
  // also makes the read through the other come from the device.
  Drop_Cached(s->clf);
  Timed t = Cofferlok(w, {"unprotect", "--password-file", w.password_file, run, target});
  if (!t.ok || !Check_Restored(w, *s, target, "unprotect")) return false;
  s->unprotect.push_back(t.seconds);
  Remove(run);
  Remove(target);
  if (peers.age) {
    fs::create_directories(target);
    Drop_Cached(s->age);
    t = Run_On_Terminal("age -d " + Quote(s->age) + " | tar -xf - -C " + Quote(target),
                        "passphrase", kBenchPassword, 1, w.log);
    // Flushes the file system that holds the target. These seconds are added to the command's own
    // to give the durable time.
    Timed d = Run_Program({"sync", "-f", target}, w.log);
    if (!t.ok || !d.ok) return Fail(w, "age -d | tar x, sync failed");
    if (!Check_Restored(w, *s, target, "age -d | tar x")) return false;
    s->age_x.push_back(t.seconds);
    s->age_x_durable.push_back(t.seconds + d.seconds);
    Remove(target);
  }
  if (peers.sevenz) {
    Drop_Cached(s->sevenz);
    // No folder is created first, as 7zz makes the one named by -o; -y answers its questions,
    // since standard input is /dev/null.
    t = Run_Program(
        {w.sevenzip, "x", std::string("-p") + kBenchPassword, "-o" + target, "-y", s->sevenz},
        w.log);
    Timed d = Run_Program({"sync", "-f", target}, w.log);
    if (!t.ok || !d.ok) return Fail(w, "7zz x, sync failed");
    if (!Check_Restored(w, *s, target, "7zz x")) return false;
    s->z_x.push_back(t.seconds);
    s->z_x_durable.push_back(t.seconds + d.seconds);
    Remove(target);
  }
  return true;
}

// Prints the lines of one set after all rounds are done. A peer's own lines appear only when it
// has timings.
void Report(const Set& s) {
  printf("bench: %s-set %lld files in %lld dirs, %.0f MB\n", s.key,
         static_cast<long long>(s.made.files), static_cast<long long>(s.made.dirs),
         static_cast<double>(s.made.bytes) / 1e6);
  printf("bench: protect-%s %s\n", s.key, Seconds_Text(s.protect).c_str());
  if (!s.age_p.empty())
    printf("bench: tar-age-%s %s, durable %s\n", s.key, Seconds_Text(s.age_p).c_str(),
           Seconds_Text(s.age_p_durable).c_str());
  if (!s.z_a.empty())
    printf("bench: 7zz-a-%s %s, durable %s\n", s.key, Seconds_Text(s.z_a).c_str(),
           Seconds_Text(s.z_a_durable).c_str());
  printf("bench: unprotect-%s %s\n", s.key, Seconds_Text(s.unprotect).c_str());
  if (!s.age_x.empty())
    printf("bench: age-tar-x-%s %s, durable %s\n", s.key, Seconds_Text(s.age_x).c_str(),
           Seconds_Text(s.age_x_durable).c_str());
  if (!s.z_x.empty())
    printf("bench: 7zz-x-%s %s, durable %s\n", s.key, Seconds_Text(s.z_x).c_str(),
           Seconds_Text(s.z_x_durable).c_str());
  // The ratios use the peers' durable seconds, never the bare command, because ours is durable
  // when it returns.
  std::string k = s.key;
  Print_Ratio("protect-" + k + "-vs-durable-age", s.protect, s.age_p_durable, s.goal_age[0]);
  Print_Ratio("unprotect-" + k + "-vs-durable-age", s.unprotect, s.age_x_durable, s.goal_age[1]);
  Print_Ratio("protect-" + k + "-vs-durable-7zz", s.protect, s.z_a_durable, s.goal_7zz[0]);
  Print_Ratio("unprotect-" + k + "-vs-durable-7zz", s.unprotect, s.z_x_durable, s.goal_7zz[1]);
}

// The calls of one run under `strace -c -f` (every thread), and the most
// frequent ones; 0 when the run or strace failed.
long long Syscalls(const Bench_Work& w, const std::vector<std::string>& args, std::string* top) {
  std::string summary = w.dir + "/strace.txt";
  // With -o the table goes to a file of its own, apart from the program's output in the log.
  std::vector<std::string> argv = {"strace", "-c", "-f", "-o", summary, w.cofferlok};
  argv.insert(argv.end(), args.begin(), args.end());
  if (!Run_Program(argv, w.log).ok) return 0;
  std::ifstream in(summary);
  long long total = 0;
  std::vector<std::pair<long long, std::string>> rows;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<std::string> f;
    // The errors column is blank for calls that never failed, so a row has five or six words. The
    // name is therefore taken from the end, while the count is always the fourth word.
    for (std::string x; words >> x;) f.push_back(x);
    // % time, seconds, usecs/call, calls, [errors], name
    if (f.size() < 5 || f[0].find_first_not_of("0123456789.") != std::string::npos) continue;
    long long calls = atoll(f[3].c_str());
    if (f.back() == "total")
      total = calls;
    else
      rows.push_back({calls, f.back()});
  }
  // Sorting through reverse iterators puts the largest count first; equal counts then fall in
  // reverse order of name.
  std::sort(rows.rbegin(), rows.rend());
  top->clear();
  for (size_t i = 0; i < rows.size() && i < 6; ++i)
    *top += (i ? ", " : "") + rows[i].second + " " + std::to_string(rows[i].first);
  fs::remove(summary);
  return total;
}

// Runs each operation once more under strace, after the timed rounds, because tracing slows a
// program far too much to time it. Without strace it prints a line and still succeeds.
bool Syscall_Lines(const Bench_Work& w, const Set& tree) {
  if (!In_Path("strace")) {
    printf("bench: tree-syscalls-per-file skipped (strace not installed)\n");
    return true;
  }
  std::string src = w.dir + "/src/" + tree.name, target = w.dir + "/restored";
  std::string run = w.dir + "/run.clf", top;
  // A double, so that the division keeps its fraction: 310,000 calls for 20,000 files give 15.5,
  // which misses a goal of 15, where whole numbers would give 15.
  double files = static_cast<double>(tree.made.files);
  fs::create_hard_link(tree.clf, run);
  fs::create_directories(target);
  long long calls =
      Syscalls(w, {"unprotect", "--password-file", w.password_file, run, target}, &top);
  if (calls == 0 || !Check_Restored(w, tree, target, "unprotect under strace"))
    return Fail(w, "unprotect under strace failed");
  printf("bench: unprotect-tree-syscalls-per-file %.1f (goal <= 15, %s; %lld calls; most: %s)\n",
         static_cast<double>(calls) / files, calls / files <= 15 ? "met" : "missed", calls,
         top.c_str());
  // The same path is the container that protect creates next, so it must be free again.
  Remove(run);
  Remove(target);
  Link_Copy(tree.master, src);
  calls = Syscalls(w, {"protect", "--password-file", w.password_file, src, run}, &top);
  if (calls == 0 || fs::exists(src)) return Fail(w, "protect under strace failed");
  printf("bench: protect-tree-syscalls-per-file %.1f (goal <= 12, %s; %lld calls; most: %s)\n",
         static_cast<double>(calls) / files, calls / files <= 12 ? "met" : "missed", calls,
         top.c_str());
  Remove(run);
  Remove(w.dir + "/src");
  return true;
}

// Returns the exit status: 0 when done or skipped, 1 on a failure, 130 when interrupted. It may
// return early with files left behind, as main cleans up afterwards.
int Bench(Bench_Work& w, const std::string& only) {
  if (!Has_Command_Line(w)) {
    printf("bench: trees skipped (build/cofferlok has no command line yet)\n");
    return 0;
  }
  Peers peers;
  // tar is needed as well, since age encrypts a single stream and not a tree.
  peers.age = In_Path("age") && In_Path("tar");
  peers.sevenz = !w.sevenzip.empty();
  if (!peers.age) printf("bench: trees-vs-durable-age skipped (age not installed)\n");
  if (!peers.sevenz) printf("bench: trees-vs-durable-7zz skipped (7zip not installed)\n");
  std::vector<Set> sets(2);
  sets[0].key = "tree";
  sets[0].make = Make_Tree;
  sets[0].goal_age[0] = 0.8, sets[0].goal_age[1] = 1.0;
  sets[0].goal_7zz[0] = 0.7, sets[0].goal_7zz[1] = 1.0;
  sets[1].key = "100k";
  sets[1].make = Make_Small_Files;
  sets[1].goal_age[0] = 1.0, sets[1].goal_age[1] = 1.2;
  sets[1].goal_7zz[0] = 0.5, sets[1].goal_7zz[1] = 1.0;
  // Filtering comes before Prepare, so a set that is not wanted costs no time to generate.
  if (!only.empty()) std::erase_if(sets, [&](const Set& s) { return only != s.key; });
  for (Set& s : sets)
    if (!Prepare(w, peers, &s)) return 1;
  // The sets and contestants take turns within each round, so a slow spell of the machine is
  // spread over them and does not fall on one alone.
  for (int round = 0; round < w.rounds && !Bench_Interrupted(); ++round)
    for (Set& s : sets)
      if (!Protect_Round(w, peers, &s) || !Unprotect_Round(w, peers, &s)) return 1;
  // Medians over a broken-off series are not reported.
  if (Bench_Interrupted()) return 130;
  printf("bench: trees-rounds %d (medians, the lowest and highest round beside them; in %s)\n",
         w.rounds, w.dir.c_str());
  for (const Set& s : sets) Report(s);
  fflush(stdout);
  // Only the tree set is traced. The variable counts as set even when its value is empty.
  for (const Set& s : sets)
    if (std::string(s.key) == "tree" && !getenv("BENCH_TREES_NO_STRACE") && !Syscall_Lines(w, s))
      return 1;
  return 0;
}

}  // namespace

int main() {
  setvbuf(stdout, nullptr, _IOLBF, 0);  // each line as it comes: a run takes minutes
  Bench_Work w;
  w.name = "trees";
  // atoi gives 0 for text that is no number, so both "0" and "abc" end up as one round.
  if (const char* r = getenv("BENCH_TREES_ROUNDS")) w.rounds = std::max(1, atoi(r));
  const char* only = getenv("BENCH_TREES_ONLY");
  bool failed = false;
  // The int64_t matters: 6 << 30 does not fit a 32-bit int.
  if (!Bench_Setup(&w, int64_t{6} << 30, &failed)) return failed ? 1 : 0;
  int rc = Bench(w, only ? only : "");
  // Reached on every result of Bench, including failures, which is why Bench can simply return.
  Bench_Cleanup(w);
  return rc;
}
