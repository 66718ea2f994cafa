/*
 * Checks how one password line is read from a descriptor, be it a regular file, a pipe, a FIFO or
 * a directory. The tests build a descriptor, wrap it in a Stream_Password, call Get_Password with
 * a zeroed buffer and check the result, the text or the reason in last(). Waits without data are
 * ended by a counting abort poll. The descriptors stay the tests' own to close.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/user_io/user_io.h"
#include "tests/platform/dos/temp_drive.h"

namespace {

// A descriptor reading text from its start.
int Text_Fd(const std::string& text) {
  FILE* f = tmpfile();
  fwrite(text.data(), 1, text.size(), f);
  fflush(f);
  // The duplicate keeps the unnamed file alive after fclose. It shares the file offset, which
  // writing left at the end, hence the seek.
  int fd = dup(fileno(f));
  fclose(f);
  lseek(fd, 0, SEEK_SET);
  return fd;
}

TEST(Stream_Password, OneLineAPasswordWithoutItsLineEnd) {
  // Neighbouring cases pin the limits: 32 characters pass and 33 are too long; a line end as byte
  // 1024 still gives kTooLong, as byte 1025 kNoLineEnd.
  struct Case {
    std::string text;
    Pass_Line read;
    std::string password;
  } cases[] = {
      {"secret\n", Pass_Line::kOk, "secret"},
      {"with blanks \r\n", Pass_Line::kOk, "with blanks "},
      {"last line without an end", Pass_Line::kOk, "last line without an end"},
      {"a\rb\n", Pass_Line::kOk, "a\rb"},  // only the \r of the line end goes
      {"\n", Pass_Line::kEmpty, ""},
      {"", Pass_Line::kEmpty, ""},
      {"12345678901234567890123456789012\n", Pass_Line::kOk, "12345678901234567890123456789012"},
      {"12345678901234567890123456789012\r\n", Pass_Line::kOk, "12345678901234567890123456789012"},
      // One more would be another password if it were cut.
      {"123456789012345678901234567890123\n", Pass_Line::kTooLong, ""},
      {std::string(1023, 'x') + "\n", Pass_Line::kTooLong, ""},
      // A line end must come within the bound (/dev/zero never gives one).
      {std::string(1024, 'x') + "\n", Pass_Line::kNoLineEnd, ""},
      {std::string(5000, '\0'), Pass_Line::kNoLineEnd, ""},
  };
  for (const Case& c : cases) {
    int fd = Text_Fd(c.text);
    char buffer[kPassSize] = {};
    Stream_Password source(fd);
    EXPECT_EQ(source.Get_Password(buffer, "prompt"), c.read == Pass_Line::kOk) << c.text.size();
    EXPECT_EQ(source.last(), c.read) << c.text.size();
    EXPECT_EQ(std::string(buffer), c.password) << c.text.size();
    close(fd);
  }
}

TEST(Stream_Password, TakesOneLineAndNothingPastIt) {
  int fd = Text_Fd("first\nsecond\r\nthird");
  Stream_Password source(fd);
  // One source serves all the calls, so each must leave the descriptor just past its own line end.
  for (const char* expected : {"first", "second", "third"}) {
    char buffer[kPassSize] = {};
    ASSERT_TRUE(source.Get_Password(buffer, nullptr)) << expected;
    EXPECT_STREQ(buffer, expected);
  }
  char buffer[kPassSize] = {};
  EXPECT_FALSE(source.Get_Password(buffer, nullptr));
  EXPECT_EQ(source.last(), Pass_Line::kEmpty);
  close(fd);

  // A pipe keeps what follows the line for its next reader.
  int fds[2];
  // A pipe cannot seek back, so bytes read ahead would be lost: of the 7 written, 3 belong to the
  // line and 4 must remain.
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "pw\nrest", 7), 7);
  close(fds[1]);
  Stream_Password from_pipe(fds[0]);
  ASSERT_TRUE(from_pipe.Get_Password(buffer, nullptr));
  EXPECT_STREQ(buffer, "pw");
  char rest[8] = {};
  EXPECT_EQ(read(fds[0], rest, sizeof rest), 4);
  EXPECT_STREQ(rest, "rest");
  close(fds[0]);
}

// Says stop after a number of asks.
class Counted_Abort final : public Abort_Poll {
 public:
  explicit Counted_Abort(int asks) : left_(asks) {}
  // With 3 asks the count falls to 2, 1 and 0 without a stop; the fourth ask makes it -1 and
  // stops.
  bool Stop_Requested() override { return --left_ < 0; }
  int left() const { return left_; }

 private:
  int left_;
};

TEST(Stream_Password, AWaitForBytesEndsWhenTheAbortPollSaysStop) {
  // A pipe whose writer never writes: the blocking and the non-blocking
  // descriptor alike.
  for (int flags : {0, O_NONBLOCK}) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, flags), 0);
    // The write end stays open during the call; closed, it would give an end of file instead of a
    // wait.
    Counted_Abort abort(3);
    Stream_Password source(fds[0], &abort);
    char buffer[kPassSize] = {};
    EXPECT_FALSE(source.Get_Password(buffer, nullptr));
    EXPECT_EQ(source.last(), Pass_Line::kStopped);
    EXPECT_LT(abort.left(), 0);
    close(fds[0]);
    close(fds[1]);
  }

  // A FIFO that no writer ever opened.
  TempDir dir;
  std::string fifo = dir.path() + "/never written";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Without O_NONBLOCK this open would itself block until a writer came. Reads then report end of
  // file, yet kStopped is expected, not kEmpty.
  int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  Counted_Abort abort(2);
  Stream_Password source(fd, &abort);
  char buffer[kPassSize] = {};
  EXPECT_FALSE(source.Get_Password(buffer, nullptr));
  EXPECT_EQ(source.last(), Pass_Line::kStopped);
  close(fd);
}

TEST(Stream_Password, AReadThatFailsSaysWhy) {
  TempDir dir;
  // A directory can be opened for reading, but read() on it fails with EISDIR.
  int fd = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  Stream_Password source(fd);
  char buffer[kPassSize] = {};
  EXPECT_FALSE(source.Get_Password(buffer, nullptr));
  EXPECT_EQ(source.last(), Pass_Line::kError);
  EXPECT_EQ(source.error(), EISDIR);
  close(fd);
}

}  // namespace
