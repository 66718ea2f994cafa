#pragma once
// New files put in place by a few writer threads, so that their fsyncs
// overlap: each file's data is fsynced before its name is linked in, and
// each directory is fsynced once the walk has left it and its last file is
// in place. The caller keeps its own order of work, questions and
// messages; failures are collected and read on its thread. Calls answer 0
// or a DOS error number.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/dos_temp_file.h"

class Dos_PlacePool {
 public:
  // A directory new files go into; fsynced after its last entry.
  struct Dir;

  explicit Dos_PlacePool(int threads);
  ~Dos_PlacePool();  // waits for what was handed over
  Dos_PlacePool(const Dos_PlacePool&) = delete;
  Dos_PlacePool& operator=(const Dos_PlacePool&) = delete;

  // The directory open as `fd`, by a descriptor of its own; null when no
  // descriptor is left.
  std::shared_ptr<Dir> Open_Dir(int fd);
  // That descriptor, which lives as long as `dir` and every file placed in
  // it: temporaries for the pool are made in it (CreateIn).
  static int Descriptor(const Dir& dir);
  // The walk put the directory's last entry; it is fsynced once its files
  // are in place (a directory that failed to come open is only dropped).
  void Close_Dir(std::shared_ptr<Dir>& dir);
  // A sealed temporary made with CreateIn in `dir`: fsynced and linked in
  // on a writer thread. `tag` names it in First_Failure.
  void Place(std::unique_ptr<Dos_TempFile> file, const std::shared_ptr<Dir>& dir, std::string tag);
  // The first failure so far (0 for none), with the tag of its file (empty
  // for a directory's fsync).
  int First_Failure(std::string* tag = nullptr);
  // Waits until everything handed over is done; then First_Failure. The
  // layer's listings are made afresh.
  int Wait(std::string* tag = nullptr);

 private:
  struct Job {
    std::unique_ptr<Dos_TempFile> file;  // null: the directory's fsync
    std::shared_ptr<Dir> dir;
    std::string tag;
  };
  void Run();
  void Release(std::shared_ptr<Dir>& dir, std::unique_lock<std::mutex>& lock);
  void Fail(int err, const std::string& tag);

  std::mutex mutex_;
  std::condition_variable work_, room_, idle_;
  std::deque<Job> queue_;
  size_t busy_ = 0;
  bool stop_ = false;
  bool flush_ = false;         // the end: everything queued goes
  bool waiting_room_ = false;  // Place waits for room
  std::atomic<bool> error_seen_{false};
  int error_ = 0;
  std::string error_tag_;
  std::vector<std::thread> threads_;
};
