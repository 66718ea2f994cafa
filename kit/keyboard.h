#pragma once
#include <cstdint>

#include "platform/term/pc_key.h"

// The key record handed to keyboard filters. A filter may change the key and
// its availability and may rewrite the BIOS queue (with interrupts disabled);
// the key it leaves in the record is the one delivered, and a delivered key
// that came from the queue is then removed from its front.
struct KeyRecord {
  int16_t avail = 0;  // nonzero: a key is there
  uint8_t ch = 0;
  uint8_t scan = 0;
  int16_t remove = 1;  // the key is to be taken out of the queue
};
using KeyFilterFn = void (*)(KeyRecord* key, int v1, int v2);

// The kit's filter hook, called for every key it is about to deliver.
extern KeyFilterFn Key_Filter;

// Sets Key_Filter for a scope and puts the one before back at its end.
class Scoped_Key_Filter {
 public:
  explicit Scoped_Key_Filter(KeyFilterFn filter) : saved_(Key_Filter) { Key_Filter = filter; }
  ~Scoped_Key_Filter() { Key_Filter = saved_; }
  Scoped_Key_Filter(const Scoped_Key_Filter&) = delete;
  Scoped_Key_Filter& operator=(const Scoped_Key_Filter&) = delete;

 private:
  KeyFilterFn saved_;
};

// Looks at the keyboard without waiting; 1 when a key is there after the filter.
int KB_Poll(KeyFilterFn filter, int v1, int v2, PcKey* key, int remove);
// Waits for the next key through the filter.
PcKey KB_Wait(KeyFilterFn filter, int v1, int v2);
// Drops all waiting keys; returns how many.
int KB_Flush();
// 0 = front, 1 = end. Returns 0, or 1 when the queue is full.
int KB_Stuff(int where, uint8_t ch, uint8_t scan);
// Who is reading text says how much of a paste fits (see Bios_SetPasteRoom):
// room gets the characters the field still takes, takes_enter whether a line
// end may end it. Returns the previous one, to be put back afterwards.
using KB_PasteRoomFn = bool (*)(int* room, bool* takes_enter);
KB_PasteRoomFn KB_SetPasteRoom(KB_PasteRoomFn room);
// BIOS teletype beep.
void KB_Beep();
