#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

// A printer definition (.pd file): what the print engine knows about one
// printer. In memory the fields keep the widths of the 462-byte file image;
// PRN_Def_Pack and PRN_Def_Unpack convert between the two.

constexpr size_t PRN_DEF_IMAGE_SIZE = 462;
// Bytes 451..461 carry nothing; packing leaves them as the buffer holds them.
constexpr size_t PRN_DEF_PACKED_SIZE = 451;
constexpr int PRN_TEXT_SIZE = 15;  // 14 characters and a NUL
constexpr int PRN_CTL_MAX = 9;
constexpr int PRN_FONT_MAX = 10;
constexpr int PRN_STRATEGY_MAX = 3;

// Byte 0 the number of codes (0..9), then the codes to send.
struct PRN_Ctl_Str {
  uint8_t Count;
  uint8_t Codes[PRN_CTL_MAX];
};

struct PRN_Font {
  char Name[PRN_TEXT_SIZE];  // empty marks a free entry
  PRN_Ctl_Str Select;
  double CPI;
};

struct PRN_Def {
  char Name[PRN_TEXT_SIZE];
  double Hics_Per_Inch;
  char Device[PRN_TEXT_SIZE];
  uint8_t Backspace;
  PRN_Ctl_Str Reset;
  PRN_Ctl_Str Bold_On;
  PRN_Ctl_Str Bold_Off;
  PRN_Ctl_Str Under_On;
  PRN_Ctl_Str Under_Off;
  PRN_Ctl_Str Lead_In;
  PRN_Ctl_Str Lead_Out;
  int16_t Strategy;  // 0..3: how a head movement is expressed
  int16_t Offset;
  int16_t Font_Reset;
  int16_t Space_Justify;
  int16_t Graphics;
  int16_t Font_Count;  // 0..10 used entries of Fonts
  PRN_Font Fonts[PRN_FONT_MAX];
};

// Field offsets in the file image.
constexpr size_t PRN_OFS_NAME = 0;
constexpr size_t PRN_OFS_HICS = 15;
constexpr size_t PRN_OFS_DEVICE = 23;
constexpr size_t PRN_OFS_BACKSPACE = 38;
constexpr size_t PRN_OFS_RESET = 39;      // then the other six control strings, 10 bytes apart
constexpr size_t PRN_OFS_STRATEGY = 109;  // then the other five words, 2 bytes apart
constexpr size_t PRN_OFS_FONTS = 121;
constexpr size_t PRN_FONT_IMAGE_SIZE = 33;

// Field by field copies; nothing is validated. Pack writes bytes 0..450 only.
void PRN_Def_Unpack(const uint8_t* image, PRN_Def* def);
void PRN_Def_Pack(const PRN_Def& def, uint8_t* image);

// Why a definition cannot be used. Readers refuse a definition rather than
// clamp it, so that no field is ever read beyond its width.
enum PRN_Def_Fault {
  PRN_FAULT_NONE = 0,
  PRN_FAULT_OPEN,        // the file cannot be opened (set by callers that open it)
  PRN_FAULT_SHORT,       // fewer than 462 bytes
  PRN_FAULT_TEXT,        // Name, Device or a used font's name holds no NUL
  PRN_FAULT_CTL_COUNT,   // a control string (or a used font's Select) counts more than 9 codes
  PRN_FAULT_FONT_COUNT,  // Font_Count outside 0..10
  PRN_FAULT_STRATEGY,    // Strategy outside 0..3
  PRN_FAULT_WRITE,       // the image could not be written completely
};

// The first fault of a definition, PRN_FAULT_NONE when it is usable. Font
// entries beyond Font_Count are not looked at.
PRN_Def_Fault PRN_Def_Check(const PRN_Def& def);
// Short words for a fault, for messages.
const char* PRN_Def_FaultText(PRN_Def_Fault fault);

// Reads up to 462 bytes into image; returns how many arrived.
size_t PRN_Def_ReadImage(FILE* file, uint8_t* image);
// Reads a whole definition from an open binary stream: 462 bytes, unpacked
// and checked. False with the fault when it cannot be used (def is then
// unspecified).
bool PRN_Def_Read(FILE* file, PRN_Def* def, PRN_Def_Fault* fault = nullptr);
// Packs def into image (bytes 451..461 stay as image holds them) and writes
// the 462 bytes with one write, flushed. True only when all of them reached
// the file.
bool PRN_Def_Write(FILE* file, const PRN_Def& def, uint8_t* image);

// The characters of a text field, never beyond its width.
std::string_view PRN_Text(const char (&field)[PRN_TEXT_SIZE]);
// Stores text (cut to 14 characters) with a NUL and zeros behind it.
void PRN_SetText(char (&field)[PRN_TEXT_SIZE], std::string_view text);
