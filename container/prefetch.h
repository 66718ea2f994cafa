#pragma once
// Brings the front of a container into the page cache on a thread of its
// own while the caller does something slow that needs none of it yet (the
// key derivation, the user typing the password), so that the check that
// follows reads its first gigabytes from memory. Only a hint: nothing is
// read through the stream, and a file without a descriptor, a small file or
// a thread that cannot be had is left alone.
#include <atomic>
#include <cstdio>
#include <thread>

class CFS_Prefetch {
 public:
  CFS_Prefetch() = default;
  ~CFS_Prefetch() { Stop(); }
  CFS_Prefetch(const CFS_Prefetch&) = delete;
  CFS_Prefetch& operator=(const CFS_Prefetch&) = delete;

  void Start(FILE* stream);
  // The same for a bare descriptor (the read-back of a new container: many
  // reads in flight get more from the device than one at a time).
  void Start_Fd(int fd);
  // Waits for the step under way; what was fetched stays cached.
  void Stop();

 private:
  std::thread thread_;
  std::atomic<bool> stop_{false};
};
