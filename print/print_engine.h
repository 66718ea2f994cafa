#pragma once
// The print engine: turns text into the bytes one printer understands, as
// its definition (.pd) says. It keeps a logical print head in hics (the
// printer's smallest horizontal step); callers give positions in inches,
// -1.0 standing for the current margin. Every operation but PRN_Open does
// nothing while no printer is open.
#include <cstdint>
#include <memory>
#include <vector>

#include "print/printer_def.h"
#include "print/printer_device.h"

enum PRN_Align {
  PRN_ALIGN_LEFT = 1,
  PRN_ALIGN_RIGHT = 2,
  PRN_ALIGN_JUSTIFY = 3,
  PRN_ALIGN_CENTER = 4,
};

// Lengths are hics.
struct PRN_Ctx {
  std::unique_ptr<PRN_Device_Out> Stream;
  std::unique_ptr<PRN_Def> Def;
  int16_t Line;  // on the page, from 1
  int16_t Page;  // from 1
  double Left_Margin;
  double Right_Margin;  // a character that would end beyond it starts a new line
  double Page_Offset;   // from the physical line start to position 0
  double Position;
  int16_t Lines_Per_Page;
  int16_t Font;
  double Char_Width;  // Hics_Per_Inch / CPI of the selected font
  int16_t Bold;
  int16_t Underline;
  int16_t Attr_Codes;  // non-zero: codes 2 and 21 in text toggle bold and underline
  int16_t Line_Start;  // nothing printed since the last new line
  double Tab_Width;
  // Bytes not yet handed to the device, and whether the device refused any.
  std::vector<uint8_t> Pending;
  bool Failed;
};

constexpr double PRN_DEFAULT_RIGHT_MARGIN = 8.0;  // inches
constexpr double PRN_DEFAULT_TAB_WIDTH = 0.5;     // inches
constexpr int16_t PRN_DEFAULT_PAGE_LINES = 66;
constexpr double PRN_FINE_MOVE_HICS = 60.0;  // below it the head moves by spaces of font 0
constexpr int PRN_FIT_MAX = 203;             // characters PRN_Line prints at once

// Opens directory\name.pd and its Device; 0, or -1 with nothing sent. A
// definition the engine cannot lay out is refused: no fonts, hics per inch
// not from 1 to 9999, a used font's CPI not from 0.01 to 99999.
int PRN_Open(const char* directory, const char* name);
// The same for a definition already read: the engine keeps its own copy.
int PRN_Open_Def(const PRN_Def& def);
void PRN_Close();
void PRN_Reset();
void PRN_Flush();
void PRN_Font_Select(int index);
void PRN_Send_Ctl(const PRN_Ctl_Str& codes);
void PRN_Putc(int ch);
void PRN_Puts(const char* text);
void PRN_New_Line();
void PRN_Form_Feed();
void PRN_Tab();
void PRN_Move(double hics);
// Prints what of text fits between left and right; returns the rest, or
// null when all of it was printed (or nothing could be).
const char* PRN_Line(double left, double right, int align, const char* text);
void PRN_Center(double left, double right, const char* text);
double PRN_Get(int code);
void PRN_Set(int code, double value);
int PRN_Map_Graphics(int ch);

// The definition fault PRN_Open met last (PRN_FAULT_NONE when the file was
// usable and the refusal, if any, was about layout or the device).
PRN_Def_Fault PRN_Open_Fault();
// True once the device of the current printer refused bytes; what follows
// is dropped until it is closed. With no printer open: whether the last one
// closed had failed, its close included.
bool PRN_Output_Failed();

// Whether a checked definition can be laid out (fonts, hics, CPI).
bool PRN_Def_Layable(const PRN_Def& def);
