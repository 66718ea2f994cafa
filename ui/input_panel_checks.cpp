#include <cstring>

#include "platform/bios/console.h"
#include "ui/input_panel.h"

int ipcheck_fields(IP_Field* fields, int count) {
  for (int i = 0; i < count; ++i) {
    const IP_Field& f = fields[i];
    if (!f.pvalue) {
      Con_Printf("ipcheck_fields Error - field[%d]->pvalue=NULL\n", i);
      return 0;
    }
    uint16_t max_text = static_cast<uint16_t>(f.buffer_size - 1);
    auto cells = static_cast<unsigned>(f.edit.rows * f.edit.cols);
    // Only a warning: the field shows part of what the buffer may hold.
    if (max_text > cells) {
      Con_Printf("ipcheck_fields Error - field[%d]", i);
      Con_Puts("buffer_size - 1 > dimensions\n");
    }
    if (f.edit.type == kIpText) {
      // Bounded: the caller's text need not end inside its buffer.
      size_t len = strnlen(static_cast<const char*>(f.pvalue), size_t{max_text} + 1);
      if (len > max_text) {
        Con_Printf("ipcheck_fields Error - field[%d]", i);
        Con_Printf("->pvalue=is larger than field[%d]", i);
        Con_Puts("->buffer_size\n");
        return 0;
      }
    } else if (f.edit.type > kIpDouble) {
      Con_Printf("ipcheck_fields Error - field[%d]", i);
      Con_Puts(" has an invalid field type.\n");
      return 0;
    }
  }
  return 1;
}
