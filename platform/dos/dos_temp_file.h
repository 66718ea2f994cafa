#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/dos/dos_file_id.h"

// A file written beside its target under no name (O_TMPFILE) or a hidden
// one, and put in place only when it is complete and on the device: the
// target is either exactly what it was or exactly the new file, never a
// part of it. Calls answer 0 or a DOS error number.
class Dos_TempFile {
 public:
  // What Commit reads back: a stream over the file as the device holds it
  // (cached pages dropped first). It has no descriptor (fileno is -1).
  using Check = std::function<bool(FILE* on_disk)>;

  Dos_TempFile() = default;
  ~Dos_TempFile();  // Abort unless committed
  Dos_TempFile(const Dos_TempFile&) = delete;
  Dos_TempFile& operator=(const Dos_TempFile&) = delete;

  // Opens a new temporary in the directory of `target` (a DOS path of a
  // file to create or to replace). 5 when the target is a directory, a
  // device, or a name the DOS view does not show; 3 when its directory is
  // missing; 29 for a full disk or an I/O error.
  int Create(const char* target);
  // The same for a file to be put in the DOS directory `dos_dir` under the
  // host name `leaf` (dos_host_leaf.h): 5 for a leaf that is no valid host
  // name, 3 when the directory is missing or its path leaves no room for
  // the file's DOS name.
  int Create(const char* dos_dir, const char* leaf);
  // The same in a directory the caller holds open (`dir_fd`, not closed
  // here; `dir_host` its host path, for the layer's listing): no path is
  // looked up again. The caller checked the directory and its depth.
  int CreateIn(int dir_fd, const std::string& dir_host, const char* leaf);
  // Write through one of these, not both: a buffered stream (made on first
  // use; write it with Dos_FWrite) or the descriptor (Write).
  FILE* Stream();
  int Fd() const { return fd_; }
  int Write(const void* data, size_t n);
  // Date, time and attributes the file gets at Commit, after its last byte.
  void SetTime(uint16_t date, uint16_t time);
  void SetAttr(uint8_t attrib);

  // Flushes and fsyncs the file, reads it back through `check` when given
  // (false from it fails with 23), puts it in place and fsyncs the
  // directory. Without `replace` an existing target is never replaced (80).
  // With `replace`, only that file is replaced, and only while the target
  // still is it (2 otherwise; never a directory). On any failure the
  // temporary is removed and the target is as it was. Under a host leaf,
  // `replace` may be a file of another name (a case twin, or the file an
  // alias named): the new file goes in under the leaf first, then that file
  // is removed while it still is the one named.
  int Commit(const Dos_FileId* replace = nullptr, const Check& check = nullptr);
  // Commit in two halves, for a file put in place by another thread: Seal,
  // on the caller's thread, gives it its last bytes, attributes and date;
  // PlaceDurable then fsyncs it and links it in under its leaf (made by
  // CreateIn), replacing nothing (80 when the name is taken). The directory
  // is not fsynced (its owner does so after its last entry) and the layer's
  // state is not touched: the caller invalidates the directory's listing.
  // On failure the temporary is removed.
  int Seal();
  int PlaceDurable();
  // Abort for another thread: the layer's state is not touched.
  void Drop();
  // Removes the temporary; the target is untouched.
  void Abort();
  bool active() const { return fd_ >= 0; }

 private:
  int Place(const Dos_FileId* replace);
  int PlaceNew(const std::string& leaf);
  int PlaceOver(const std::string& leaf, const Dos_FileId& replace);
  int PlaceLeaf(const Dos_FileId* replace);
  int LinkHidden();
  int Fail(int dos_error);
  void Close();

  std::string target_;       // the DOS path given (the directory's under a leaf)
  std::string leaf_;         // the host name given; empty for a DOS path
  std::string parent_host_;  // its host directory
  int dir_ = -1;             // that directory
  bool own_dir_ = true;      // closed with the temporary
  int fd_ = -1;              // the temporary
  FILE* stream_ = nullptr;
  std::string hidden_;  // the temporary's name; empty while it has none
  int error_ = 0;       // a failed Write
  bool time_set_ = false, attr_set_ = false;
  uint16_t date_ = 0, time_ = 0;
  uint8_t attrib_ = 0;
};

// Test switch: temporaries get a hidden name even where O_TMPFILE works.
extern bool g_dos_temp_named;
