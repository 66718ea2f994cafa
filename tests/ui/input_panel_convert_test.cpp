// Bound variables to edit texts and back, and the key table's order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kit/machine.h"
#include "kit/window.h"
#include "platform/bios/bios.h"
#include "platform/bios/console.h"
#include "platform/term/headless_terminal.h"
#include "ui/input_panel.h"

namespace {

// Checks the conversion of a bound variable to its edit text and back, the messages printed when a
// conversion fails, and which action wins when the key table lists a key twice. The conversion
// tests point the fixture's one field at a local variable through Bind, call iploadval, ipstoreval
// or ipformat directly without running a panel, and then look at the edit buffer, the variable or
// the console transcript. UseBuffer must follow Bind, because Bind overwrites the option byte that
// carries the caller-buffer flag.
class InputPanelConvert : public ::testing::Test {
 protected:
  void SetUp() override {
    Machine_Reset();
    Bios_Attach(&term);  // console messages go to the cell screen, not the test log
    Bios_Start();
  }
  void TearDown() override {
    // TearDown also runs when an ASSERT ended the test body early, so the loaded edit buffer and
    // the key table are released here and not in each test.
    IP_FreeFields(&field, 1);
    IP_FreeKeyTable();
    // The order mirrors SetUp: the BIOS stops while its terminal is still attached, and the
    // terminal, being a member, outlives both calls.
    Bios_Stop();
    Bios_Attach(nullptr);
    Kit_Reset();
  }
  // The size counts the terminating null, so a size of 6 gives a one-row field of 5 cells. The
  // variable is bound by address and must stay alive while the field is used.
  IP_Field& Bind(void* value, uint8_t type, uint16_t size, uint8_t type_option = 0) {
    field.pvalue = value;
    field.edit.type = type;
    field.edit.type_option = type_option;
    field.edit.rows = 1;
    field.edit.cols = static_cast<int16_t>(size - 1);
    field.buffer_size = size;
    return field;
  }
  // An edit buffer of the test's own, which IP_FreeFields leaves alone.
  void UseBuffer(char* buffer) {
    field.edit_buffer = buffer;
    field.edit.type_option |= kIpCallerBuffer;
  }
  HeadlessTerminal term;
  IP_Field field;
};

struct LoadCase {
  const char* name;
  uint8_t type;
  uint8_t type_option;
  uint16_t size;
  double value;  // converted to the field's type
  const char* text;
};

class InputPanelLoad : public InputPanelConvert, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(InputPanelLoad, VariableToTextAndBack) {
  const LoadCase& c = GetParam();
  // The table keeps its values as double; the member chosen by the type gives the field a variable
  // of its real width at the address of the union.
  union {
    int16_t i16;
    uint16_t u16;
    int32_t i32;
    double d;
  } v{}, back{};
  switch (c.type) {
    case kIpInt16:
      v.i16 = static_cast<int16_t>(c.value);
      break;
    case kIpUint16:
      v.u16 = static_cast<uint16_t>(c.value);
      break;
    case kIpInt32:
      v.i32 = static_cast<int32_t>(c.value);
      break;
    default:
      v.d = c.value;
  }
  Bind(&v, c.type, c.size, c.type_option);
  ASSERT_EQ(iploadval(&field), 0);
  EXPECT_STREQ(field.edit_buffer, c.text);
  // Storing into a second variable proves that the value came from the text; storing into v could
  // pass without writing anything.
  field.pvalue = &back;
  ASSERT_EQ(ipstoreval(&field), 0);
  EXPECT_EQ(std::memcmp(&v, &back, sizeof v), 0);
}

// Numbers are right-aligned in size - 1 cells, so -123 in 5 cells gets one leading blank. The
// option byte holds flags for integers but the number of decimals for doubles: 3 turns 2.5 into
// 2.500, which is then padded to 8 cells.
const LoadCase kLoadCases[] = {
    {"Int16", kIpInt16, 0, 6, -123, " -123"},
    {"Uint16", kIpUint16, 0, 6, 65535, "65535"},
    {"Uint16LeadingZeros", kIpUint16, kIpLeadingZeros, 4, 7, "007"},
    {"Uint16OtherOptionBitsNoZeros", kIpUint16, 0x03, 4, 7, "  7"},
    {"Int32", kIpInt32, 0, 12, -2147483647 - 1, "-2147483648"},
    {"DoubleDecimals", kIpDouble, 3, 9, 2.5, "   2.500"},
    {"DoubleNoDecimals", kIpDouble, 0, 4, 42, " 42"},
};

INSTANTIATE_TEST_SUITE_P(Table, InputPanelLoad, ::testing::ValuesIn(kLoadCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(InputPanelConvert, TextIsCopiedAsItStands) {
  char text[8] = " a b ";
  Bind(text, kIpText, sizeof text);
  ASSERT_EQ(iploadval(&field), 0);
  EXPECT_STREQ(field.edit_buffer, " a b ");
  // With the flag clear the buffer belongs to the field, and IP_FreeFields releases it.
  EXPECT_FALSE(field.edit.type_option & kIpCallerBuffer);
  std::strcpy(field.edit_buffer, "new");
  ASSERT_EQ(ipstoreval(&field), 0);
  EXPECT_STREQ(text, "new");
}

TEST_F(InputPanelConvert, StoringReadsTheNumberAtTheStart) {
  int16_t n = 0;
  Bind(&n, kIpInt16, 6);
  ASSERT_EQ(iploadval(&field), 0);
  std::strcpy(field.edit_buffer, " 12ab");
  ASSERT_EQ(ipstoreval(&field), 0);
  EXPECT_EQ(n, 12);
  std::strcpy(field.edit_buffer, "x");
  ASSERT_EQ(ipstoreval(&field), 0);
  EXPECT_EQ(n, 0) << "no number reads as 0";
}

struct MessageCase {
  const char* name;
  int (*call)(IP_Field* f);
  bool with_value;
  bool with_buffer;
  uint8_t type;
  const char* message;
};

class InputPanelMessages : public InputPanelConvert,
                           public ::testing::WithParamInterface<MessageCase> {};

TEST_P(InputPanelMessages, FailureIsReportedWith14) {
  const MessageCase& c = GetParam();
  int16_t n = 3;
  char buffer[4] = "1";
  Bind(c.with_value ? &n : nullptr, c.type, sizeof buffer);
  if (c.with_buffer) UseBuffer(buffer);
  EXPECT_EQ(c.call(&field), kIpBadValue);
  EXPECT_EQ(Con_Transcript(), c.message);
  // The buffer holds 1, so a failed store that still wrote the variable would show here.
  EXPECT_EQ(n, 3);
}

// Adapts ipformat, which also takes a window, to the one-argument signature of the table.
int Format(IP_Field* f) {
  return ipformat(nullptr, f);
}

// Loading and formatting both report Level 07 for an unknown type; only the line before it tells
// them apart.
const MessageCase kMessageCases[] = {
    {"LoadWithoutVariable", iploadval, false, false, kIpInt16, "Level 05  Error 14\n"},
    {"LoadUnknownType", iploadval, true, false, 7,
     "Invalid field type in function iploadval().\nLevel 07  Error 14\n"},
    {"FormatUnknownType", Format, true, true, 7,
     "Invalid field type in function ipformat().\nLevel 07  Error 14\n"},
    {"StoreWithoutVariable", ipstoreval, false, true, kIpInt16, "Level 08  Error 14\n"},
    {"StoreWithoutBuffer", ipstoreval, true, false, kIpInt16, "Level 09  Error 14\n"},
    {"StoreUnknownType", ipstoreval, true, true, 7,
     "Invalid field type in function ipstoreval().\nLevel 10  Error 14\n"},
};

INSTANTIATE_TEST_SUITE_P(Table, InputPanelMessages, ::testing::ValuesIn(kMessageCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(InputPanelConvert, FormatLeavesTextFieldsAlone) {
  char text[4] = "ab";
  Bind(text, kIpText, sizeof text);
  UseBuffer(text);
  EXPECT_EQ(ipformat(nullptr, &field), 0);
  EXPECT_STREQ(text, "ab");
}

TEST_F(InputPanelConvert, FormatRedrawsInTheFieldAttribute) {
  Window w = WN_Create(2, 10, 0x17);
  int16_t n = 0;
  char buffer[5] = "8x";
  Bind(&n, kIpInt16, sizeof buffer);
  UseBuffer(buffer);
  field.edit.field_row = 1;
  field.edit.field_col = 3;
  // The number is aligned to buffer_size - 1 = 4 characters, while drawing covers all 6 columns, 3
  // to 8. The 'z' in column 8 must therefore vanish, and column 9 must keep the window's
  // attribute.
  field.edit.cols = 6;  // wider than the text: the rest is blanked
  field.edit.field_attr = 0x30;
  w->at(1, 8).ch = 'z';
  EXPECT_EQ(ipformat(w, &field), 0);
  EXPECT_STREQ(buffer, "   8");
  std::string row;
  for (int c = 3; c < 9; ++c) row += static_cast<char>(w->at(1, c).ch);
  EXPECT_EQ(row, "   8  ");
  EXPECT_EQ(w->at(1, 3).attr, 0x30);
  EXPECT_EQ(w->at(1, 9).attr, 0x17);
  WN_Destroy(w);
}

const IP_KeyPair kEscAccepts[] = {{kIpActAccept, 0x1B, 0x01}, {kIpEndOfList, 0, 0}};

TEST_F(InputPanelConvert, LaterPairForTheSameKeyWins) {
  const IP_KeyPair* lists[] = {IP_Edit_Keys, kEscAccepts, nullptr};
  ASSERT_EQ(IPinitKB(lists), 0);
  EXPECT_EQ(IP_KeyLookup(pckey::kEsc), kIpActAccept);
  const IP_KeyPair* plain[] = {IP_Edit_Keys, nullptr};
  ASSERT_EQ(IPinitKB(plain), 0);
  EXPECT_EQ(IP_KeyLookup(pckey::kEsc), kIpActEsc) << "a new table replaces the old one";
  // Enter has no entry in IP_Edit_Keys, and a key without an action looks up as 0.
  EXPECT_EQ(IP_KeyLookup(pckey::kEnter), 0);
}

}  // namespace
