#pragma once
// The viewer without its window: three pages of one stored file, the marks
// of every page met, the line offset and the shift. Pages are decoded on
// demand from the nearest 128-byte block, so only the End scan ever passes
// over the content from its start.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "container/cipher.h"
#include "container/open_container.h"
#include "container/records.h"
#include "viewer/view_page.h"

enum View_Command : uint8_t {
  kViewEsc = 0,
  kViewUp = 1,
  kViewDown = 2,
  kViewRight = 3,
  kViewLeft = 4,
  kViewPgUp = 5,
  kViewPgDn = 6,
  kViewEnd = 7,
  kViewHome = 8,
};

// How the window must follow the last command.
enum View_Draw : uint8_t { kDrawNone, kDrawRedraw, kDrawScrollDown, kDrawScrollUp, kDrawShift };

constexpr int kShiftRight = 58;

// Page results.
constexpr int kPageMore = 0;
constexpr int kPageBeyond = -1;
constexpr int kPageNoMemory = -2;
constexpr int kPageAtHome = -4;
constexpr int kPageAtEnd = -5;

class View_Model {
 public:
  // content_start: container offset of the entry's first content byte.
  View_Model(CFS_Container* container, int64_t content_start, const CFS_File_Entry& entry);
  ~View_Model();
  View_Model(const View_Model&) = delete;
  View_Model& operator=(const View_Model&) = delete;

  // False when no state table could be had; nothing can be shown then.
  bool Ready() const { return ready_; }

  // One command of the command loop; its page result (0, -4 and -5 are
  // normal). stop is asked once per page of an End scan; true ends it.
  int Command(View_Command command, const std::function<bool()>& stop = {});

  // The page movements themselves.
  int Home();
  int Down();
  int Up();
  int End(const std::function<bool()>& stop = {});

  const View_Page& Page(int i) const { return pages_[i]; }
  int Offset() const { return offset_; }
  int Shift() const { return shift_; }
  int Bells() const { return bells_; }
  View_Draw Last_Draw() const { return draw_; }
  // The line in row 0..14 of the view (empty when absent).
  const std::string& Shown(int row) const;
  // Content bytes decoded since the model was made.
  uint64_t Decoded() const { return decoded_; }
  size_t Marks() const { return marks_.size(); }

 private:
  struct Mark {
    int64_t position = 0;
    bool end = false;
  };
  // next: where the following page starts (0), or pos itself (-5).
  int Read_Page(int64_t pos, View_Page* page, int64_t* next, bool store);
  // The mark after mark, made when missing, put at position.
  size_t Link(size_t mark, int64_t position);
  // Marks every page from the last known mark to the last page; kPageMore
  // when stop ended it first, kPageAtEnd when the last page is known.
  int Scan(const std::function<bool()>& stop);
  void Bell() { ++bells_; }

  FILE* stream_;
  int64_t start_;
  int64_t size_;
  CFS_Content content_;
  bool ready_;
  View_Page pages_[3];
  std::vector<Mark> marks_;  // content order; marks_[0] is the content start
  size_t current_ = 0;
  int offset_ = 0;
  int shift_ = 0;
  int bells_ = 0;
  View_Draw draw_ = kDrawNone;
  uint64_t decoded_ = 0;
  std::vector<uint8_t> work_;
};
