#pragma once
// What the tree benchmarks share: their folder, the programs they run, and
// how a figure of several rounds is printed.
#include <string>
#include <vector>

#include "bench/protect/bench_run.h"

constexpr char kBenchPassword[] = "Open Sesame";

struct Bench_Work {
  std::string name;  // the benchmark's, for messages
  std::string dir, log, password_file, cofferlok, sevenzip;
  int rounds = 3;
};

// Makes a fresh folder under $TMPDIR (needing `need` free bytes), writes the
// password file and finds the programs; false with a `skipped` line or a
// message on failure (`failed` tells which).
bool Bench_Setup(Bench_Work* w, int64_t need, bool* failed);
void Bench_Cleanup(const Bench_Work& w);
// Set by SIGINT and SIGTERM, which Bench_Setup catches.
bool Bench_Interrupted();

// Whether build/cofferlok runs one operation from its arguments.
bool Has_Command_Line(const Bench_Work& w);
// build/cofferlok with these arguments; a failure is reported with the log.
Timed Cofferlok(const Bench_Work& w, const std::vector<std::string>& args);

struct Spread {
  double median = 0, low = 0, high = 0;
  size_t count = 0;
};
Spread Spread_Of(const std::vector<double>& values);
// "1.23 s (1.20-1.31, 3 rounds)".
std::string Seconds_Text(const std::vector<double>& values);
// `ratio: NAME R (goal G, met|missed; rounds LOW-HIGH)`: the medians' ratio,
// then the spread of the rounds' own ratios. `at_most` is the goal's bound.
void Print_Ratio(const std::string& name, const std::vector<double>& ours,
                 const std::vector<double>& theirs, double at_most);

// A fresh copy of `from` at `to` made of hard links, for a run to delete.
bool Link_Copy(const std::string& from, const std::string& to);
// Removes the path and syncs, so that no later run pays for it.
void Remove(const std::string& path);
