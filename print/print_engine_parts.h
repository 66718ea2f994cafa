#pragma once
// Shared by the engine's own files only.
#include <cstddef>
#include <cstdint>

#include "print/print_engine.h"

// The current printer, null while none is open.
PRN_Ctx* PRN_Current();
// Queues bytes for the device; handed over when enough have gathered and at
// every flush.
void PRN_Emit(PRN_Ctx* ctx, const void* data, size_t n);
void PRN_Emit_Byte(PRN_Ctx* ctx, int byte);
void PRN_Emit_Ctl(PRN_Ctx* ctx, const PRN_Ctl_Str& codes);
// The whole part of a value (toward zero), held within int range so that
// no value a caller sets can overflow the arithmetic of the head.
int PRN_Whole(double value);
int16_t PRN_Whole16(double value);

// Line layout with limits in hics.
void PRN_Left(double left, double right, const char* text);
void PRN_Right(double right, const char* text);
void PRN_Center_Hics(double left, double right, const char* text);
void PRN_Justify(double left, double right, char* text);
double PRN_Text_Width(const char* text);  // inches
