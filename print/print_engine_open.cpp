/*
 * Opens, holds and closes printers and carries their output to the device. PRN_Open reads a
 * definition file and passes it to PRN_Open_Def, which checks it, opens the device and makes the
 * new context current; output and settings then act on the current one. Bytes gather in Pending
 * until a size limit or a flush hands them to the stream. The first failed write or flush sets
 * Failed, after which output is dropped instead of sent. Closing makes the other printer current
 * again if one is still open.
 */
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/dos/dos_stream.h"
#include "print/print_engine_parts.h"

namespace {

constexpr int kMaxOpen = 2;
// Bytes gathered before they go to the device, as a stream buffer would.
constexpr size_t kPendingLimit = 4096;
// Beyond what a definition can hold, the head arithmetic leaves range.
constexpr double kMinHicsPerInch = 1.0;
constexpr double kMaxHicsPerInch = 9999.0;
constexpr double kMinCpi = 0.01;
constexpr double kMaxCpi = 99999.0;

PRN_Ctx contexts[kMaxOpen];
int open_count = 0;
int current = -1;
PRN_Def_Fault last_fault = PRN_FAULT_NONE;
bool last_close_failed = false;

bool In_Range(double value, double low, double high) {
  return std::isfinite(value) && value >= low && value <= high;
}

void Hand_Over(PRN_Ctx* ctx) {
  if (ctx->Pending.empty()) return;
  // Once Failed is set nothing more is written, yet the queue is still emptied so that it cannot
  // grow.
  if (!ctx->Failed && !ctx->Stream->Write(ctx->Pending.data(), ctx->Pending.size()))
    ctx->Failed = true;
  ctx->Pending.clear();
}

std::string Definition_Path(const char* directory, const char* name) {
  std::string path = directory ? directory : "";
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path + name + ".pd";
}

}  // namespace

PRN_Ctx* PRN_Current() {
  return current < 0 ? nullptr : &contexts[current];
}

void PRN_Emit(PRN_Ctx* ctx, const void* data, size_t n) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  ctx->Pending.insert(ctx->Pending.end(), bytes, bytes + n);
  if (ctx->Pending.size() >= kPendingLimit) Hand_Over(ctx);
}

void PRN_Emit_Byte(PRN_Ctx* ctx, int byte) {
  ctx->Pending.push_back(static_cast<uint8_t>(byte));
  if (ctx->Pending.size() >= kPendingLimit) Hand_Over(ctx);
}

void PRN_Emit_Ctl(PRN_Ctx* ctx, const PRN_Ctl_Str& codes) {
  int n = codes.Count <= PRN_CTL_MAX ? codes.Count : PRN_CTL_MAX;
  PRN_Emit(ctx, codes.Codes, static_cast<size_t>(n));
}

int PRN_Whole(double value) {
  // The negated comparison lets NaN land here too; converting it, or a value outside int range,
  // would be undefined.
  if (!(value > -2147483647.0)) return std::isnan(value) ? 0 : -2147483647;
  if (value > 2147483647.0) return 2147483647;
  return static_cast<int>(value);
}

int16_t PRN_Whole16(double value) {
  int whole = PRN_Whole(value);
  if (whole > INT16_MAX) return INT16_MAX;
  if (whole < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(whole);
}

// PRN_Def_Check accepts a definition without fonts, but PRN_Reset selects font 0 and Char_Width is
// Hics_Per_Inch divided by CPI, so a font and finite, positive values are required here.
bool PRN_Def_Layable(const PRN_Def& def) {
  if (def.Font_Count < 1 || def.Font_Count > PRN_FONT_MAX) return false;
  if (!In_Range(def.Hics_Per_Inch, kMinHicsPerInch, kMaxHicsPerInch)) return false;
  for (int i = 0; i < def.Font_Count; ++i)
    if (!In_Range(def.Fonts[i].CPI, kMinCpi, kMaxCpi)) return false;
  return true;
}

int PRN_Open(const char* directory, const char* name) {
  last_fault = PRN_FAULT_NONE;
  if (open_count >= kMaxOpen || !name || !*name) return -1;
  std::string path = Definition_Path(directory, name);
  FILE* file = Dos_FOpen(path.c_str(), "rb");
  if (!file) {
    last_fault = PRN_FAULT_OPEN;
    return -1;
  }
  PRN_Def def;
  PRN_Def_Fault fault = PRN_FAULT_NONE;
  bool usable = PRN_Def_Read(file, &def, &fault);
  std::fclose(file);
  last_fault = fault;
  if (!usable) return -1;
  // From here on a failure leaves last_fault at PRN_FAULT_NONE: a device that does not open, say,
  // is no definition fault.
  return PRN_Open_Def(def);
}

int PRN_Open_Def(const PRN_Def& def) {
  if (open_count >= kMaxOpen || PRN_Def_Check(def) != PRN_FAULT_NONE || !PRN_Def_Layable(def))
    return -1;
  std::string device(PRN_Text(def.Device));
  // Opened before any context is touched, so a failure leaves an already open printer current and
  // unchanged.
  std::unique_ptr<PRN_Device_Out> stream = PRN_Open_Device(device.c_str());
  if (!stream) return -1;
  // A set Stream marks a slot as taken; the check of open_count above means that one of the two is
  // free.
  int slot = contexts[0].Stream ? 1 : 0;
  PRN_Ctx& ctx = contexts[slot];
  ctx = PRN_Ctx{};
  ctx.Stream = std::move(stream);
  ctx.Def = std::make_unique<PRN_Def>(def);
  ctx.Attr_Codes = 1;
  // PRN_Reset works on the current printer, so the slot has to be current first.
  current = slot;
  ++open_count;
  PRN_Reset();
  return 0;
}

void PRN_Close() {
  PRN_Ctx* ctx = PRN_Current();
  if (!ctx) return;
  PRN_Reset();
  PRN_Flush();
  if (!ctx->Stream->Close()) ctx->Failed = true;
  // Kept apart from the context because PRN_Output_Failed has no current printer to ask after the
  // last close.
  last_close_failed = ctx->Failed;
  ctx->Stream.reset();
  ctx->Def.reset();
  ctx->Pending.clear();
  --open_count;
  current = open_count == 0 ? -1 : (contexts[0].Stream ? 0 : 1);
}

void PRN_Reset() {
  PRN_Ctx* ctx = PRN_Current();
  if (!ctx) return;
  double hics = ctx->Def->Hics_Per_Inch;
  ctx->Page = 1;
  ctx->Line = 1;
  ctx->Position = 0;
  ctx->Page_Offset = 0;
  ctx->Left_Margin = 0;
  ctx->Lines_Per_Page = PRN_DEFAULT_PAGE_LINES;
  ctx->Line_Start = 1;
  ctx->Right_Margin = PRN_DEFAULT_RIGHT_MARGIN * hics;
  ctx->Tab_Width = PRN_DEFAULT_TAB_WIDTH * hics;
  PRN_Emit_Ctl(ctx, ctx->Def->Reset);
  PRN_Emit_Ctl(ctx, ctx->Def->Bold_Off);
  PRN_Emit_Ctl(ctx, ctx->Def->Under_Off);
  PRN_Font_Select(0);
  PRN_Flush();
}

void PRN_Flush() {
  PRN_Ctx* ctx = PRN_Current();
  if (!ctx) return;
  Hand_Over(ctx);
  if (!ctx->Failed && !ctx->Stream->Flush()) ctx->Failed = true;
}

void PRN_Font_Select(int index) {
  PRN_Ctx* ctx = PRN_Current();
  if (!ctx || index < 0 || index >= ctx->Def->Font_Count) return;
  const PRN_Font& font = ctx->Def->Fonts[index];
  PRN_Emit_Ctl(ctx, font.Select);
  ctx->Font = static_cast<int16_t>(index);
  // 120 hics per inch at 10 CPI make a character 12 hics wide.
  ctx->Char_Width = ctx->Def->Hics_Per_Inch / font.CPI;
}

void PRN_Send_Ctl(const PRN_Ctl_Str& codes) {
  PRN_Ctx* ctx = PRN_Current();
  if (ctx) PRN_Emit_Ctl(ctx, codes);
}

PRN_Def_Fault PRN_Open_Fault() {
  return last_fault;
}

bool PRN_Output_Failed() {
  PRN_Ctx* ctx = PRN_Current();
  return ctx ? ctx->Failed : last_close_failed;
}
