#include <sys/types.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "container/cipher.h"
#include "platform/dos/dos_stream_io.h"
#include "platform/secret/secret_buffer.h"
#include "print/print_engine.h"
#include "print/print_listings.h"

namespace {

constexpr int kReadSize = 128;

// Decoded bytes not yet delivered. The algorithm keeps up to two reads'
// worth: a read comes on top of a carry of up to one line.
struct Line_Reader {
  uint8_t carry[2 * kReadSize];
  int length;
  CFS_Content content;
};

Line_Reader reader;

// Moves the first n carried bytes into line, then CR LF when asked.
void Deliver(char* line, int n, bool line_end, int* length) {
  std::memcpy(line, reader.carry, static_cast<size_t>(n));
  int total = n;
  if (line_end) {
    line[total++] = '\r';
    line[total++] = '\n';
  }
  line[total] = '\0';
  reader.length -= n;
  std::memmove(reader.carry, reader.carry + n, static_cast<size_t>(reader.length));
  Secret_Wipe(reader.carry + reader.length, static_cast<size_t>(n));
  if (length) *length = total;
}

// Index of the line feed that ends a line of at most capacity characters,
// or -1.
int Line_End(int capacity) {
  int limit = reader.length < capacity ? reader.length : capacity;
  const void* lf = std::memchr(reader.carry, '\n', static_cast<size_t>(limit));
  return lf ? static_cast<int>(static_cast<const uint8_t*>(lf) - reader.carry) : -1;
}

// A line from the carry alone: through its line feed, or cut when it is
// longer than a line can be; at the content's end what is left, with CR LF.
bool From_Carry(char* line, int capacity, bool at_end, int* length) {
  int lf = Line_End(capacity);
  if (lf >= 0) {
    Deliver(line, lf + 1, false, length);
    return true;
  }
  int cut = capacity - 3;
  if (reader.length >= capacity || (at_end && reader.length + 2 > capacity)) {
    Deliver(line, cut, true, length);
    return true;
  }
  if (at_end && reader.length > 0) {
    Deliver(line, reader.length, true, length);
    return true;
  }
  return false;
}

// Blanks for the control bytes that are no white space; 80h and up stay.
void Blank_Controls(char* line, int length) {
  for (int i = 0; i < length && i < kPrintLineSize; ++i) {
    auto c = static_cast<unsigned char>(line[i]);
    if (c <= 0x08 || (c >= 0x0E && c <= 0x1F) || c == 0x7F) line[i] = ' ';
  }
}

bool Poll(const Print_Job& job) {
  return job.abort && job.abort->Stop_Requested();
}

}  // namespace

void CFS_Print_Reader_Reset() {
  Secret_Wipe(reader.carry, sizeof reader.carry);
  reader.length = 0;
}

bool CFS_Read_Line(char* line, int capacity, FILE* stream, int64_t start, int32_t size,
                   int* length) {
  line[0] = '\0';
  if (length) *length = 0;
  if (capacity < 4 || capacity > kReadSize || !stream) return false;
  if (From_Carry(line, capacity, false, length)) return true;
  off_t pos = ftello(stream);
  if (pos < 0) return false;
  int64_t left = start + size - pos;
  if (left <= 0) return From_Carry(line, capacity, true, length);
  if (pos == start && !CFS_Content_Begin(stream, &reader.content)) return false;
  auto want = static_cast<size_t>(left < kReadSize ? left : kReadSize);
  uint8_t* into = reader.carry + reader.length;
  size_t got = Dos_FRead(into, want, stream);
  if (got == 0) return false;
  if (!CFS_Content_Decode(&reader.content, into, into, got)) {
    Secret_Wipe(into, got);
    return false;
  }
  reader.length += static_cast<int>(got);
  bool at_end = static_cast<int64_t>(got) == left;
  if (From_Carry(line, capacity, at_end, length)) return true;
  // A short read in the middle: what arrived makes a line.
  int cut = capacity - 3;
  Deliver(line, reader.length < cut ? reader.length : cut, true, length);
  return true;
}

bool CFS_Print_Content(FILE* stream, const char* path, uint16_t copies, int32_t size, bool* aborted,
                       const Print_Job& job) {
  *aborted = false;
  if (job.ready && !job.ready()) return false;
  if (PRN_Get(12) < 0) return false;
  off_t start = ftello(stream);
  if (start < 0) return false;
  PRN_Flush();
  std::string heading = std::string("\002Contents of File: ") + path + "\002\n\n\n";
  char line[kPrintLineSize + 1];
  bool complete = true;
  for (int copy = 0; copy < copies && !*aborted; ++copy) {
    CFS_Print_Reader_Reset();
    PRN_Reset();
    PRN_Font_Select(0);
    PRN_Center(kPrintLeft, kPrintRight, heading.c_str());
    int length = 0;
    while (CFS_Read_Line(line, kPrintLineSize, stream, start, size, &length)) {
      if (Poll(job)) {
        *aborted = true;
        break;
      }
      Blank_Controls(line, length);
      PRN_Print_Part(kPrintLeft, kPrintRight, line);
    }
    // The reader stops early only when the container could not be read.
    if (!*aborted && ftello(stream) != start + size) complete = false;
    PRN_Form_Feed();
    PRN_Flush();
    if (fseeko(stream, start, SEEK_SET) != 0) break;
    if (!*aborted && Poll(job)) *aborted = true;
  }
  Secret_Wipe(line, sizeof line);
  CFS_Print_Reader_Reset();
  bool sent = !PRN_Output_Failed();
  PRN_Reset();
  return complete && sent && !*aborted && !PRN_Output_Failed();
}
