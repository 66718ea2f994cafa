#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/term/key_decoder.h"

// The terminal layer's own store of decoded keys: what the terminal sent waits
// here until the BIOS ring has room, so nothing typed or pasted is lost. A
// fixed ring whose slots are wiped as they are taken (keys may be a password).
class KeyBacklog final : public KeySink {
 public:
  static constexpr size_t kCapacity = 4096;
  // Keys of one paste beyond this are not kept; the paste is then refused.
  static constexpr size_t kMaxPaste = 1024;

  KeyBacklog() = default;
  ~KeyBacklog();
  KeyBacklog(const KeyBacklog&) = delete;
  KeyBacklog& operator=(const KeyBacklog&) = delete;

  void put(const DecodedKey& key) override;
  bool empty() const { return count_ == 0; }
  size_t size() const { return count_; }
  size_t room() const { return kCapacity - count_; }
  // i-th entry from the front (i < size()).
  DecodedKey& at(size_t i) { return slots_[(head_ + i) % kCapacity]; }
  // Takes the front entry off and wipes its slot.
  void pop();
  // Index of the end of the paste opened at the front, or -1 while it is still coming.
  long paste_end() const;
  void clear();

  // The end mark of a paste that lost keys for being too long carries this.
  static constexpr uint8_t kTooLongMark = 1;

 private:
  DecodedKey slots_[kCapacity] = {};
  size_t head_ = 0;
  size_t count_ = 0;
  bool open_paste_ = false;
  size_t open_paste_keys_ = 0;
  bool open_paste_overflow_ = false;
};
