#pragma once
// Listings printed on an open engine: the lines of a stored file (Print
// File) and a branch of a stored tree (Print Directory). No menus here; the
// caller makes the printer ready and says how to notice an abort.
#include <cstdint>
#include <cstdio>
#include <functional>

#include "platform/user_io/user_io.h"

struct CT_Node;

// Both listings print between these limits, in inches.
constexpr double kPrintLeft = 0.25;
constexpr double kPrintRight = 8.25;
constexpr int kPrintLineSize = 128;  // characters of one line read from a content

struct Print_Job {
  // Opens or checks the printer and resets it (printer setup's PRN_Ready);
  // empty: the engine must already be open.
  std::function<bool()> ready;
  // Asked before every line and after every copy; null: never stops.
  Abort_Poll* abort = nullptr;
};

// Prints one line between the limits, justified, continuing the printed
// line; what does not fit goes on further lines.
void PRN_Print_Part(double left, double right, const char* text);

// The line reader: empties what it carries over from the last content.
void CFS_Print_Reader_Reset();
// The next line of the content of size bytes starting at container offset
// start, the stream standing where reading goes on: at most capacity
// characters, through its line feed, or capacity - 3 characters and CR LF
// when the line is longer. line holds capacity + 1 bytes; length (may be
// null) gets the characters delivered, which may include NULs. False at the
// content's end or when nothing could be read.
bool CFS_Read_Line(char* line, int capacity, FILE* stream, int64_t start, int32_t size,
                   int* length = nullptr);

// Prints copies of the content of size bytes at the stream's position under
// the heading "Contents of File: <path>". True when every copy was sent
// whole; false also when the content could not be read to its end (the copy
// still ends its page). aborted tells whether the job's abort poll stopped
// it.
bool CFS_Print_Content(FILE* stream, const char* path, uint16_t copies, int32_t size, bool* aborted,
                       const Print_Job& job);

// Prints copies of node's branch as an indented tree drawn with code page 437
// line characters. False when the printer was not ready or the device
// failed.
bool CFS_Print_Branch(double left, double right, int copies, const CT_Node* node,
                      const Print_Job& job);
