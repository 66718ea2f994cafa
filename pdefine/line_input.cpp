/*
 * Edits one line at its end, echoing each change so that the screen and the text stay in step.
 */
#include "pdefine/line_input.h"

int Pd_GetLine(Pd_Console& c, std::string* text, size_t capacity) {
  Pd_Put(c, *text);
  for (;;) {
    int key = Pd_GetKey(c);
    if (key == 13 || key == 27) return key;
    if (key == 8) {
      if (!text->empty()) {
        text->pop_back();
        Pd_RubOut(c);
      }
    } else if (key == 24) {
      for (; !text->empty(); text->pop_back()) Pd_RubOut(c);
    } else if (key >= 32 && key <= 122 && text->size() < capacity) {
      text->push_back(static_cast<char>(key));
      Pd_Put(c, std::string_view(&text->back(), 1));
    } else {
      Pd_Bell(c);
    }
  }
}
