#include "platform/bios/console.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/bios/bios.h"
#include "platform/bios/video.h"
#include "platform/term/terminal.h"

namespace {

std::string g_transcript;
std::string g_err;
Cell* g_mirror = nullptr;
// What the console wrote since the user last pressed a key, drawn over the
// windows at every composition so a redraw cannot hide it unread.
Cell g_kept[kScreenRows * kScreenCols];
bool g_is_kept[kScreenRows * kScreenCols];
bool g_any_kept = false;

void WriteFd(int fd, const char* p, size_t n) {
  // Keep the order with whatever stdio still holds.
  fflush(fd == 1 ? stdout : stderr);
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
}

template <typename T>
void ScrollUp(T* cells, T blank) {
  std::memmove(cells, cells + kScreenCols, sizeof(T) * kScreenCols * (kScreenRows - 1));
  for (int c = 0; c < kScreenCols; ++c) cells[(kScreenRows - 1) * kScreenCols + c] = blank;
}

// Both the screen and the desktop copy under the windows get every change.
void PutCell(int row, int col, uint8_t ch) {
  Cell& cell = Video_At(row, col);
  cell.ch = ch;
  int i = row * kScreenCols + col;
  if (g_mirror) g_mirror[i].ch = ch;
  g_kept[i] = cell;
  g_is_kept[i] = true;
  g_any_kept = true;
}

void Scroll() {
  ScrollUp(Video_Cells(), Cell{' ', 0x07});
  if (g_mirror) ScrollUp(g_mirror, Cell{' ', 0x07});
  if (g_any_kept) {
    ScrollUp(g_kept, Cell{' ', 0x07});
    ScrollUp(g_is_kept, false);
  }
}

// The BIOS teletype: the character goes where the cursor is and keeps the
// cell's attribute; the cursor moves on, wraps and scrolls at the bottom.
void Teletype(uint8_t ch, int& row, int& col) {
  auto line_feed = [&] {
    if (++row >= kScreenRows) {
      row = kScreenRows - 1;
      Scroll();
    }
  };
  switch (ch) {
    case '\a':
      if (Terminal* t = Bios_Terminal()) t->bell();
      return;
    case '\b':
      if (col > 0) --col;
      return;
    case '\r':
      col = 0;
      return;
    case '\n':  // text output ends lines with CR LF
      col = 0;
      line_feed();
      return;
    case '\t':
      do Teletype(' ', row, col);
      while (col % 8 != 0);
      return;
  }
  PutCell(row, col, ch);
  if (++col >= kScreenCols) {
    col = 0;
    line_feed();
  }
}

void Output(const char* text, size_t n) {
  g_transcript.append(text, n);
  if (!Bios_Started()) {
    WriteFd(1, text, n);
    return;
  }
  CursorState cur = Video_GetCursor();
  int row = cur.row, col = cur.col;
  for (size_t i = 0; i < n; ++i) Teletype(static_cast<uint8_t>(text[i]), row, col);
  Video_SetCursorPos(row, col);
}

std::string Format(const char* fmt, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  char small[256];
  int n = vsnprintf(small, sizeof small, fmt, copy);
  va_end(copy);
  if (n < 0) return std::string();
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
  std::vector<char> big(static_cast<size_t>(n) + 1);
  vsnprintf(big.data(), big.size(), fmt, ap);
  return std::string(big.data(), static_cast<size_t>(n));
}

}  // namespace

void Con_SetMirror(Cell* cells) {
  g_mirror = cells;
}

void Con_DrawKept(Cell* screen) {
  if (!g_any_kept) return;
  for (int i = 0; i < kScreenRows * kScreenCols; ++i)
    if (g_is_kept[i]) screen[i] = g_kept[i];
}

void Con_KeySeen() {
  if (!g_any_kept) return;
  std::fill(std::begin(g_is_kept), std::end(g_is_kept), false);
  g_any_kept = false;
}

bool Con_HasKept() {
  return g_any_kept;
}

void Con_Write(const char* text, size_t n) {
  Output(text, n);
}

void Con_Puts(const char* text) {
  Output(text, std::strlen(text));
}

int Con_Printf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string s = Format(fmt, ap);
  va_end(ap);
  Output(s.data(), s.size());
  return static_cast<int>(s.size());
}

void Con_PutChar(char ch) {
  Output(&ch, 1);
}

int Err_Printf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string s = Format(fmt, ap);
  va_end(ap);
  // While the screen is ours, standard error would land in the middle of it.
  if (Bios_Started())
    g_err += s;
  else
    WriteFd(2, s.data(), s.size());
  return static_cast<int>(s.size());
}

std::string Err_Pending() {
  return g_err;
}

void Err_Flush() {
  if (g_err.empty()) return;
  std::string s;
  s.swap(g_err);
  WriteFd(2, s.data(), s.size());
}

std::string Con_Transcript() {
  return g_transcript;
}

void Console_Reset() {
  g_transcript.clear();
  g_err.clear();
  Con_KeySeen();
}
