// The terminal key decoder from any bytes a terminal (or whatever is on the
// other end of standard input) may send.
#include <cstdint>
#include <vector>

#include "platform/term/key_decoder.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Every byte at the same moment: how the bytes arrive in reads must not
// change the keys.
void Same_Moment(const uint8_t* data, size_t size) {
  KeyDecoder whole, bytewise, split;
  std::vector<PcKey> whole_keys, bytewise_keys, split_keys;
  whole.feed(data, size, 0, whole_keys);
  for (size_t i = 0; i < size; ++i) bytewise.feed(data + i, 1, 0, bytewise_keys);
  size_t cut = size ? data[0] % (size + 1) : 0;
  split.feed(data, cut, 0, split_keys);
  split.feed(data + cut, size - cut, 0, split_keys);
  FUZZ_REQUIRE(whole_keys == bytewise_keys);
  FUZZ_REQUIRE(whole_keys == split_keys);
  FUZZ_REQUIRE(whole.deadline() == bytewise.deadline());
  // Each key takes at least one byte.
  FUZZ_REQUIRE(whole_keys.size() <= size);

  // What is left waits exactly the Esc wait (an open paste its quiet time),
  // then comes out whole.
  constexpr int64_t kWait = KeyDecoder::kDefaultEscWaitMs;
  constexpr int64_t kQuiet = KeyDecoder::kPasteQuietMs;
  int64_t deadline = whole.deadline();
  FUZZ_REQUIRE(deadline == -1 || deadline == kWait || deadline == kQuiet);
  while (deadline >= 0) {
    size_t before = whole_keys.size();
    whole.tick(deadline - 1, whole_keys);
    FUZZ_REQUIRE(whole_keys.size() == before && whole.deadline() == deadline);
    whole.tick(deadline, whole_keys);
    int64_t next = whole.deadline();
    FUZZ_REQUIRE(next == -1 || next == kQuiet);
    FUZZ_REQUIRE(next == -1 || next > deadline);
    deadline = next;
  }
  FUZZ_REQUIRE(whole_keys.size() <= size);
}

// One byte at a time with a gap between them taken from the first byte, and
// ticks when the decoder asks for them, as the BIOS service loop does.
void Typed(const uint8_t* data, size_t size) {
  if (size == 0) return;
  const int64_t gap = data[0] % 64;
  KeyDecoder decoder;
  std::vector<PcKey> keys;
  int64_t now = 0;
  for (size_t i = 1; i < size; ++i, now += gap) {
    int64_t deadline = decoder.deadline();
    if (deadline >= 0 && deadline <= now) decoder.tick(deadline, keys);
    decoder.feed(data + i, 1, now, keys);
    int64_t next = decoder.deadline();
    FUZZ_REQUIRE(next == -1 || next == now + KeyDecoder::kDefaultEscWaitMs ||
                 next <= now + KeyDecoder::kPasteQuietMs);
  }
  decoder.tick(now + KeyDecoder::kPasteQuietMs, keys);
  FUZZ_REQUIRE(decoder.deadline() == -1);
  FUZZ_REQUIRE(keys.size() <= size - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Same_Moment(data, size);
  Typed(data, size);
  return 0;
}
