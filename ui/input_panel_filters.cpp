// Key filters of input fields. Both see the field being edited through
// IP_Edit_State; these two only need the panel key table.
#include "platform/bios/keyboard_queue.h"
#include "ui/input_panel.h"
#include "ui/menu_layer.h"

namespace {

bool IntegerKey(uint8_t ch, uint8_t scan) {
  if (ch >= '0' && ch <= '9')
    return (scan >= 0x02 && scan <= 0x0B) || (scan >= 0x47 && scan <= 0x52);
  if (ch == 0x00) return scan >= 0x30 && scan <= 0x39;
  if (ch == '-') return scan == 0x0C || scan == 0x4A;
  return false;
}

bool InTable(const KeyRecord* key) {
  return IP_KeyLookup(PcKey{key->ch, key->scan}) != 0;
}

}  // namespace

void IP_DropKey(KeyRecord* key) {
  // A dropped key left in the queue would be offered again at once.
  if (key->avail && key->remove) {
    PcKey dropped;
    Kbq_Get(&dropped);
  }
  key->avail = 0;
}

void IP_DefaultFilter(KeyRecord* key, int v1, int v2) {
  Help_KeyFilter(key, v1, v2);
  if (!key->avail || InTable(key)) return;
  if (key->ch >= 0x20 && key->ch <= 0x7E) return;
  KB_Beep();
  IP_DropKey(key);
}

void IP_IntFilter(KeyRecord* key, int v1, int v2) {
  Help_KeyFilter(key, v1, v2);
  if (!key->avail || InTable(key) || IntegerKey(key->ch, key->scan)) return;
  KB_Beep();
  IP_DropKey(key);
}
