/*
 * Writes text through the Con_ and Err_ calls and reads the effect back from screen cells, the
 * bell count, a mirror buffer, the transcript or a real file descriptor. While the BIOS layer is
 * started, console text goes to the cells and error text is held back. Bios_Stop releases the held
 * errors, and later text goes straight to the standard streams. The fixture detaches the mirror
 * afterwards because it may point at a test's local array.
 */
#include "platform/bios/console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/bios/bios.h"
#include "platform/bios/video.h"
#include "platform/term/headless_terminal.h"

namespace {

// Trailing spaces are dropped, so a blank row compares equal to "".
std::string Row(int r, int from = 0, int n = kScreenCols) {
  std::string s;
  for (int c = from; c < from + n; ++c) s += static_cast<char>(Video_At(r, c).ch);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Catches what goes to a file descriptor while it lives.
class FdCapture {
 public:
  explicit FdCapture(int fd) : fd_(fd) {
    // Text already buffered must leave before the descriptor is swapped, or it would land in the
    // pipe.
    fflush(nullptr);
    saved_ = dup(fd);
    EXPECT_EQ(pipe(pipe_), 0);
    dup2(pipe_[1], fd);
  }
  ~FdCapture() { Stop(); }
  // Puts the descriptor back and returns what was caught; a second call, such as the destructor's,
  // finds saved_ at -1 and only returns the text. Both write ends are closed before reading, since
  // read reports the end of a pipe only once no writer is left. Nothing drains the pipe earlier,
  // so the caught text must fit in its buffer.
  std::string Stop() {
    if (saved_ >= 0) {
      // Flushed while the descriptor still leads to the pipe, so buffered output is caught too.
      fflush(nullptr);
      dup2(saved_, fd_);
      close(saved_);
      close(pipe_[1]);
      saved_ = -1;
      char buf[512];
      ssize_t n;
      while ((n = read(pipe_[0], buf, sizeof buf)) > 0) text_.append(buf, n);
      close(pipe_[0]);
    }
    return text_;
  }

 private:
  int fd_;
  int saved_ = -1;
  int pipe_[2] = {-1, -1};
  std::string text_;
};

class Console : public ::testing::Test {
 protected:
  void SetUp() override {
    Bios_Reset();
    Bios_Attach(&term_);
    ASSERT_TRUE(Bios_Start());
  }
  void TearDown() override {
    Con_SetMirror(nullptr);
    Bios_Reset();
    Bios_Attach(nullptr);
  }
  HeadlessTerminal term_;
};

struct TeletypeCase {
  const char* name;
  std::string text;
  std::string row0, row1;
  int cur_row, cur_col;
};

TEST_F(Console, TeletypeControls) {
  // A tab at column 8 is already on a stop and moves on to 16, so the x is drawn there and the
  // cursor ends at 17.
  const TeletypeCase kCases[] = {
      {"newline is CR LF", "Hello\nWorld", "Hello", "World", 1, 5},
      {"carriage return", "abc\rX", "Xbc", "", 0, 1},
      {"backspace moves, does not erase", "abc\b\bZ", "aZc", "", 0, 2},
      {"backspace stops at column 0", "\b\bq", "q", "", 0, 1},
      {"tab to the next multiple of 8", "a\tb", "a       b", "", 0, 9},
      {"tab from a tab stop", "12345678\tx", "12345678        x", "", 0, 17},
      {"long line wraps", std::string(80, '=') + "ab", std::string(80, '='), "ab", 1, 2},
      {"bell is not shown", "a\ab", "ab", "", 0, 2},
  };
  for (const auto& c : kCases) {
    Video_Clear();
    Video_SetCursorPos(0, 0);
    Con_Write(c.text.data(), c.text.size());
    EXPECT_EQ(Row(0), c.row0) << c.name;
    EXPECT_EQ(Row(1), c.row1) << c.name;
    EXPECT_EQ(Video_GetCursor().row, c.cur_row) << c.name;
    EXPECT_EQ(Video_GetCursor().col, c.cur_col) << c.name;
  }
}

TEST_F(Console, CharactersKeepTheCellAttribute) {
  Video_At(2, 4).attr = 0x1F;
  Video_SetCursorPos(2, 4);
  Con_PutChar('Q');
  EXPECT_EQ(Video_At(2, 4), (Cell{'Q', 0x1F}));
}

TEST_F(Console, BottomLineScrollsTheScreenUp) {
  for (int c = 0; c < kScreenCols; ++c) Video_At(24, c).attr = 0x4F;
  // From row 0, 24 newlines reach the bottom row and the other 6 scroll, so L00 to L05 are lost
  // and L29 ends on row 23.
  for (int i = 0; i < 30; ++i) Con_Printf("L%02d\n", i);
  EXPECT_EQ(Row(0), "L06");
  EXPECT_EQ(Row(23), "L29");
  EXPECT_EQ(Row(24), "");
  // The row scrolled in is blank with attribute 0x07 and does not inherit 0x4F.
  for (int c = 0; c < kScreenCols; ++c) ASSERT_EQ(Video_At(24, c).attr, 0x07) << c;
  EXPECT_EQ(Video_GetCursor().row, 24);
  EXPECT_EQ(Video_GetCursor().col, 0);
}

TEST_F(Console, BellRingsTheTerminal) {
  Con_Puts("\a\a");
  Con_PutChar('\a');
  EXPECT_EQ(term_.bells(), 3);
}

TEST_F(Console, MirrorGetsTheSameText) {
  Cell mirror[kScreenRows * kScreenCols];
  // The filler shows which cells were touched: text replaces the character but keeps 0x30, and
  // only the scrolled-in row gets 0x07.
  for (Cell& m : mirror) m = Cell{'.', 0x30};
  Con_SetMirror(mirror);
  Video_SetCursorPos(24, 0);
  Con_Puts("Hi\n");
  // The line scrolled up one row in both.
  EXPECT_EQ(Row(23), "Hi");
  EXPECT_EQ(mirror[23 * kScreenCols + 0], (Cell{'H', 0x30}));
  EXPECT_EQ(mirror[23 * kScreenCols + 2], (Cell{'.', 0x30}));
  EXPECT_EQ(mirror[24 * kScreenCols + 0], (Cell{' ', 0x07}));
  EXPECT_EQ(mirror[22 * kScreenCols + 0], (Cell{'.', 0x30}));
}

TEST_F(Console, TranscriptKeepsEverything) {
  Con_Puts("one ");
  EXPECT_EQ(Con_Printf("%s=%d ", "two", 2), 6);
  Con_PutChar('3');
  Con_Write("4\n", 2);
  // A long result must be neither cut in the transcript nor miscounted.
  std::string big(1000, 'x');
  EXPECT_EQ(Con_Printf("%s", big.c_str()), 1000);
  EXPECT_EQ(Con_Transcript(), "one two=2 34\n" + big);
}

TEST_F(Console, WithoutTheScreenTextGoesToStandardOutput) {
  Bios_Stop();
  // Blanks the cells so that the last check can show that nothing was drawn.
  Video_Clear();
  FdCapture out(1);
  Con_Printf("Error: %d\n", 7);
  Con_PutChar('!');
  EXPECT_EQ(out.Stop(), "Error: 7\n!");
  EXPECT_EQ(Row(0), "");
}

TEST_F(Console, StandardErrorWaitsForTheScreenToBeGivenBack) {
  FdCapture err(2);
  // The count is returned although the text is only held: "MU_ERROR: x" has 11 characters.
  EXPECT_EQ(Err_Printf("MU_ERROR: %s", "x"), 11);
  EXPECT_EQ(Err_Pending(), "MU_ERROR: x");
  Bios_Stop();
  EXPECT_EQ(Err_Pending(), "");
  Err_Printf("later");  // not started: at once
  EXPECT_EQ(err.Stop(), "MU_ERROR: xlater");
}

}  // namespace
