/*
 * Edits a printer control string as hex text and turns it back into bytes at Enter. The text and
 * the echo on the screen change together, so each removed character needs its own rub-out.
 * Limiting the commas limits the codes, which is what keeps the final parse inside the requested
 * capacity.
 */
#include "pdefine/ctl_editor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string Hex2(int code) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02x", code & 0xFF);
  return buf;
}

bool IsHexDigit(int key) {
  return (key >= '0' && key <= '9') || (key >= 'a' && key <= 'f');
}

struct Editor {
  Pd_Console& c;
  int capacity;
  std::string text;

  int Commas() const { return static_cast<int>(std::count(text.begin(), text.end(), ',')); }
  // Counts the digits after the last comma; 2 means the code is complete.
  size_t CurrentLength() const {
    size_t comma = text.rfind(',');
    return comma == std::string::npos ? text.size() : text.size() - comma - 1;
  }
  void Append(std::string_view s) {
    text += s;
    Pd_Put(c, s);
  }
  // A comma starts one more code; there is no room beyond capacity.
  bool RoomForComma() const { return Commas() + 2 <= capacity; }
  void Comma() {
    if (RoomForComma())
      Append(",");
    else
      Pd_Bell(c);
  }
  void RubOut() {
    text.pop_back();
    Pd_RubOut(c);
  }
};

}  // namespace

void Pd_EditCtl(Pd_Console& c, PRN_Ctl_Str* str, int capacity) {
  capacity = std::clamp(capacity, 1, PRN_CTL_MAX);
  Editor ed{c, capacity, {}};
  // A count beyond the field would show bytes that are not there.
  int shown = std::min<int>(str->Count, capacity);
  for (int i = 0; i < shown; ++i) {
    if (i) ed.text += ',';
    ed.text += Hex2(str->Codes[i]);
  }
  Pd_Put(c, ed.text);

  for (;;) {
    int key = Pd_GetKey(c);
    if (key >= 'A' && key <= 'Z') key += 'a' - 'A';
    if (key == 13) break;
    if (key == 8) {
      if (!ed.text.empty()) {
        // Also takes the comma before a removed digit: "1b,4" becomes "1b", so the next key adds
        // the comma again.
        ed.RubOut();
        while (!ed.text.empty() && ed.text.back() == ',') ed.RubOut();
      }
    } else if (ed.CurrentLength() >= 2 || key == ',') {
      // That key is not kept as a digit: typing 1b4 gives "1b,".
      ed.Comma();  // after a full code any key only closes it
    } else if (IsHexDigit(key)) {
      ed.Append(std::string(1, static_cast<char>(key)));
    } else if (key == 27 && ed.CurrentLength() == 0) {
      // The equals sign is a prompt that is rubbed out again. The second key is not lowercased, so
      // Esc then A enters 41.
      Pd_Put(c, "=");
      int code = Pd_GetKey(c);
      Pd_RubOut(c);
      ed.Append(Hex2(code));
      if (ed.RoomForComma()) ed.Append(",");
    }
  }

  // A closing comma has no code after it and would otherwise be parsed as an extra zero.
  if (!ed.text.empty() && ed.text.back() == ',') ed.text.pop_back();
  // Clears unused codes too, so none of the old string remains after a shorter one.
  std::memset(str, 0, sizeof *str);
  if (ed.text.empty()) return;
  int count = 0;
  size_t start = 0;
  for (;;) {
    size_t comma = ed.text.find(',', start);
    std::string item = ed.text.substr(start, comma == std::string::npos ? comma : comma - start);
    str->Codes[count++] = static_cast<uint8_t>(std::strtoul(item.c_str(), nullptr, 16));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  str->Count = static_cast<uint8_t>(count);
}
