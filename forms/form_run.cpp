#include <string>

#include "forms/form.h"
#include "kit/keyboard.h"
#include "platform/term/pc_key.h"
#include "ui/abort.h"

namespace {

bool Editable(const Form_Field* f, int p) {
  if (p < 0 || p >= static_cast<int>(f->picture.size())) return false;
  char pic = f->picture[static_cast<size_t>(p)];
  return pic == kPicLetter || pic == kPicAny;
}

bool Accepts(char pic, uint8_t ch) {
  if (ch < 0x20 || ch > 0x7E) return false;
  if (pic == kPicLetter) return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
  return true;
}

int Size(const Form_Field* f) {
  return static_cast<int>(f->picture.size());
}

// The next editable position after p, or the end of the field.
int Next(const Form_Field* f, int p) {
  for (int q = p + 1; q < Size(f); ++q)
    if (Editable(f, q)) return q;
  return Size(f);
}

// The editable position before p, or p when there is none.
int Prev(const Form_Field* f, int p) {
  for (int q = p - 1; q >= 0; --q)
    if (Editable(f, q)) return q;
  return p;
}

int First(const Form_Field* f) {
  return Editable(f, 0) ? 0 : Next(f, 0);
}

// After the last character typed, so End lets the user add to the text.
int Last(const Form_Field* f) {
  for (int q = Size(f) - 1; q >= 0; --q)
    if (Editable(f, q) && f->text[static_cast<size_t>(q)] != ' ') return Next(f, q);
  return First(f);
}

// Closes the gap within the run of editable positions holding p, so a
// deletion in the path never pulls text across the fixed ":\".
void Delete_At(Form_Field* f, int p) {
  int end = p;
  while (Editable(f, end + 1)) ++end;
  for (int q = p; q < end; ++q)
    f->text[static_cast<size_t>(q)] = f->text[static_cast<size_t>(q) + 1];
  f->text[static_cast<size_t>(end)] = ' ';
}

void Enter_Field(Form* form, int index, bool show_help) {
  form->current = index;
  Form_Field* f = form->fields[static_cast<size_t>(index)].get();
  form->cursor = First(f);
  if (show_help && form->msg) Form_MsgShow(form->msg, f->help);
}

// A refused field takes the cursor back to its start, so the user types
// the value again at once.
bool Leave_Allowed(Form* form, Form_Field* f) {
  if (!f->on_exit || f->on_exit(form, f) != 0) return true;
  form->cursor = First(f);
  return false;
}

void Store(Form* form) {
  for (auto& f : form->fields) {
    if (!f->data) continue;
    std::string text = f->text;
    text.erase(text.find_last_not_of(' ') + 1);
    text.copy(f->data, text.size());
    f->data[text.size()] = '\0';
  }
}

// F10: every field must let the cursor go, the current one first; the
// first that does not keeps it, with what its hook said left on display.
bool Complete_All(Form* form) {
  int n = static_cast<int>(form->fields.size());
  for (int k = 0; k < n; ++k) {
    int i = (form->current + k) % n;
    if (!Leave_Allowed(form, form->fields[static_cast<size_t>(i)].get())) {
      if (i != form->current) Enter_Field(form, i, false);
      return false;
    }
  }
  return true;
}

void Hide_Cursor(Form* form) {
  WN_SetCursor(form->win, false, 6, 7, 0, 0);
}

void Changed(Form* form, Form_Field* f) {
  if (f->validate) f->validate(form, f);
  Form_DrawField(form, f);
}

}  // namespace

int Form_Run(Form* form) {
  if (form->fields.empty()) return 0;
  int n = static_cast<int>(form->fields.size());
  Enter_Field(form, 0, true);
  for (;;) {
    Form_Field* f = form->fields[static_cast<size_t>(form->current)].get();
    WN_SetCursor(form->win, true, 6, 7, f->row, f->field_col() + form->cursor);
    PcKey key = KB_Wait(Break_KeyFilter, 0, 0);
    if (Break_Flag || key == pckey::kEsc) {
      Hide_Cursor(form);
      return kFormEsc;
    }
    bool last = form->current == n - 1;
    if (Is_Enter(key.ch, key.scan) || key == pckey::kTab || key == pckey::kDown) {
      if (!Leave_Allowed(form, f)) continue;
      if (last && Is_Enter(key.ch, key.scan)) {
        Store(form);
        Hide_Cursor(form);
        return 0;
      }
      if (last && key == pckey::kDown) continue;
      Enter_Field(form, (form->current + 1) % n, true);
    } else if (key == pckey::kShiftTab || key == pckey::kUp) {
      if (n == 1 || !Leave_Allowed(form, f)) continue;
      Enter_Field(form, (form->current + n - 1) % n, true);
    } else if (key == pckey::kF10) {
      if (!Complete_All(form)) continue;
      Store(form);
      Hide_Cursor(form);
      return 0;
    } else if (key == pckey::kHome) {
      form->cursor = First(f);
    } else if (key == pckey::kEnd) {
      form->cursor = Last(f);
    } else if (key == pckey::kLeft) {
      form->cursor = Prev(f, form->cursor);
    } else if (key == pckey::kRight) {
      if (form->cursor < Size(f)) form->cursor = Next(f, form->cursor);
    } else if (key == pckey::kBackspace || key == pckey::kCtrlH) {
      int p = Prev(f, form->cursor);
      if (p == form->cursor) {
        KB_Beep();
        continue;
      }
      Delete_At(f, p);
      form->cursor = p;
      Changed(form, f);
    } else if (key == pckey::kDel) {
      if (!Editable(f, form->cursor)) continue;
      Delete_At(f, form->cursor);
      Changed(form, f);
    } else if (!Is_Extended(key.ch) && key.ch >= 0x20) {
      if (!Editable(f, form->cursor) ||
          !Accepts(f->picture[static_cast<size_t>(form->cursor)], key.ch)) {
        KB_Beep();
        continue;
      }
      f->text[static_cast<size_t>(form->cursor)] = static_cast<char>(key.ch);
      form->cursor = Next(f, form->cursor);
      Changed(form, f);
    }
  }
}
