#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// A private CUPS server for the tests: its own configuration in a temporary
// folder, on 127.0.0.1 at a free port, with one queue (the default
// destination) whose device is the file Output(). Raw bytes reach that file
// unchanged through a pass-through filter, which also keeps each job's bytes
// apart (JobBytes). Start points CUPS_SERVER at it; the destructor stops it
// and removes the folder, and cupsd dies with the test process in any case
// (with the thread that started it, strictly: start it from the main one).
// It never reaches a printer of the machine.
class CupsServer {
 public:
  static constexpr const char* kQueue = "testq";

  CupsServer();
  ~CupsServer();
  CupsServer(const CupsServer&) = delete;
  CupsServer& operator=(const CupsServer&) = delete;

  // Lines added to cupsd.conf (set before Start).
  std::string extra_conf;

  // false with a reason when cupsd or its tools are missing or would not start.
  bool Start(std::string* why);
  void Stop();

  // Runs a CUPS command line tool (cupsdisable, cupsenable, lpadmin, ...)
  // against this server; true when it exits with 0.
  bool Tool(const std::vector<std::string>& args) const;

  // The queue's device file: the bytes of the last job printed.
  std::string Output() const;
  // Jobs whose bytes have all passed the filter, in the order of their ids.
  std::vector<int> DoneJobs() const;
  std::string JobBytes(int job) const;
  // Waits until `count` jobs are done; false after `ms`.
  bool WaitJobs(size_t count, int ms) const;
  // The IPP job-state of a job (3 pending ... 9 completed); 0 when unknown.
  int JobState(int job) const;

  const std::string& host() const { return host_; }
  std::string OutputPath() const { return dir_ + "/output"; }
  std::string JobsDir() const { return dir_ + "/jobs"; }

 private:
  bool Launch(std::string* why);
  bool WaitReady(std::string* why);

  std::string dir_, host_;
  int port_ = 0;
  pid_t pid_ = -1;
};
