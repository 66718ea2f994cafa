/*
 * Converts a printer definition between its struct and a fixed-size byte image, reads and writes
 * that image, and checks what was read. PRN_Def_Unpack takes over whatever the bytes hold, so
 * PRN_Def_Read runs PRN_Def_Check afterwards and reports the first fault found. Packer and
 * Unpacker step one pointer through the image and know no length, so both directions must name the
 * same fields in the same order, and the image must hold PRN_DEF_IMAGE_SIZE bytes.
 */
#include "print/printer_def.h"

#include <bit>
#include <cstring>
#include <initializer_list>

namespace {

// Walks the image front to back, one field after the other.
struct Packer {
  uint8_t* at;
  void Bytes(const void* src, size_t n) {
    std::memcpy(at, src, n);
    at += n;
  }
  void Word(int16_t v) {
    // Low byte first whatever the host's order: 258 is stored as 2, 1. Going through unsigned
    // keeps the bits of negative values.
    uint16_t u = static_cast<uint16_t>(v);
    *at++ = static_cast<uint8_t>(u & 0xFF);
    *at++ = static_cast<uint8_t>(u >> 8);
  }
  void Real(double v) {
    uint64_t u = std::bit_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) *at++ = static_cast<uint8_t>(u >> (8 * i));
  }
  void Ctl(const PRN_Ctl_Str& s) {
    *at++ = s.Count;
    // The entire array is stored, not just Count codes, which keeps every later field at a fixed
    // place.
    Bytes(s.Codes, sizeof s.Codes);
  }
};

struct Unpacker {
  const uint8_t* at;
  void Bytes(void* dst, size_t n) {
    std::memcpy(dst, at, n);
    at += n;
  }
  int16_t Word() {
    // Bytes FF FF make 65535, which the cast below turns into -1.
    uint16_t u = static_cast<uint16_t>(at[0] | (at[1] << 8));
    at += 2;
    return static_cast<int16_t>(u);
  }
  double Real() {
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= static_cast<uint64_t>(at[i]) << (8 * i);
    at += 8;
    return std::bit_cast<double>(u);
  }
  void Ctl(PRN_Ctl_Str* s) {
    s->Count = *at++;
    Bytes(s->Codes, sizeof s->Codes);
  }
};

bool HasNul(const char (&field)[PRN_TEXT_SIZE]) {
  return std::memchr(field, 0, PRN_TEXT_SIZE) != nullptr;
}

bool CountOk(const PRN_Ctl_Str& s) {
  return s.Count <= PRN_CTL_MAX;
}

}  // namespace

void PRN_Def_Unpack(const uint8_t* image, PRN_Def* def) {
  Unpacker u{image};
  u.Bytes(def->Name, PRN_TEXT_SIZE);
  def->Hics_Per_Inch = u.Real();
  u.Bytes(def->Device, PRN_TEXT_SIZE);
  def->Backspace = *u.at++;
  for (PRN_Ctl_Str* s : {&def->Reset, &def->Bold_On, &def->Bold_Off, &def->Under_On,
                         &def->Under_Off, &def->Lead_In, &def->Lead_Out})
    u.Ctl(s);
  def->Strategy = u.Word();
  def->Offset = u.Word();
  def->Font_Reset = u.Word();
  def->Space_Justify = u.Word();
  def->Graphics = u.Word();
  def->Font_Count = u.Word();
  // All font slots are in the image, including those past Font_Count.
  for (PRN_Font& f : def->Fonts) {
    u.Bytes(f.Name, PRN_TEXT_SIZE);
    u.Ctl(&f.Select);
    f.CPI = u.Real();
  }
}

void PRN_Def_Pack(const PRN_Def& def, uint8_t* image) {
  Packer p{image};
  p.Bytes(def.Name, PRN_TEXT_SIZE);
  p.Real(def.Hics_Per_Inch);
  p.Bytes(def.Device, PRN_TEXT_SIZE);
  *p.at++ = def.Backspace;
  for (const PRN_Ctl_Str* s : {&def.Reset, &def.Bold_On, &def.Bold_Off, &def.Under_On,
                               &def.Under_Off, &def.Lead_In, &def.Lead_Out})
    p.Ctl(*s);
  p.Word(def.Strategy);
  p.Word(def.Offset);
  p.Word(def.Font_Reset);
  p.Word(def.Space_Justify);
  p.Word(def.Graphics);
  p.Word(def.Font_Count);
  for (const PRN_Font& f : def.Fonts) {
    p.Bytes(f.Name, PRN_TEXT_SIZE);
    p.Ctl(f.Select);
    p.Real(f.CPI);
  }
}

PRN_Def_Fault PRN_Def_Check(const PRN_Def& def) {
  // Has to come first: the loops below index Fonts up to Font_Count. Slots past it are not looked
  // at and may hold anything.
  if (def.Font_Count < 0 || def.Font_Count > PRN_FONT_MAX) return PRN_FAULT_FONT_COUNT;
  if (!HasNul(def.Name) || !HasNul(def.Device)) return PRN_FAULT_TEXT;
  for (int i = 0; i < def.Font_Count; ++i)
    if (!HasNul(def.Fonts[i].Name)) return PRN_FAULT_TEXT;
  for (const PRN_Ctl_Str* s : {&def.Reset, &def.Bold_On, &def.Bold_Off, &def.Under_On,
                               &def.Under_Off, &def.Lead_In, &def.Lead_Out})
    if (!CountOk(*s)) return PRN_FAULT_CTL_COUNT;
  for (int i = 0; i < def.Font_Count; ++i)
    if (!CountOk(def.Fonts[i].Select)) return PRN_FAULT_CTL_COUNT;
  if (def.Strategy < 0 || def.Strategy > PRN_STRATEGY_MAX) return PRN_FAULT_STRATEGY;
  return PRN_FAULT_NONE;
}

const char* PRN_Def_FaultText(PRN_Def_Fault fault) {
  switch (fault) {
    case PRN_FAULT_NONE:
      return "usable";
    case PRN_FAULT_OPEN:
      return "cannot be opened";
    case PRN_FAULT_SHORT:
      return "too short";
    case PRN_FAULT_TEXT:
      return "name without end";
    case PRN_FAULT_CTL_COUNT:
      return "control string too long";
    case PRN_FAULT_FONT_COUNT:
      return "bad font count";
    case PRN_FAULT_STRATEGY:
      return "unknown movement strategy";
    case PRN_FAULT_WRITE:
      return "write failed";
  }
  return "unknown fault";
}

size_t PRN_Def_ReadImage(FILE* file, uint8_t* image) {
  return std::fread(image, 1, PRN_DEF_IMAGE_SIZE, file);
}

bool PRN_Def_Read(FILE* file, PRN_Def* def, PRN_Def_Fault* fault) {
  uint8_t image[PRN_DEF_IMAGE_SIZE];
  PRN_Def_Fault why = PRN_FAULT_SHORT;
  // A short read leaves def untouched; a failed check leaves it filled with the refused content.
  if (PRN_Def_ReadImage(file, image) == PRN_DEF_IMAGE_SIZE) {
    PRN_Def_Unpack(image, def);
    why = PRN_Def_Check(*def);
  }
  if (fault) *fault = why;
  return why == PRN_FAULT_NONE;
}

// image is the caller's work space of PRN_DEF_IMAGE_SIZE bytes and holds the packed definition
// afterwards, even when the write fails.
bool PRN_Def_Write(FILE* file, const PRN_Def& def, uint8_t* image) {
  PRN_Def_Pack(def, image);
  // A buffered stream only reports a full disk when it flushes.
  return std::fwrite(image, PRN_DEF_IMAGE_SIZE, 1, file) == 1 && std::fflush(file) == 0;
}

// The view points into field and ends before the first NUL, or covers the whole field when there
// is none. It is valid only as long as the field.
std::string_view PRN_Text(const char (&field)[PRN_TEXT_SIZE]) {
  const void* nul = std::memchr(field, 0, PRN_TEXT_SIZE);
  size_t n = nul ? static_cast<const char*>(nul) - field : PRN_TEXT_SIZE;
  return std::string_view(field, n);
}

void PRN_SetText(char (&field)[PRN_TEXT_SIZE], std::string_view text) {
  // One byte is held back for the NUL, so longer text is cut.
  size_t n = text.size() < PRN_TEXT_SIZE - 1 ? text.size() : PRN_TEXT_SIZE - 1;
  // Clearing first gives unused bytes a fixed value in the image. text must not be a view of this
  // same field, or it would be wiped before the copy.
  std::memset(field, 0, PRN_TEXT_SIZE);
  std::memcpy(field, text.data(), n);
}
