// The panel: draws the fields, edits them in turn, stores them on confirmation.
#include "ui/input_panel.h"

#include <cstring>

#include "platform/bios/console.h"
#include "ui/help_topics.h"

namespace {

// The scan code fills the high byte: scan 0x48 with character 0 compares as 0x4800.
bool IsKey(uint16_t key, PcKey k) {
  return key == static_cast<uint16_t>(k.scan << 8 | k.ch);
}

// Puts back the window's hold on screen updates as the caller had it.
struct HoldState {
  Window w = nullptr;
  bool shown = false;
  int held = 0;
  // Does nothing for a window that was hidden at entry, since its option was not read or changed.
  void put_back() const {
    if (shown) WN_SetOption(w, kOptHoldUpdates, held);
  }
};

}  // namespace

// Stops at the first failure and leaves the edit buffers loaded so far to the caller, who releases
// them with IP_FreeFields.
int IP_ShowFields(Window w, IP_Field* fields, int count) {
  for (int i = 0; i < count; ++i) {
    IP_Field& f = fields[i];
    if (f.prompt && f.prompt[0]) {
      if (f.prompt_attr_ptr) f.prompt_attr = *f.prompt_attr_ptr;
      int fg, bg;
      IP_AttrColours(f.prompt_attr, &fg, &bg);
      if (!WN_PutText(f.prompt_row, f.prompt_col, 0, f.prompt, fg, bg, 0)) {
        // A failed draw must not return 0, which would read as success, hence the substitute code.
        int err = KT_Error() ? KT_Error() : kErrBadWindow;
        Con_Printf("Level 01  Error %d\n", err);
        return err;
      }
    }
    int err = iploadval(&f);
    if (err) {
      Con_Printf("Level 02  Error %d\n", err);
      return err;
    }
    int cells = f.edit.rows * f.edit.cols;
    if (cells <= 0) {
      Con_Printf("Level 04  Error %d\n", kErrBadArgument);
      return kErrBadArgument;
    }
    auto* shown = static_cast<char*>(IP_Alloc(static_cast<size_t>(cells) + 1));
    if (!shown) {
      Con_Printf("Level 03  Error %d\n", 1);
      return 1;
    }
    // Text beyond the field's cells is not shown. For 1 row of 8 columns, "abc" gives len 3, then
    // 5 blanks, and the NUL at index 8.
    size_t len = strnlen(f.edit_buffer, static_cast<size_t>(cells));
    IP_ShownCopy(shown, f.edit_buffer, len, &f.edit);
    // Has to follow the copy, because the first blank overwrites the NUL that IP_ShownCopy put at
    // len.
    std::memset(shown + len, ' ', static_cast<size_t>(cells) - len);
    shown[cells] = '\0';
    if (f.field_attr_ptr) f.edit.field_attr = *f.field_attr_ptr;
    // The corners are inclusive: column 10 with 8 columns ends at column 17.
    err = IP_WinPutRect(w, f.edit.field_row, f.edit.field_col, f.edit.field_row + f.edit.rows - 1,
                        f.edit.field_col + f.edit.cols - 1, shown, f.edit.field_attr);
    // Released before err is tested, so the failing path does not leak it.
    IP_Free(shown, static_cast<size_t>(cells) + 1);
    if (err) {
      Con_Printf("Level 04  Error %d\n", err);
      return err;
    }
  }
  return 0;
}

void IP_FreeFields(IP_Field* fields, int count) {
  for (int i = 0; i < count; ++i) {
    // The caller's own buffers stay allocated and keep their pointers.
    if (fields[i].edit.type_option & kIpCallerBuffer) continue;
    IP_Free(fields[i].edit_buffer, fields[i].buffer_size);
    fields[i].edit_buffer = nullptr;
  }
}

int ipfields(Window w, const Win_Loc* loc, const Win_Border* border, IP_Field* fields, int count,
             uint16_t* end_key) {
  if (!ipcheck_fields(fields, count)) return kIpRefused;
  if (!w || count <= 0) return kErrBadArgument;

  HoldState hold{w, w->shown, 0};
  WN_Select(w);
  if (hold.shown) {
    WN_GetOption(w, kOptHoldUpdates, &hold.held);
    WN_SetOption(w, kOptHoldUpdates, 1);
  }
  // The panel keys come second because a later pair for the same key wins.
  const IP_KeyPair* lists[] = {IP_Edit_Keys, IP_Panel_Keys, nullptr};
  if (IPinitKB(lists) != 0) {
    hold.put_back();
    return kIpNoKeyTable;
  }
  int err = IP_ShowFields(w, fields, count);
  if (err) {
    IP_FreeFields(fields, count);
    hold.put_back();
    return err;
  }
  // Lifted even if the caller had updates held, so that editing is visible; the caller's hold is
  // set again after the loop. A hidden window is instead displayed only now, with its fields
  // already drawn.
  if (hold.shown) WN_SetOption(w, kOptHoldUpdates, 0);
  if (!hold.shown && !WN_Display(w, loc, 0, 0, 0, 0, border)) {
    IP_FreeFields(fields, count);
    return KT_Error() ? KT_Error() : kErrBadWindow;
  }

  int result = kIpConfirmed;
  uint16_t key = 0;
  {
    // The scope puts the earlier topic back on the error return inside the loop too.
    Scoped_Help_Topic topic(Panel_Help_Topic);
    for (int i = 0;;) {
      IP_Field& f = fields[i];
      if (!f.edit.key_filter) f.edit.key_filter = IP_DefaultFilter;
      result = IP_EditField(w, f.edit_buffer, f.edit_buffer, f.buffer_size, &f.edit, &key,
                            IP_WinSaveCursor, IP_WinSetCursor, IP_WinPutRect);
      if (result != kIpConfirmed && result != kIpEscaped) {
        if (hold.held) WN_SetOption(w, kOptHoldUpdates, 1);
        IP_FreeFields(fields, count);
        return result;
      }
      // Runs after Esc as well, but a refused value then no longer keeps the user in the field.
      // After any other key, kF10 included, the same field is edited again.
      if (ipformat(w, &f) != 0) {
        if (result == kIpEscaped) break;
        continue;  // the value was refused: the same field again
      }
      if (result == kIpEscaped || IsKey(key, pckey::kF10)) break;
      // Scan code 0x48 steps back, other accepting keys step forward, and both wrap: with 3
      // fields, back from 0 gives 2 and forward from 2 gives 0.
      if ((key >> 8) == 0x48)
        i = i == 0 ? count - 1 : i - 1;
      else
        i = i + 1 == count ? 0 : i + 1;
    }
  }
  if (hold.held) WN_SetOption(w, kOptHoldUpdates, 1);

  // After Esc the bound variables keep their values. Storing stops at the first field that fails,
  // with the fields before it already stored.
  if (result != kIpEscaped) {
    for (int i = 0; i < count; ++i) {
      err = ipstoreval(&fields[i]);
      if (err) {
        IP_FreeFields(fields, count);
        return err;
      }
    }
  }
  IP_FreeFields(fields, count);
  // Written only on confirmation or Esc; the error returns leave the caller's value alone.
  if (end_key) *end_key = key;
  return result;
}
