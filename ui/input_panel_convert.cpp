// Conversions between a field's bound variable and its edit text.
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/bios/console.h"
#include "ui/input_panel.h"

namespace {

// One byte of buffer_size is kept for the terminator, so a size of 9 leaves 8 characters; a size
// of 0 or less gives 0, not a negative width.
int TextWidth(const IP_Field* f) {
  return f->buffer_size > 0 ? f->buffer_size - 1 : 0;
}

// Only one member holds the value at a time: `real` for kIpDouble, `whole` for the integer types.
// The field's type decides which, so a Value must be read under the type it was filled for.
union Value {
  long long whole;
  double real;
};

std::string Print(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Print(const char* fmt, ...) {
  va_list ap, again;
  va_start(ap, fmt);
  // The measuring pass uses up ap, so the writing pass needs its own copy.
  va_copy(again, ap);
  int n = vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  // The extra byte in the size lets vsnprintf put its terminator on the string's own closing zero.
  // When n is 0 or negative the result stays empty.
  if (n > 0) vsnprintf(out.data(), out.size() + 1, fmt, again);
  va_end(again);
  return out;
}

// The number at the start of the text (what follows it is ignored; no number
// reads as 0). False when the value does not fit the field's type: storing it
// would wrap it into another number.
bool Parse(uint8_t type, const char* text, Value* v) {
  // The conversion functions set errno on failure but do not clear it on success, so an ERANGE
  // left from earlier would refuse a good number.
  errno = 0;
  char* end = nullptr;
  if (type == kIpDouble) {
    v->real = std::strtod(text, &end);
    if (end == text) v->real = 0.0;
    // Overflow comes back from strtod as infinity, so 1e999 is refused here, and so are a typed
    // "inf" or "nan".
    return std::isfinite(v->real);
  }
  v->whole = std::strtoll(text, &end, 10);
  if (end == text) v->whole = 0;
  if (errno == ERANGE) return false;
  switch (type) {
    case kIpInt16:
      // 40000 is refused here but accepted as kIpUint16, which in turn refuses -1.
      return v->whole >= INT16_MIN && v->whole <= INT16_MAX;
    case kIpUint16:
      return v->whole >= 0 && v->whole <= UINT16_MAX;
    default:
      return v->whole >= INT32_MIN && v->whole <= INT32_MAX;
  }
}

// The value as the field shows it, right-aligned in width w.
std::string Format(const IP_Field* f, Value v) {
  // The width is known only at run time, so the format string is built first: w = 8 gives "%8d". A
  // printf width is a minimum, so a longer number comes back whole and the callers must compare
  // its length with TextWidth.
  int w = TextWidth(f);
  char fmt[32];
  switch (f->edit.type) {
    case kIpInt16:
      std::snprintf(fmt, sizeof fmt, "%%%dd", w);
      return Print(fmt, static_cast<int>(v.whole));
    case kIpUint16:
      // Leading zeros come from a precision instead of a width: with w = 5 the value 42 prints as
      // "00042", otherwise as three blanks and "42".
      if ((f->edit.type_option & 0x07) == kIpLeadingZeros)
        std::snprintf(fmt, sizeof fmt, "%%.%du", w);
      else
        std::snprintf(fmt, sizeof fmt, "%%%du", w);
      return Print(fmt, static_cast<unsigned>(v.whole));
    case kIpInt32:
      std::snprintf(fmt, sizeof fmt, "%%%dld", w);
      return Print(fmt, static_cast<long>(v.whole));
    default:
      // The low seven bits of type_option are the number of decimals: w = 8 and 2 give "%8.2f".
      // Bits above them are masked off and cannot change the precision.
      std::snprintf(fmt, sizeof fmt, "%%%d.%df", w, f->edit.type_option & 0x7F);
      return Print(fmt, v.real);
  }
}

// The default branch reads a double, so callers must have ruled out a null pvalue, kIpText and
// unknown types first.
Value Read(const IP_Field* f) {
  Value v{};
  switch (f->edit.type) {
    case kIpInt16:
      v.whole = *static_cast<const int16_t*>(f->pvalue);
      break;
    case kIpUint16:
      v.whole = *static_cast<const uint16_t*>(f->pvalue);
      break;
    case kIpInt32:
      v.whole = *static_cast<const int32_t*>(f->pvalue);
      break;
    default:
      v.real = *static_cast<const double*>(f->pvalue);
  }
  return v;
}

// The narrowing casts lose nothing, because ipstoreval comes here only after Parse has checked the
// range for the same type.
void Write(IP_Field* f, Value v) {
  switch (f->edit.type) {
    case kIpInt16:
      *static_cast<int16_t*>(f->pvalue) = static_cast<int16_t>(v.whole);
      break;
    case kIpUint16:
      *static_cast<uint16_t*>(f->pvalue) = static_cast<uint16_t>(v.whole);
      break;
    case kIpInt32:
      *static_cast<int32_t*>(f->pvalue) = static_cast<int32_t>(v.whole);
      break;
    default:
      *static_cast<double*>(f->pvalue) = v.real;
  }
}

// Reads at most width bytes of src, so src may lack a terminator within them; dest needs width + 1
// bytes. memmove keeps the copy right if the variable and the edit buffer overlap.
void CopyText(char* dest, const char* src, int width) {
  size_t n = strnlen(src, static_cast<size_t>(width));
  std::memmove(dest, src, n);
  dest[n] = '\0';
}

// Relies on the numeric type codes lying together. A new type numbered inside this range would
// pass here and be handled as a double by Read, Write and Format.
bool Numeric(uint8_t type) {
  return type >= kIpInt16 && type <= kIpDouble;
}

}  // namespace

// Fills the edit buffer from the bound variable, first allocating one if the field has none. Text
// is cut to the width, while a number that does not fit is refused.
int iploadval(IP_Field* f) {
  if (!f->pvalue) {
    Con_Printf("Level 05  Error %d\n", kIpBadValue);
    return kIpBadValue;
  }
  if (f->edit_buffer) {
    f->edit.type_option |= kIpCallerBuffer;
  } else {
    // At least one byte, so that the terminator has a place even when buffer_size is 0.
    f->edit_buffer = static_cast<char*>(IP_Alloc(f->buffer_size > 0 ? f->buffer_size : 1));
    if (!f->edit_buffer) {
      Con_Printf("Level 06  Error %d\n", 1);
      return 1;
    }
    f->edit.type_option &= ~kIpCallerBuffer;
    f->edit_buffer[0] = '\0';
  }
  if (f->edit.type == kIpText) {
    CopyText(f->edit_buffer, static_cast<const char*>(f->pvalue), TextWidth(f));
    return 0;
  }
  if (!Numeric(f->edit.type)) {
    Con_Puts("Invalid field type in function iploadval().\n");
    Con_Printf("Level 07  Error %d\n", kIpBadValue);
    return kIpBadValue;
  }
  std::string text = Format(f, Read(f));
  // A value wider than the field would be shown cut, and stored cut.
  if (static_cast<int>(text.size()) > TextWidth(f)) return kIpBadValue;
  // The length check above leaves room for the terminator that the + 1 copies.
  std::memcpy(f->edit_buffer, text.c_str(), text.size() + 1);
  return 0;
}

// The way back from edit text to variable. The variable is written only after the text has parsed,
// so a refused number leaves it as it was.
int ipstoreval(IP_Field* f) {
  if (!f->pvalue) {
    Con_Printf("Level 08  Error %d\n", kIpBadValue);
    return kIpBadValue;
  }
  if (!f->edit_buffer) {
    Con_Printf("Level 09  Error %d\n", kIpBadValue);
    return kIpBadValue;
  }
  if (f->edit.type == kIpText) {
    CopyText(static_cast<char*>(f->pvalue), f->edit_buffer, TextWidth(f));
    return 0;
  }
  if (!Numeric(f->edit.type)) {
    Con_Puts("Invalid field type in function ipstoreval().\n");
    Con_Printf("Level 10  Error %d\n", kIpBadValue);
    return kIpBadValue;
  }
  Value v;
  if (!Parse(f->edit.type, f->edit_buffer, &v)) return kIpBadValue;
  Write(f, v);
  return 0;
}

// Parses the typed number and writes it back in the field's own layout, then paints it. The bound
// variable is not touched; that is left to ipstoreval.
int ipformat(Window w, IP_Field* f) {
  if (f->edit.type == kIpText) return 0;
  if (!Numeric(f->edit.type)) {
    Con_Puts("Invalid field type in function ipformat().\n");
    Con_Printf("Level 07  Error %d\n", kIpBadValue);
    return kIpBadValue;
  }
  if (!f->edit_buffer) return kIpBadValue;
  Value v;
  std::string text;
  // When Parse refuses, text stays empty, so the one test below catches both a value out of range
  // and one too wide.
  if (Parse(f->edit.type, f->edit_buffer, &v)) text = Format(f, v);
  // Refused: the user stays on the field with the text as typed.
  if (text.empty() || static_cast<int>(text.size()) > TextWidth(f)) {
    KB_Beep();
    return kIpBadValue;
  }
  std::memcpy(f->edit_buffer, text.c_str(), text.size() + 1);

  int cells = f->edit.rows * f->edit.cols;
  if (cells <= 0) return 0;
  auto* shown = static_cast<char*>(IP_Alloc(static_cast<size_t>(cells) + 1));
  if (!shown) {
    Con_Printf("Level 08  Error %d\n", kErrNoMemory);
    return kErrNoMemory;
  }
  std::memset(shown, ' ', static_cast<size_t>(cells));
  // Text longer than the rectangle is cut on the screen only; edit_buffer already holds it whole.
  std::memcpy(shown, text.data(), text.size() < static_cast<size_t>(cells) ? text.size() : cells);
  shown[cells] = '\0';
  // The bottom and right edges are inclusive, hence the - 1: one row at row 5 ends at row 5.
  int err =
      IP_WinPutRect(w, f->edit.field_row, f->edit.field_col, f->edit.field_row + f->edit.rows - 1,
                    f->edit.field_col + f->edit.cols - 1, shown, f->edit.field_attr);
  // Released before the error is looked at, so a failed draw leaks nothing. The size must match
  // the allocation, since IP_Free wipes that many bytes.
  IP_Free(shown, static_cast<size_t>(cells) + 1);
  if (err) Con_Printf("Level 08  Error %d\n", err);
  return err;
}
