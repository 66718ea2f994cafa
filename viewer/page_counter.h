#pragma once
// Where pages end, found the way Split_Lines breaks lines but without
// keeping them, over bytes that come in pieces: the End scan decodes the
// content once, in large reads, and only counts.
#include <cstddef>
#include <cstdint>

class Page_Counter {
 public:
  // Takes bytes of the page in hand; returns how many it took. *done when
  // the page ended within them (the bytes after those taken start the next
  // page). A page whose 15th line ended is only done once the next byte is
  // seen, since an LF after a CR still belongs to it.
  size_t Feed(const uint8_t* bytes, size_t n, bool* done);

 private:
  // Takes the 64 bytes at p up to a tab or the page's end; how many.
  size_t Window(const uint8_t* p);
  // Takes up to n one-column bytes, fewer when the page fills; how many.
  size_t Take_Run(size_t n);
  void Next_Row() {
    ++row_;
    column_ = 0;
  }
  int row_ = 0;
  int column_ = 0;
  bool after_cr_ = false;
};
