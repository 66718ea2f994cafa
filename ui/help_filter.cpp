#include "kit/help.h"
#include "platform/bios/keyboard_queue.h"
#include "ui/abort.h"
#include "ui/help_topics.h"
#include "ui/key_lines.h"
#include "ui/menu_layer.h"

void Help_KeyFilter(KeyRecord* key, int v1, int v2) {
  Break_KeyFilter(key, v1, v2);
  if (!key->avail || key->ch != 0x00 || key->scan != 0x3B) return;
  // Take F1 off the queue first: the help display reads keys of its own.
  if (key->remove) {
    PcKey f1;
    Kbq_Get(&f1);
    key->remove = 0;
  }
  Show_Help();
}

void Show_Help() {
  Window current = WN_Current();
  {
    Scoped_Key_Filter filter(Break_KeyFilter);
    Key_Line key_line(kKeysHelpPage);
    if (!HL_Show(Help_Name_Buffer, Help_Topic, nullptr, nullptr, 8)) KT_SetError(0);
  }
  WN_Select(current);
  if (current) WN_Refresh(current);
}
