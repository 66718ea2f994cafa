#include "platform/bios/keyboard_queue.h"

#include <cstdint>

#include "platform/term/signals.h"

namespace {

// Offsets in the BIOS data area, so head and tail move exactly as there.
constexpr int kStart = 0x1E;
constexpr int kEnd = 0x3E;  // one past the last slot

uint16_t g_ring[16];
volatile int g_head = kStart;
volatile int g_tail = kStart;

int Next(int off) {
  return off + 2 == kEnd ? kStart : off + 2;
}
int Prev(int off) {
  return off == kStart ? kEnd - 2 : off - 2;
}
uint16_t& Slot(int off) {
  return g_ring[(off - kStart) / 2];
}
uint16_t Word(PcKey k) {
  return static_cast<uint16_t>(k.scan << 8 | k.ch);
}
PcKey KeyOf(uint16_t w) {
  return PcKey{static_cast<uint8_t>(w & 0xFF), static_cast<uint8_t>(w >> 8)};
}

// One more key must not make tail meet head, or the ring would look empty.
int PutEnd(PcKey key) {
  int next = Next(g_tail);
  if (next == g_head) return 1;
  Slot(g_tail) = Word(key);
  g_tail = next;
  return 0;
}

int PutFront(PcKey key) {
  int prev = Prev(g_head);
  if (prev == g_tail) return 1;
  Slot(prev) = Word(key);
  g_head = prev;
  return 0;
}

int Count() {
  return ((g_tail - g_head + (kEnd - kStart)) % (kEnd - kStart)) / 2;
}

// Keeps the break handler out while the ring changes.
class Guard {
 public:
  Guard() : prev_(Sig_Enable(0)) {}
  ~Guard() { Sig_Enable(prev_); }

 private:
  int prev_;
};

}  // namespace

int Kbq_PutEnd(PcKey key) {
  Guard g;
  return PutEnd(key);
}

int Kbq_PutFront(PcKey key) {
  Guard g;
  return PutFront(key);
}

bool Kbq_Peek(PcKey* key) {
  Guard g;
  if (g_head == g_tail) return false;
  if (key) *key = KeyOf(Slot(g_head));
  return true;
}

bool Kbq_Get(PcKey* key) {
  Guard g;
  if (g_head == g_tail) return false;
  if (key) *key = KeyOf(Slot(g_head));
  // A read key leaves no trace: it may be part of a password.
  Slot(g_head) = 0;
  g_head = Next(g_head);
  return true;
}

int Kbq_Flush() {
  Guard g;
  int n = Count();
  while (g_head != g_tail) {
    Slot(g_head) = 0;
    g_head = Next(g_head);
  }
  return n;
}

int Kbq_Count() {
  Guard g;
  return Count();
}

int Kbq_PutFrontFromSignal(PcKey key) {
  return PutFront(key);
}

int Kbq_PutEndFromSignal(PcKey key) {
  return PutEnd(key);
}

void Kbq_Reset() {
  Guard g;
  for (auto& w : g_ring) w = 0;
  g_head = kStart;
  g_tail = kStart;
}
