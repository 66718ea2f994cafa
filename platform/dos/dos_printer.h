#pragma once
#include <cstddef>
#include <memory>

// A printer as a DOS program names it. Write sends bytes on (buffered),
// Flush passes the buffer on, Close ends the output: a CUPS job is finished
// with the bytes so far, also when the print was given up; a file is put in
// place. The destructor closes what was not closed.
class Dos_Printer_Out {
 public:
  virtual ~Dos_Printer_Out() = default;
  virtual bool Write(const void* data, size_t n) = 0;
  virtual bool Flush() = 0;
  virtual bool Close() = 0;
};

// "LPT1".."LPT9", "PRN" (= LPT1) in any case, or a DOS file path; nullptr on failure.
std::unique_ptr<Dos_Printer_Out> Dos_Open_Printer(const char* device);
