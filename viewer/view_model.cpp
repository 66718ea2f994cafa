/*
 * Holds three neighbouring pages, the one in hand between its two neighbours, and moves through
 * the content by swapping them and reading one new page. Read_Page decodes and splits a page and
 * tells where the next one starts; Link files that position in marks_, from which Up and End find
 * pages again. Home must come first: it leaves current_ at the mark behind pages_[2], or at the
 * last page's own mark once that page is held, and Down and Up build on this. Command adds the
 * line offset, the bells and the draw kind.
 */
#include "viewer/view_model.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "container/state_table.h"
#include "viewer/page_counter.h"
#include "viewer/scan_reader.h"
#include "viewer/split_lines.h"

namespace {

// Bytes of one block of the End scan.
constexpr size_t kScanRead = 1u << 20;

}  // namespace

View_Model::View_Model(CFS_Container* container, int64_t content_start, const CFS_File_Entry& entry)
    : stream_(CFS_Container_Stream(container)),
      start_(content_start),
      size_(entry.size < 0 ? 0 : entry.size),
      ready_(false),
      work_(kCfsBlock - 1 + kPageBytes) {
  marks_.push_back(Mark{start_, false});
  if (!stream_ || fseeko(stream_, start_, SEEK_SET) != 0) return;
  ready_ = CFS_State_Prepare(static_cast<uint32_t>(size_)) && CFS_Content_Begin(stream_, &content_);
}

View_Model::~View_Model() {
  CFS_State_Release();
}

size_t View_Model::Link(size_t mark, int64_t position) {
  // A page met before has its mark already; the position is written again and its end flag is
  // kept.
  if (mark + 1 == marks_.size()) marks_.push_back(Mark{});
  marks_[mark + 1].position = position;
  return mark + 1;
}

int View_Model::Read_Page(int64_t pos, View_Page* page, int64_t* next, bool store) {
  int64_t left = start_ + size_ - pos;
  if (left < 0) return kPageBeyond;
  auto offset = static_cast<uint32_t>(pos - start_);
  uint32_t block = 0;
  if (!CFS_Content_Seek(&content_, offset, &block)) return kPageBeyond;
  // Decoding begins at a block start, so the r bytes before the page are decoded too and then
  // dropped. With 128-byte blocks, offset 3000 gives block 2944 and r 56.
  size_t r = offset - block;
  size_t n = static_cast<size_t>(std::min<int64_t>(left, kPageBytes));
  size_t got = 0;
  if (fseeko(stream_, start_ + block, SEEK_SET) == 0)
    got = std::fread(work_.data(), 1, r + n, stream_);
  if (got > r) {
    if (!CFS_Content_Decode(&content_, work_.data(), work_.data(), got)) return kPageNoMemory;
    decoded_ += got;
    std::memmove(work_.data(), work_.data() + r, got - r);
    auto k = static_cast<int32_t>(got - r);
    int32_t rest = k;
    if (Split_Lines(page, work_.data(), &rest, store) != 0) return kPageNoMemory;
    // A row takes at most 133 bytes, 131 characters and CR LF, so 15 rows take at most 1995 of the
    // 2000. Nothing left over therefore means that the bytes ran out, and this is the last page.
    if (rest > 0) {
      *next = pos + (k - rest);
      return kPageMore;
    }
  }
  *next = pos;
  return kPageAtEnd;
}

int View_Model::Home() {
  View_Page& p1 = pages_[1];
  if (p1.flags & kPageFirst) return kPageAtHome;
  marks_[0].position = start_;
  for (View_Page& p : pages_) p.Empty();
  int64_t pos = 0;
  int result = Read_Page(start_, &p1, &pos, true);
  if (result == kPageAtEnd) {
    p1.flags = kPageFirst | kPageLast;
    marks_[0].end = true;
    current_ = 0;
    return result;
  }
  if (result != kPageMore) return result;
  p1.flags = kPageFirst;
  size_t next = Link(0, pos);
  result = Read_Page(pos, &pages_[2], &pos, true);
  if (result == kPageAtEnd) {
    pages_[2].flags = kPageLast;
    marks_[next].end = true;
    current_ = next;
  } else if (result == kPageMore) {
    current_ = Link(next, pos);
  }
  return result;
}

int View_Model::Down() {
  if (pages_[1].flags & kPageLast) return kPageAtEnd;
  std::swap(pages_[0], pages_[1]);  // P0 <- P1, P1 <- old P0
  std::swap(pages_[1], pages_[2]);  // P1 <- P2, P2 <- old P0
  pages_[2].Empty();
  // The last page has moved into pages_[1]: nothing is read, pages_[2] stays empty and current_
  // already names this page.
  if (pages_[1].flags & kPageLast) return kPageAtEnd;
  int64_t pos = 0;
  int result = Read_Page(marks_[current_].position, &pages_[2], &pos, true);
  if (result == kPageAtEnd) {
    pages_[2].flags = kPageLast;
    marks_[current_].end = true;
  } else if (result == kPageMore) {
    current_ = Link(current_, pos);
  }
  return result;
}

int View_Model::Up() {
  if (pages_[1].flags & kPageFirst) return kPageMore;
  // Steps back from current_ to the page before pages_[0]. With page 5 in hand and current_ at 7,
  // that is page 3; when pages_[2] or pages_[1] is the last page, current_ stands at 6 or 5
  // instead.
  int steps = 4;
  if (pages_[1].flags & kPageLast)
    steps = 2;
  else if (pages_[2].flags & kPageLast)
    steps = 3;
  auto back = static_cast<int64_t>(current_) - steps;
  // Off the list's start on the last step: P0 is the first page.
  if (back < -1) return kPageMore;
  std::swap(pages_[2], pages_[1]);  // P2 <- P1, P1 <- old P2
  std::swap(pages_[1], pages_[0]);  // P1 <- P0, P0 <- old P2
  pages_[0].Empty();
  // The other two cases need no change: a last page 6 that leaves pages_[2] is now the page behind
  // it, and a last page 5 that moves into pages_[2] keeps its own mark.
  if (steps == 4) --current_;
  if (back < 0) return kPageMore;
  auto mark = static_cast<size_t>(back);
  int64_t pos = 0;
  int result = Read_Page(marks_[mark].position, &pages_[0], &pos, true);
  if (marks_[mark].position == start_) pages_[0].flags |= kPageFirst;
  return result;
}

int View_Model::Scan(const std::function<bool()>& stop) {
  int64_t pos = marks_[current_].position;
  uint32_t block = 0;
  if (!CFS_Content_Seek(&content_, static_cast<uint32_t>(pos - start_), &block)) return kPageBeyond;
  int64_t at = start_ + block;  // where the next block starts
  size_t skip = static_cast<size_t>(pos - at);
  const int64_t end = start_ + size_;
  if (fseeko(stream_, at, SEEK_SET) != 0) at = end;
  if (stop && stop()) return kPageMore;
  // Large blocks read and decoded ahead on threads of their own: the scan
  // passes over the whole content, once.
  Scan_Reader reader(stream_, &content_, end - at, kScanRead);
  if (!reader.ok()) return kPageNoMemory;
  auto finish = [&](int result) {
    // Stopped first: only then is the decoded count final, and End may use the stream and the
    // cipher for its pages.
    reader.Stop();
    decoded_ += reader.Decoded();
    return result;
  };
  Page_Counter counter;
  for (;;) {
    size_t got = 0;
    bool failed = false;
    const uint8_t* data = reader.Next(&got, &failed);
    if (failed) return finish(kPageNoMemory);
    if (!data || got <= skip) break;
    size_t i = skip;
    skip = 0;
    for (;;) {
      bool done = false;
      i += counter.Feed(data + i, got - i, &done);
      if (!done) break;
      current_ = Link(current_, at + static_cast<int64_t>(i));
      if (stop && stop()) return finish(kPageMore);
    }
    at += static_cast<int64_t>(got);
  }
  marks_[current_].end = true;
  return finish(kPageAtEnd);
}

int View_Model::End(const std::function<bool()>& stop) {
  if (pages_[1].flags & kPageLast) return kPageAtEnd;
  current_ = marks_.size() - 1;
  // The end flag is set once the mark's page is known to be the last, so a later End needs no
  // scan.
  if (!marks_[current_].end) {
    int scan = Scan(stop);
    if (scan != kPageAtEnd) return scan;
  }
  if (current_ == 0) return kPageBeyond;
  size_t before = current_ - 1;
  for (View_Page& p : pages_) p.Empty();
  int64_t pos = 0;
  int result = Read_Page(marks_[before].position, &pages_[0], &pos, true);
  if (result != kPageMore) return result;
  if (marks_[before].position == start_) pages_[0].flags |= kPageFirst;
  result = Read_Page(marks_[current_].position, &pages_[1], &pos, true);
  pages_[1].flags |= kPageLast;
  return result;
}

const std::string& View_Model::Shown(int row) const {
  int line = offset_ + row;
  int page = 1;
  if (line < 0) {
    page = 0;
    line += kViewRows;
  } else if (line >= kViewRows) {
    page = 2;
    line -= kViewRows;
  }
  return pages_[page].lines.at(static_cast<size_t>(line));
}

int View_Model::Command(View_Command command, const std::function<bool()>& stop) {
  draw_ = kDrawNone;
  const bool first = pages_[1].flags & kPageFirst;
  const bool last = pages_[1].flags & kPageLast;
  int result = kPageMore;
  auto redraw_on = [&](int r) {
    if (r == kPageMore || r == kPageAtEnd) draw_ = kDrawRedraw;
  };
  switch (command) {
    case kViewUp:
      if (first && offset_ == 1) {
        offset_ = 0;
        draw_ = kDrawRedraw;
      } else if (first && offset_ == 0) {
        Bell();
      } else {
        // At -15 the view covers pages_[0] exactly; Up moves that page into pages_[1], where
        // offset 0 shows the same lines.
        if (--offset_ == -kViewRows) {
          offset_ = 0;
          result = Up();
        }
        draw_ = kDrawScrollDown;
      }
      break;
    case kViewDown:
      // The last page can be in hand with a negative offset after kViewUp; then there are still
      // lines to come, until the offset is 0.
      if (last && offset_ == 0) {
        Bell();
      } else {
        if (++offset_ == kViewRows) {
          offset_ = 0;
          result = Down();
        }
        draw_ = kDrawScrollUp;
      }
      break;
    case kViewRight:
      if (shift_ == kShiftRight) {
        Bell();
      } else {
        shift_ = kShiftRight;
        draw_ = kDrawShift;
      }
      break;
    case kViewLeft:
      if (shift_ == 0) {
        Bell();
      } else {
        shift_ = 0;
        draw_ = kDrawShift;
      }
      break;
    case kViewPgUp:
      if (first && offset_ != 0) {
        offset_ = 0;
        draw_ = kDrawRedraw;
      } else if (first) {
        Bell();
      } else {
        // The offset is kept across a page jump, except onto the first page, where a negative one
        // would reach before the content.
        if (pages_[0].flags & kPageFirst) offset_ = 0;
        result = Up();
        redraw_on(result);
      }
      break;
    case kViewPgDn:
      if (last && offset_ == 0) {
        Bell();
      } else {
        result = Down();
        // kPageAtEnd comes when the last page is now in hand or was just read into pages_[2]; the
        // view is lined up with the page in hand in both cases.
        if (result == kPageAtEnd) offset_ = 0;
        redraw_on(result);
      }
      break;
    case kViewEnd:
      if (last) {
        offset_ = 0;
        draw_ = kDrawRedraw;
        Bell();
      } else {
        offset_ = 0;
        result = End(stop);
        redraw_on(result);
      }
      break;
    case kViewHome:
      if (first) {
        Bell();
      } else {
        offset_ = 0;
        result = Home();
        redraw_on(result);
      }
      break;
    case kViewEsc:
      break;
  }
  return result;
}
