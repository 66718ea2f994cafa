/*
 * Builds forms and message lines and draws them into their windows. The Add functions only record
 * items; Form_Display loads the fields from the callers' buffers, paints everything into the
 * window's cells and then shows it. Later changes go through Form_DrawField or Form_MsgShow, which
 * write cells first and refresh only a window that is on display. A form owns its window and
 * fields, but not its message line, which several forms may share.
 */
#include <algorithm>
#include <string>

#include "forms/form.h"

namespace {

// Single-line box characters of code page 437.
constexpr uint8_t kBoxTopLeft = 218, kBoxTopRight = 191, kBoxBottomLeft = 192,
                  kBoxBottomRight = 217, kBoxLine = 196, kBoxSide = 179;

void Put(Window w, int row, int col, const std::string& text, uint8_t attr) {
  for (size_t k = 0; k < text.size(); ++k) {
    int c = col + static_cast<int>(k);
    // Clipping is per cell, without wrapping: text starting at column -2 loses two characters and
    // the rest still appears.
    if (row < 0 || row >= w->rows || c < 0 || c >= w->cols) continue;
    w->at(row, c) = Cell{static_cast<uint8_t>(text[k]), attr};
  }
}

void Put_Cell(Window w, int row, int col, uint8_t ch, uint8_t attr) {
  if (row < 0 || row >= w->rows || col < 0 || col >= w->cols) return;
  w->at(row, col) = Cell{ch, attr};
}

void Draw_Box(Window w, const Form_Box& b, uint8_t attr) {
  // Both are inclusive: top 2 with 5 rows gives bottom 6.
  int bottom = b.top + b.rows - 1, right = b.left + b.cols - 1;
  for (int c = b.left + 1; c < right; ++c) {
    Put_Cell(w, b.top, c, kBoxLine, attr);
    Put_Cell(w, bottom, c, kBoxLine, attr);
  }
  for (int r = b.top + 1; r < bottom; ++r) {
    Put_Cell(w, r, b.left, kBoxSide, attr);
    Put_Cell(w, r, right, kBoxSide, attr);
  }
  Put_Cell(w, b.top, b.left, kBoxTopLeft, attr);
  Put_Cell(w, b.top, right, kBoxTopRight, attr);
  Put_Cell(w, bottom, b.left, kBoxBottomLeft, attr);
  Put_Cell(w, bottom, right, kBoxBottomRight, attr);
}

bool Editable(char pic) {
  return pic == kPicLetter || pic == kPicAny;
}

// The field's text from its buffer: the picture's fixed characters stay.
void Load_Field(Form_Field* f) {
  // A null buffer loads as an empty field.
  std::string from = f->data ? std::string(f->data) : std::string();
  // Starting from blanks keeps text exactly as long as the picture, which the editing code relies
  // on when it indexes by position.
  f->text.assign(f->picture.size(), ' ');
  for (size_t p = 0; p < f->picture.size(); ++p) {
    // Positions match one to one, so a buffer holding "C" under picture "A:\XX" gives "C:\" and
    // two blanks. Buffer characters past the picture's end are dropped.
    if (!Editable(f->picture[p]))
      f->text[p] = f->picture[p];
    else if (p < from.size())
      f->text[p] = from[p];
  }
}

}  // namespace

Form_MsgLine* Form_MsgCreate(int row, int col, int width, uint8_t attr) {
  auto* line = new Form_MsgLine;
  line->win = WN_Create(1, width, attr);
  // The position waits in the window until Form_Display first shows the line.
  line->win->loc = Win_Loc{1, 0, static_cast<int16_t>(row), static_cast<int16_t>(col)};
  line->width = width;
  return line;
}

void Form_MsgFree(Form_MsgLine* line) {
  if (!line) return;
  if (line->win->shown) WN_Remove(line->win);
  WN_Destroy(line->win);
  delete line;
}

void Form_MsgShow(Form_MsgLine* line, const std::string& text) {
  if (!line) return;
  WN_Clear(line->win, line->win->attr);
  std::string shown = text.substr(0, static_cast<size_t>(line->width));
  // An 11-character text in a width of 80 starts at column 34.
  int col = (line->width - static_cast<int>(shown.size())) / 2;
  Put(line->win, 0, col, shown, line->win->attr);
  if (line->win->shown) WN_Refresh(line->win);
}

void Form_MsgClear(Form_MsgLine* line) {
  Form_MsgShow(line, "");
}

std::string Form_MsgText(const Form_MsgLine* line) {
  std::string text;
  for (int c = 0; c < line->width; ++c) text += static_cast<char>(line->win->stored(0, c).ch);
  // On an all-blank line the search gives npos, and npos + 1 wraps to 0, so everything is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  // With the text now empty the search gives npos again; min turns that into erasing nothing.
  text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
  return text;
}

Form* Form_Create(int row, int col, int rows, int cols, uint8_t attr, uint8_t field_attr) {
  auto* form = new Form;
  form->win = WN_Create(rows, cols, attr);
  form->loc = Win_Loc{1, 0, static_cast<int16_t>(row), static_cast<int16_t>(col)};
  form->attr = attr;
  form->field_attr = field_attr;
  return form;
}

// Takes the form off the screen before destroying its window. The message line is left for its
// owner to free with Form_MsgFree.
void Form_Free(Form* form) {
  if (!form) return;
  Form_Remove(form);
  WN_Destroy(form->win);
  delete form;
}

void Form_AddText(Form* form, int row, int col, const std::string& text) {
  // Centring uses the window's width at the time of the call, and the resulting column is stored.
  if (col == kFormCentre) col = (form->win->cols - static_cast<int>(text.size())) / 2;
  form->texts.push_back(Form_Text{row, col, text});
}

Form_Field* Form_AddField(Form* form, int row, int col, const std::string& prompt,
                          const std::string& picture, char* data, const std::string& help,
                          Form_Hook validate, Form_Hook on_exit) {
  auto field = std::make_unique<Form_Field>();
  field->row = row;
  field->col = col;
  field->prompt = prompt;
  field->picture = picture;
  field->data = data;
  field->help = help;
  field->validate = validate;
  field->on_exit = on_exit;
  form->fields.push_back(std::move(field));
  // Fields are held by pointer, so this address stays valid as more are added, until Form_Free.
  return form->fields.back().get();
}

void Form_AddBox(Form* form, int top, int left, int rows, int cols) {
  form->boxes.push_back(Form_Box{top, left, rows, cols});
}

void Form_SetMsgLine(Form* form, Form_MsgLine* line) {
  form->msg = line;
}

void Form_DrawField(Form* form, Form_Field* field) {
  Put(form->win, field->row, field->field_col(), field->text, form->field_attr);
  if (form->win->shown) WN_Refresh(form->win);
}

void Form_Display(Form* form) {
  Window w = form->win;
  WN_Clear(w, form->attr);
  // Boxes go first, so texts and prompts placed on a border overwrite its line.
  for (const Form_Box& b : form->boxes) Draw_Box(w, b, form->attr);
  for (const Form_Text& t : form->texts) Put(w, t.row, t.col, t.text, form->attr);
  for (auto& f : form->fields) {
    // Reloading replaces the edited text, so edits not yet stored in the buffer are lost when a
    // form is displayed again.
    Load_Field(f.get());
    Put(w, f->row, f->col, f->prompt, form->attr);
    Put(w, f->row, f->field_col(), f->text, form->field_attr);
  }
  if (w->shown)
    WN_Restore(w);
  else
    WN_Display(w, &form->loc, 0, 0, 0, 0, nullptr);
  if (form->msg) {
    if (form->msg->win->shown)
      WN_Restore(form->msg->win);
    else
      WN_Display(form->msg->win, &form->msg->win->loc, 0, 0, 0, 0, nullptr);
  }
}

void Form_Remove(Form* form) {
  WN_SetCursor(form->win, false, 6, 7, 0, 0);
  if (form->win->shown) WN_Remove(form->win);
}

// The caller keeps the returned window and ends it with Form_PopupRemove.
Window Form_Popup(int row, int col, int width, const std::string& text, uint8_t attr) {
  Window w = WN_Create(1, width, attr);
  Put(w, 0, 0, text, attr);
  Win_Loc loc{1, 0, static_cast<int16_t>(row), static_cast<int16_t>(col)};
  WN_Display(w, &loc, 0, 0, 0, 0, nullptr);
  return w;
}

void Form_PopupRemove(Window popup) {
  if (!popup) return;
  if (popup->shown) WN_Remove(popup);
  WN_Destroy(popup);
}
