#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "kit/keyboard.h"
#include "kit/window.h"
#include "platform/term/pc_key.h"

// Input panels: a window of fields, each bound to a variable of the caller.
// The texts are edited one field after the other; on confirmation they are
// converted back into the variables.

// Field types.
constexpr uint8_t kIpText = 0;
constexpr uint8_t kIpInt16 = 1;
constexpr uint8_t kIpUint16 = 2;
constexpr uint8_t kIpInt32 = 3;
constexpr uint8_t kIpDouble = 4;

// Type option: bits 0-6 are leading zeros (type 2, value 1) or decimals (type 4);
// bit 7 marks an edit buffer that belongs to the caller.
constexpr uint8_t kIpLeadingZeros = 0x01;
constexpr uint8_t kIpCallerBuffer = 0x80;

// Edit options.
constexpr uint8_t kIpWordMode = 0x01;
constexpr uint8_t kIpStartInsert = 0x02;
constexpr uint8_t kIpAutoAccept = 0x04;
constexpr uint8_t kIpBeepOnLast = 0x08;
constexpr uint8_t kIpPadZeros = 0x10;
constexpr uint8_t kIpRightJustify = 0x20;
constexpr uint8_t kIpCentre = 0x40;
constexpr uint8_t kIpLeftJustify = 0x80;

// Text options (clean-up when a field is accepted).
constexpr uint8_t kIpNoBlanks = 0x01;
constexpr uint8_t kIpNoLeading = 0x02;
constexpr uint8_t kIpNoTrailing = 0x04;
constexpr uint8_t kIpOneBlank = 0x08;
constexpr uint8_t kIpKeepQuoted = 0x10;
constexpr uint8_t kIpUpper = 0x20;
constexpr uint8_t kIpLower = 0x40;
constexpr uint8_t kIpNoControls = 0x80;

// Results of ipfields and IP_EditField.
constexpr int kIpConfirmed = 0;
constexpr int kIpEscaped = 302;
constexpr int kIpRefused = 0x8000;
constexpr int kIpNoKeyTable = -1;
// Error code of the conversions (no value, bad type, value that does not fit).
constexpr int kIpBadValue = 14;

// The part of a field that the editor works on (field row onwards up to the
// type option); positions are relative to the panel window.
struct IP_EditPart {
  int16_t field_row = 0;
  int16_t field_col = 0;
  int16_t rows = 0;
  int16_t cols = 0;
  uint16_t field_attr = 0;            // 0: the window's own attribute
  int16_t over_cursor[2] = {-1, -1};  // start and end scan line; -1 -1 keeps the shape
  int16_t ins_cursor[2] = {-1, -1};
  KeyFilterFn key_filter = nullptr;  // null: IP_DefaultFilter
  uint8_t text_options = 0;
  uint8_t edit_options = 0;
  uint8_t type = kIpText;
  uint8_t type_option = 0;
  // A secret (a password): every character is shown as kIpMaskChar.
  bool secret = false;
};

constexpr char kIpMaskChar = '*';

struct IP_Field {
  int16_t prompt_row = 0;
  int16_t prompt_col = 0;
  const char* prompt = nullptr;  // null or empty: no prompt
  uint16_t prompt_attr = 0;      // 0: the window's own attribute
  IP_EditPart edit;
  void* pvalue = nullptr;    // bound variable (text buffer for type 0)
  uint16_t buffer_size = 0;  // edit buffer size with its NUL
  char* edit_buffer = nullptr;
  const uint16_t* prompt_attr_ptr = nullptr;
  const uint16_t* field_attr_ptr = nullptr;
};

// Runs the panel in window w (displayed at loc with border unless it is on
// display already). Returns kIpConfirmed, kIpEscaped, kIpRefused,
// kIpNoKeyTable or a kit error number. The ending key (scan code in the high
// byte, character in the low byte) is stored through end_key when given.
int ipfields(Window w, const Win_Loc* loc, const Win_Border* border, IP_Field* fields, int count,
             uint16_t* end_key);
// 1 when the fields may be used, 0 otherwise (messages on the console).
int ipcheck_fields(IP_Field* fields, int count);
// Prompts and field texts into the current window; 0 or an error code.
int IP_ShowFields(Window w, IP_Field* fields, int count);
// Bound variable to edit text: 0, 1 (no memory) or 14.
int iploadval(IP_Field* field);
// Edit text to bound variable: 0 or 14.
int ipstoreval(IP_Field* field);
// Re-formats a numeric field's text and redraws it: 0, 14 or a kit error.
int ipformat(Window w, IP_Field* field);
// Releases the edit buffers that iploadval allocated.
void IP_FreeFields(IP_Field* fields, int count);

// Key table: pairs of (action, key), a list ended by the pair with kIpEndOfList.
struct IP_KeyPair {
  int16_t action;
  uint8_t ch;
  uint8_t scan;
};
constexpr int16_t kIpEndOfList = 0x22;
// The common editing keys, and the keys that accept a field of a panel.
extern const IP_KeyPair IP_Edit_Keys[];
extern const IP_KeyPair IP_Panel_Keys[];
// Builds the table from lists ended by a null entry; a later pair for the same
// key wins. 0, or 1 when memory ran out (nothing kept).
int IPinitKB(const IP_KeyPair* const* lists);
// Action of a key, or 0 when the table has no entry for it.
int IP_KeyLookup(PcKey key);
void IP_FreeKeyTable();
bool IP_KeyTableBuilt();

// Edit actions.
enum IP_Action : int16_t {
  kIpActNone = 0,
  kIpActEsc = 1,
  kIpActType = 4,
  kIpActLeft = 5,
  kIpActRight = 6,
  kIpActHome = 9,
  kIpActEnd = 10,
  kIpActLastNonBlank = 11,
  kIpActNextWord = 14,
  kIpActPrevWord = 15,
  kIpActWordStart = 16,
  kIpActWordEnd = 17,
  kIpActNextBlank = 18,
  kIpActPrevBlank = 19,
  kIpActNextNonBlank = 20,
  kIpActPrevNonBlank = 21,
  kIpActDelete = 22,
  kIpActBackspace = 23,
  kIpActCtrlH = 24,
  kIpActDeleteWord = 25,
  kIpActClear = 26,
  kIpActBlankRow = 27,
  kIpActInsert = 29,
  kIpActOvertype = 30,
  kIpActToggleMode = 31,
  kIpActRestore = 32,
  kIpActAccept = 33,
};

// The state of the field being edited. Key filters reach it through
// IP_Edit_State while IP_EditField waits for a key (null otherwise).
constexpr uint16_t kIpModeWord = 0x01;
constexpr uint16_t kIpModeInsert = 0x02;
struct IP_EditState {
  Window window = nullptr;
  IP_EditPart* field = nullptr;
  char* buffer = nullptr;  // cells characters (text, then blanks) and a NUL
  int cells = 0;           // rows x columns
  int usable = 0;          // cells the text may use: min(cells, buffer_size - 1)
  int length = 0;          // characters of text
  int cursor = 0;
  uint16_t mode = 0;
  uint16_t start_mode = 0;
  const char* initial = nullptr;  // text at the start (leading blanks skipped in word mode)
};
inline IP_EditState* IP_Edit_State = nullptr;

// Loads a text into the edit state (blanks, then the text, word-mode layout).
void IP_LoadText(IP_EditState* s, const char* text);
// Applies one action; the key is the one typed for kIpActType.
void IP_ApplyAction(IP_EditState* s, int action, PcKey key);

// Window operations of the editor; each returns 0 or a kit error number.
struct IP_CursorState {
  bool visible = false;
  int top = 6, bottom = 7, row = 0, col = 0;
};
// Saves the window's cursor state and checks that the field fits the window.
using IP_SaveCursorFn = int (*)(Window w, IP_CursorState* state, const IP_EditPart* field);
using IP_SetCursorFn = int (*)(Window w, bool visible, int top, int bottom, int row, int col);
// Text laid into the rectangle in attribute attr (0: the window's own).
using IP_PutRectFn = int (*)(Window w, int top, int left, int bottom, int right, const char* text,
                             uint16_t attr);
// Attribute to the kit's colours (0: the window's own, -1 -1).
void IP_AttrColours(uint16_t attr, int* fg, int* bg);
int IP_WinSaveCursor(Window w, IP_CursorState* state, const IP_EditPart* field);
int IP_WinSetCursor(Window w, bool visible, int top, int bottom, int row, int col);
int IP_WinPutRect(Window w, int top, int left, int bottom, int right, const char* text,
                  uint16_t attr);

// Edits one field: 0 accepted, 302 left with Esc, 1 out of memory, or the error
// of a window operation. result receives the final text (buffer_size bytes).
int IP_EditField(Window w, const char* initial, char* result, uint16_t buffer_size,
                 IP_EditPart* field, uint16_t* end_key, IP_SaveCursorFn save_cursor,
                 IP_SetCursorFn set_cursor, IP_PutRectFn put_rect);

// Key filters of fields: help and break keys first, then anything the field
// cannot take is dropped with a beep.
void IP_DefaultFilter(KeyRecord* key, int v1, int v2);
void IP_IntFilter(KeyRecord* key, int v1, int v2);
// Drops the key in the record (takes it off the queue when it is to be removed).
void IP_DropKey(KeyRecord* key);

// Clean-up and justification of accepted texts (in place; len is updated).
void IP_CleanText(char* text, uint8_t options);
// Places text into exactly width characters of dest (width + 1 bytes).
void IP_JustifyText(char* dest, const char* text, int width, uint8_t edit_options);

// Allocation used by the panel code, replaceable so that tests can make it fail.
inline void* (*IP_Alloc)(size_t size) = std::malloc;
// Releases a panel buffer; it is wiped first, since it may have held a secret.
void IP_Free(void* p, size_t size);
// Copies n characters of text as the field shows them (masked for a secret
// field, so a secret is never copied) and ends the copy with a NUL.
void IP_ShownCopy(char* dest, const char* text, size_t n, const IP_EditPart* field);
// Edit buffers: guarded memory for a secret field (kept out of core dumps),
// the panel allocation otherwise; wiped when released.
char* IP_AllocEdit(size_t size, const IP_EditPart* field);
void IP_FreeEdit(char* p, size_t size, const IP_EditPart* field);
