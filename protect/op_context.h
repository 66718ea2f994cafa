#pragma once
// What protect and unprotect share while they run: the abort and question
// conventions over a User_Io, and the titles' shortening of long paths.
#include <string>

#include "platform/user_io/user_io.h"

class Op_Context {
 public:
  explicit Op_Context(User_Io& io) : io_(io) {}
  User_Io& io() { return io_; }
  // printf-style into the report.
  void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Asked before every file, chunk, directory and deletion: true when the
  // operation is to stop (and from then on aborted() is true).
  bool Poll();
  // The y/n question whose text was printed: 1 yes, 0 no, -1 stop (aborted).
  int Ask();
  bool aborted() const { return aborted_; }
  void Clear_Abort() { aborted_ = false; }

 private:
  User_Io& io_;
  bool aborted_ = false;
};

// A path for a title that has room for `room` characters: the path itself
// when it fits, else "...\" and the path's last room - 4 characters, so the
// title always ends with the real end of the path.
std::string Shorten_Path(const std::string& path, size_t room);
// dir and name with one backslash between them ("C:\" + "A.TXT" gives
// "C:\A.TXT", not "C:\\A.TXT").
std::string Join_Dos_Path(const std::string& dir, const std::string& name);
