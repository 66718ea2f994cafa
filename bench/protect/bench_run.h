#pragma once
// Running the programs the protect benchmark compares, and the file chores
// around them (which are never timed).
#include <cstdint>
#include <string>
#include <vector>

// Wall-clock seconds of a run; ok when it exited with status 0.
struct Timed {
  bool ok = false;
  double seconds = 0;
};

// Runs argv (looked up in PATH) with standard input from /dev/null and both
// outputs appended to `log`.
Timed Run_Program(const std::vector<std::string>& argv, const std::string& log);
// The same, but the program is killed (SIGKILL) once it has run `limit`
// seconds; `timed_out` says whether that happened (then ok is false).
Timed Run_Program_Within(const std::vector<std::string>& argv, const std::string& log, double limit,
                         bool* timed_out);
// Runs `sh -c script` on a pseudo-terminal of its own and types `answer`
// and Enter at each of the first `prompts` prompts that contain `prompt`
// (age reads its passphrase from the terminal only). Output goes to `log`.
Timed Run_On_Terminal(const std::string& script, const std::string& prompt,
                      const std::string& answer, int prompts, const std::string& log);

// True when `name` is an executable in PATH; `found` gets its path.
bool In_Path(const std::string& name, std::string* found = nullptr);
// Single-quoted for sh.
std::string Quote(const std::string& text);

// Writes `bytes` pseudo-random bytes from a fixed seed and fsyncs them
// (unless `durable` is false: a generator of many files syncs once at its end).
bool Write_Random_File(const std::string& path, int64_t bytes, uint64_t seed, bool durable = true);
// Flushes the file and drops its cached pages, so the next read comes from
// the device.
void Drop_Cached(const std::string& path);
// Reads the file once, so that it is in the page cache.
void Warm(const std::string& path);
// Seconds of reading the file from the device as fast as we know how:
// its pages dropped, then 8 MiB reads with the sequential hint; 0 on error.
double Cold_Read_Seconds(const std::string& path);
// Everything written so far goes to the device now, not into a later run.
void Settle();
bool Same_Bytes(const std::string& a, const std::string& b);
// Free bytes of the file system holding path.
int64_t Free_Bytes(const std::string& path);
// The last lines of a log, for a failure's report.
std::string Tail(const std::string& log, int lines);
