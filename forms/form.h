#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/window.h"

// Full-screen data-entry forms: text items, boxes and picture fields in a
// window, with a one-row message line shared between forms.

// What Form_Run returns when the user leaves with Esc.
constexpr int kFormEsc = 32002;
// Text item column that centres the text in the form's width.
constexpr int kFormCentre = -1;

// Picture characters: a letter, any character; every other character of a
// picture stands in the field as it is and the cursor skips it.
constexpr char kPicLetter = 'A';
constexpr char kPicAny = 'X';

// One row of the screen where a form says what it is doing.
struct Form_MsgLine {
  Window win = nullptr;
  int width = 0;
};
Form_MsgLine* Form_MsgCreate(int row, int col, int width, uint8_t attr);
void Form_MsgFree(Form_MsgLine* line);
// Clears the line and writes the text centred in it (cut at its width).
void Form_MsgShow(Form_MsgLine* line, const std::string& text);
void Form_MsgClear(Form_MsgLine* line);
// What the line shows now (trailing blanks dropped).
std::string Form_MsgText(const Form_MsgLine* line);

struct Form;
struct Form_Field;
// Hooks get the form and the field; an exit hook returns 0 to keep the cursor
// in the field. A validation hook's result is not used.
using Form_Hook = int (*)(Form* form, Form_Field* field);

struct Form_Field {
  int row = 0, col = 0;  // of the prompt; the field follows it
  std::string prompt;
  std::string picture;
  // Caller's buffer of picture length + 1: read when the form is displayed,
  // written (trailing blanks dropped) when the form completes.
  char* data = nullptr;
  std::string help;
  Form_Hook validate = nullptr;
  Form_Hook on_exit = nullptr;
  // The text as edited, always as long as the picture.
  std::string text;
  int field_col() const { return col + static_cast<int>(prompt.size()); }
};

struct Form_Text {
  int row, col;
  std::string text;
};

struct Form_Box {
  int top, left, rows, cols;
};

struct Form {
  Window win = nullptr;
  Win_Loc loc;
  uint8_t attr = 0x07;
  uint8_t field_attr = 0x70;
  std::vector<Form_Text> texts;
  std::vector<Form_Box> boxes;
  std::vector<std::unique_ptr<Form_Field>> fields;
  Form_MsgLine* msg = nullptr;
  int current = 0;  // field with the cursor
  int cursor = 0;   // position in it
};

// A form window of rows x cols at screen row, col.
Form* Form_Create(int row, int col, int rows, int cols, uint8_t attr, uint8_t field_attr);
void Form_Free(Form* form);
void Form_AddText(Form* form, int row, int col, const std::string& text);
Form_Field* Form_AddField(Form* form, int row, int col, const std::string& prompt,
                          const std::string& picture, char* data, const std::string& help,
                          Form_Hook validate, Form_Hook on_exit);
void Form_AddBox(Form* form, int top, int left, int rows, int cols);
void Form_SetMsgLine(Form* form, Form_MsgLine* line);
// Draws everything and puts the form (and its message line) on display,
// fields loaded from their buffers.
void Form_Display(Form* form);
// Takes the form off the screen.
void Form_Remove(Form* form);
// Draws one field's text again (after a hook changed it).
void Form_DrawField(Form* form, Form_Field* field);
// Edits the fields until the form completes (0) or the user leaves (kFormEsc);
// the form stays on display.
// A break leaves the form like Esc.
int Form_Run(Form* form);

// A one-row pop-up window holding text, on display until removed.
Window Form_Popup(int row, int col, int width, const std::string& text, uint8_t attr);
void Form_PopupRemove(Window popup);
