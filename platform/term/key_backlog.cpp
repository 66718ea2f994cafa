/*
 * Stores keys in a ring starting at head_, and tracks the paste being received so that its end
 * mark can report lost keys.
 */
#include "platform/term/key_backlog.h"

#include <string.h>

KeyBacklog::~KeyBacklog() {
  explicit_bzero(slots_, sizeof slots_);
}

void KeyBacklog::put(const DecodedKey& key) {
  if (key.kind == KeyKind::kPasteBegin) {
    open_paste_ = true;
    open_paste_keys_ = 0;
    open_paste_overflow_ = false;
  } else if (open_paste_ && key.kind != KeyKind::kPasteEnd) {
    // Key 1024 of a paste passes this test; key 1025 sets the flag and is dropped. The end mark is
    // not counted.
    if (++open_paste_keys_ > kMaxPaste) {
      open_paste_overflow_ = true;
      return;
    }
  }
  // The reader only reads while there is room for all it may decode.
  if (count_ == kCapacity) return;
  DecodedKey& slot = slots_[(head_ + count_) % kCapacity];
  slot = key;
  if (key.kind == KeyKind::kPasteEnd) {
    if (open_paste_overflow_) slot.key.ch = kTooLongMark;
    open_paste_ = false;
  }
  ++count_;
}

void KeyBacklog::pop() {
  if (count_ == 0) return;
  explicit_bzero(&slots_[head_], sizeof slots_[head_]);
  head_ = (head_ + 1) % kCapacity;
  --count_;
}

long KeyBacklog::paste_end() const {
  // Entry 0 is taken to be the begin mark, so an empty paste gives 1.
  for (size_t i = 1; i < count_; ++i)
    if (slots_[(head_ + i) % kCapacity].kind == KeyKind::kPasteEnd) return static_cast<long>(i);
  return -1;
}

void KeyBacklog::clear() {
  explicit_bzero(slots_, sizeof slots_);
  head_ = count_ = 0;
  open_paste_ = false;
  open_paste_keys_ = 0;
  open_paste_overflow_ = false;
}
