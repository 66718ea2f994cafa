#include "kit/keyboard.h"

#include "platform/bios/bios.h"
#include "platform/bios/console.h"
#include "platform/bios/keyboard_queue.h"

KeyFilterFn Key_Filter = nullptr;

namespace {

// How long one idle turn waits for the terminal while a read has no key.
constexpr int kIdleWaitMs = 50;

// Looks at the front key, lets the filter see it, and delivers what the
// filter leaves; a delivered key is taken from the queue's front.
bool Offer(KeyFilterFn filter, int v1, int v2, PcKey* key, int remove) {
  PcKey front;
  KeyRecord rec;
  rec.avail = Kbq_Peek(&front) ? 1 : 0;
  rec.ch = front.ch;
  rec.scan = front.scan;
  rec.remove = static_cast<int16_t>(remove);
  if (!rec.avail) rec.ch = rec.scan = 0;
  // A key the user typed means console text on the screen has been seen.
  if (rec.avail) Con_KeySeen();
  if (filter) filter(&rec, v1, v2);
  if (!rec.avail) return false;
  if (rec.remove) {
    PcKey dropped;
    Kbq_Get(&dropped);
  }
  if (key) *key = PcKey{rec.ch, rec.scan};
  return true;
}

}  // namespace

int KB_Poll(KeyFilterFn filter, int v1, int v2, PcKey* key, int remove) {
  Bios_Service(0);
  return Offer(filter, v1, v2, key, remove) ? 1 : 0;
}

PcKey KB_Wait(KeyFilterFn filter, int v1, int v2) {
  PcKey key;
  // The filter sees the empty queue before any wait: after a break it puts
  // Esc there, so reads return at once.
  while (!Offer(filter, v1, v2, &key, 1)) Bios_Service(kIdleWaitMs);
  return key;
}

int KB_Flush() {
  return Kbq_Flush();
}

int KB_Stuff(int where, uint8_t ch, uint8_t scan) {
  PcKey key{ch, scan};
  return where == 0 ? Kbq_PutFront(key) : Kbq_PutEnd(key);
}

KB_PasteRoomFn KB_SetPasteRoom(KB_PasteRoomFn room) {
  KB_PasteRoomFn before = Bios_PasteRoom();
  Bios_SetPasteRoom(room);
  return before;
}

void KB_Beep() {
  Con_PutChar('\a');
}
