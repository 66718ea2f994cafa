// The words messages give for a failure: each host errno keeps its cause
// through the layer's error number.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/dos/dos_errors.h"

namespace {

TEST(Dos_Cause, EachHostErrorKeepsItsCause) {
  const struct {
    int err;
    const char* cause;
  } cases[] = {
      {ENOSPC, "the disk is full"},
      {EDQUOT, "the disk is full"},
      {EIO, "a read or write error"},
      {EACCES, "access denied"},
      {EPERM, "access denied"},
      {EROFS, "the disk is write-protected"},
      {ENAMETOOLONG, "the path is longer than 260 characters"},
      {ENOENT, "the file was not found"},
      {EMFILE, "too many files are open"},
  };
  for (const auto& k : cases) EXPECT_STREQ(Dos_Cause(Dos_ErrorOfErrno(k.err)), k.cause) << k.err;
}

// A DOS path has room for 259 characters: a longer one is named as such,
// whatever the layer's number for it.
TEST(Dos_Cause, PathPastTheDosLimitIsNamedAsTooLong) {
  std::string path = "C:\\" + std::string(257, 'A');  // 260 characters
  EXPECT_STREQ(Dos_Cause(kDosPathNotFound, path.c_str()), "the path is longer than 260 characters");
  EXPECT_EQ(Dos_Cause_Line(kDosPathNotFound, path.c_str()),
            "The path is longer than 260 characters.\n");
  path.pop_back();
  EXPECT_STREQ(Dos_Cause(kDosPathNotFound, path.c_str()), "the path was not found");
  // A directory that leaves no room for "\" and an 8.3 name below it.
  std::string dir = "C:\\" + std::string(244, 'B');
  EXPECT_STREQ(Dos_Cause_In(kDosPathNotFound, dir), "the path is longer than 260 characters");
  dir.pop_back();
  EXPECT_STREQ(Dos_Cause_In(kDosPathNotFound, dir), "the path was not found");
}

}  // namespace
