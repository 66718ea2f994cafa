/*
 * Checks how a printer definition is turned into its file image and back, and which definitions
 * are refused. SampleDef fills the fields with telling values; the layout test looks for them at
 * fixed offsets, and the round trip compares them field by field through ExpectSameDef. Packing
 * and unpacking copy values without judging them, while PRN_Def_Check finds the faults and
 * PRN_Def_Read reports them. The file tests use temporary streams, plus a device that is always
 * full.
 */
#include "print/printer_def.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Every field gets a value distinct from its neighbours, so a field read
// from the wrong place shows.
PRN_Def SampleDef() {
  PRN_Def d{};
  PRN_SetText(d.Name, "Epson FX-80");
  d.Hics_Per_Inch = 120.0;
  PRN_SetText(d.Device, "lpt2");
  d.Backspace = 8;
  PRN_Ctl_Str* strs[] = {&d.Reset,     &d.Bold_On, &d.Bold_Off, &d.Under_On,
                         &d.Under_Off, &d.Lead_In, &d.Lead_Out};
  // Counts run from 1 to 7 and the codes of string i start at 0x10 * i, so Under_On, with i = 3,
  // has count 4 and codes from 0x30.
  for (int i = 0; i < 7; ++i) {
    strs[i]->Count = static_cast<uint8_t>(i + 1);
    for (int k = 0; k < PRN_CTL_MAX; ++k) strs[i]->Codes[k] = static_cast<uint8_t>(0x10 * i + k);
  }
  d.Strategy = 3;
  // A negative value shows whether the sign survives the 16-bit form.
  d.Offset = -2;
  d.Font_Reset = 1;
  d.Space_Justify = 0;
  d.Graphics = 1;
  d.Font_Count = 10;
  for (int f = 0; f < PRN_FONT_MAX; ++f) {
    char name[16];
    std::snprintf(name, sizeof name, "Font number %d", f);
    PRN_SetText(d.Fonts[f].Name, name);
    d.Fonts[f].Select.Count = static_cast<uint8_t>(f % 10);
    d.Fonts[f].Select.Codes[0] = static_cast<uint8_t>(0xA0 + f);
    // Thirds have no exact binary form, so most of these values fill the low bytes of the double
    // too, and a swapped or lost byte shows.
    d.Fonts[f].CPI = 10.0 + f / 3.0;
  }
  return d;
}

// Goes field by field because the struct may hold padding, whose bytes need not match. The doubles
// are compared exactly, since their bits are copied and not recalculated.
void ExpectSameDef(const PRN_Def& a, const PRN_Def& b) {
  EXPECT_EQ(0, std::memcmp(a.Name, b.Name, PRN_TEXT_SIZE));
  EXPECT_EQ(a.Hics_Per_Inch, b.Hics_Per_Inch);
  EXPECT_EQ(0, std::memcmp(a.Device, b.Device, PRN_TEXT_SIZE));
  EXPECT_EQ(a.Backspace, b.Backspace);
  EXPECT_EQ(0, std::memcmp(&a.Reset, &b.Reset, 70));  // the seven strings lie back to back
  EXPECT_EQ(a.Strategy, b.Strategy);
  EXPECT_EQ(a.Offset, b.Offset);
  EXPECT_EQ(a.Font_Reset, b.Font_Reset);
  EXPECT_EQ(a.Space_Justify, b.Space_Justify);
  EXPECT_EQ(a.Graphics, b.Graphics);
  EXPECT_EQ(a.Font_Count, b.Font_Count);
  for (int f = 0; f < PRN_FONT_MAX; ++f) {
    EXPECT_EQ(0, std::memcmp(a.Fonts[f].Name, b.Fonts[f].Name, PRN_TEXT_SIZE)) << f;
    EXPECT_EQ(0, std::memcmp(&a.Fonts[f].Select, &b.Fonts[f].Select, 10)) << f;
    EXPECT_EQ(a.Fonts[f].CPI, b.Fonts[f].CPI) << f;
  }
}

// Shifting the bits out lowest byte first gives the same result whatever the byte order of the
// machine.
std::vector<uint8_t> LE64(double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  std::vector<uint8_t> out;
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
  return out;
}

std::vector<uint8_t> At(const uint8_t* image, size_t offset, size_t n) {
  return std::vector<uint8_t>(image + offset, image + offset + n);
}

TEST(PrinterDefImage, FieldsLieAtTheirOffsets) {
  PRN_Def d = SampleDef();
  uint8_t image[PRN_DEF_IMAGE_SIZE];
  PRN_Def_Pack(d, image);

  EXPECT_EQ(0, std::memcmp(image + 0, "Epson FX-80\0", 12));
  EXPECT_EQ(LE64(120.0), At(image, 15, 8));
  // 120.0 is 0x405E000000000000: the sign and exponent byte comes last.
  EXPECT_EQ(0x40, image[22]);
  EXPECT_EQ(0x5E, image[21]);
  EXPECT_EQ(0, std::memcmp(image + 23, "lpt2\0", 5));
  EXPECT_EQ(8, image[38]);
  // A control string is ten bytes, a count and nine codes. For i = 2 the count 3 lies at 59 and
  // the last code, 0x28, at 68.
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(i + 1, image[39 + 10 * i]) << i;
    EXPECT_EQ(0x10 * i + 8, image[39 + 10 * i + 9]) << i;
  }
  // Six 16-bit numbers, low byte first: Strategy 3, Offset -2 as FE FF, Font_Reset 1,
  // Space_Justify 0, Graphics 1 and Font_Count 10.
  EXPECT_EQ((std::vector<uint8_t>{3, 0, 0xFE, 0xFF, 1, 0, 0, 0, 1, 0, 10, 0}), At(image, 109, 12));
  for (int f = 0; f < PRN_FONT_MAX; ++f) {
    // A font takes 33 bytes: 15 of name, 10 of select string and 8 of CPI. Font 2 starts at 121 +
    // 66 = 187, its digit is at 199 after the 12 characters of "Font number ", its count at 202
    // and its CPI at 212.
    size_t at = 121 + 33 * f;
    EXPECT_EQ('F', image[at]) << f;
    EXPECT_EQ('0' + f, image[at + 12]) << f;
    EXPECT_EQ(f % 10, image[at + 15]) << f;
    EXPECT_EQ(0xA0 + f, image[at + 16]) << f;
    EXPECT_EQ(LE64(10.0 + f / 3.0), At(image, at + 25, 8)) << f;
  }
}

TEST(PrinterDefImage, RoundTripKeepsEveryField) {
  PRN_Def d = SampleDef();
  uint8_t image[PRN_DEF_IMAGE_SIZE];
  PRN_Def_Pack(d, image);
  PRN_Def back;
  // The filling is neither zero nor a sample value, so a field that unpacking skips does not match
  // by chance.
  std::memset(&back, 0x5A, sizeof back);
  PRN_Def_Unpack(image, &back);
  ExpectSameDef(d, back);

  // The other way round too: arbitrary bytes survive unpack then pack.
  uint8_t noise[PRN_DEF_IMAGE_SIZE], again[PRN_DEF_IMAGE_SIZE];
  for (size_t i = 0; i < sizeof noise; ++i) noise[i] = static_cast<uint8_t>(i * 7 + 3);
  // The noise holds counts and strategies that PRN_Def_Check would refuse, so unpacking must not
  // check or correct anything.
  PRN_Def_Unpack(noise, &back);
  std::memset(again, 0, sizeof again);
  PRN_Def_Pack(back, again);
  // Stops at the packed size, because the bytes after it are not part of a PRN_Def and cannot come
  // back from one.
  EXPECT_EQ(0, std::memcmp(noise, again, PRN_DEF_PACKED_SIZE));
}

TEST(PrinterDefImage, PackLeavesTheTrailingBytesAlone) {
  uint8_t image[PRN_DEF_IMAGE_SIZE];
  std::memset(image, 0xEE, sizeof image);
  PRN_Def_Pack(PRN_Def{}, image);
  for (size_t i = 0; i < PRN_DEF_PACKED_SIZE; ++i) ASSERT_EQ(0, image[i]) << i;
  for (size_t i = PRN_DEF_PACKED_SIZE; i < PRN_DEF_IMAGE_SIZE; ++i) EXPECT_EQ(0xEE, image[i]) << i;
}

TEST(PrinterDefText, FourteenCharactersEndWithTheNulInTheLastByte) {
  PRN_Def d{};
  // Filled first so that the NUL found in the last byte must have been written by PRN_SetText.
  std::memset(d.Name, 'x', sizeof d.Name);
  PRN_SetText(d.Name, "ABCDEFGHIJKLMN");
  EXPECT_EQ(0, d.Name[14]);
  EXPECT_EQ("ABCDEFGHIJKLMN", PRN_Text(d.Name));
  PRN_SetText(d.Name, "ABCDEFGHIJKLMNOPQ");  // cut, never overrun
  EXPECT_EQ("ABCDEFGHIJKLMN", PRN_Text(d.Name));
  std::memset(d.Name, 'y', sizeof d.Name);  // no NUL at all: stays inside the field
  EXPECT_EQ(15u, PRN_Text(d.Name).size());
}

struct FaultCase {
  const char* what;
  void (*spoil)(PRN_Def*);
  PRN_Def_Fault fault;
};

// The cases start from a definition with two fonts, so Fonts[2] is unused and may hold anything.
// The limits are tried on both sides: ten fonts pass and eleven do not, and a count of 10 is one
// more than the nine codes a string can hold.
const FaultCase kFaultCases[] = {
    {"sound", [](PRN_Def*) {}, PRN_FAULT_NONE},
    {"ctl count 10", [](PRN_Def* d) { d->Lead_Out.Count = 10; }, PRN_FAULT_CTL_COUNT},
    {"ctl count 255", [](PRN_Def* d) { d->Reset.Count = 255; }, PRN_FAULT_CTL_COUNT},
    {"used font select 10", [](PRN_Def* d) { d->Fonts[1].Select.Count = 10; }, PRN_FAULT_CTL_COUNT},
    {"unused font select 10", [](PRN_Def* d) { d->Fonts[2].Select.Count = 10; }, PRN_FAULT_NONE},
    {"unused font name unended",
     [](PRN_Def* d) { std::memset(d->Fonts[2].Name, 'A', PRN_TEXT_SIZE); }, PRN_FAULT_NONE},
    {"used font name unended",
     [](PRN_Def* d) { std::memset(d->Fonts[0].Name, 'A', PRN_TEXT_SIZE); }, PRN_FAULT_TEXT},
    {"device unended", [](PRN_Def* d) { std::memset(d->Device, 'A', PRN_TEXT_SIZE); },
     PRN_FAULT_TEXT},
    {"font count 11", [](PRN_Def* d) { d->Font_Count = 11; }, PRN_FAULT_FONT_COUNT},
    {"font count -1", [](PRN_Def* d) { d->Font_Count = -1; }, PRN_FAULT_FONT_COUNT},
    {"font count 10", [](PRN_Def* d) { d->Font_Count = 10; }, PRN_FAULT_NONE},
    {"strategy 4", [](PRN_Def* d) { d->Strategy = 4; }, PRN_FAULT_STRATEGY},
    {"strategy -1", [](PRN_Def* d) { d->Strategy = -1; }, PRN_FAULT_STRATEGY},
};

TEST(PrinterDefCheck, RefusesWhatWouldBeReadBeyondAField) {
  for (const FaultCase& c : kFaultCases) {
    // Built afresh for each case, so one spoiled field cannot carry over into the next.
    PRN_Def d{};
    PRN_SetText(d.Name, "Test");
    d.Font_Count = 2;
    PRN_SetText(d.Fonts[0].Name, "Plain");
    PRN_SetText(d.Fonts[1].Name, "Bold");
    c.spoil(&d);
    EXPECT_EQ(c.fault, PRN_Def_Check(d)) << c.what;
  }
}

FILE* MemFile(const uint8_t* bytes, size_t n) {
  FILE* f = std::tmpfile();
  std::fwrite(bytes, 1, n, f);
  // Back to the start, or the reader would begin at the end and find nothing. The caller closes
  // the stream.
  std::rewind(f);
  return f;
}

TEST(PrinterDefFile, ReadGivesTheDefinitionOrTheFault) {
  uint8_t image[PRN_DEF_IMAGE_SIZE] = {};
  PRN_Def d = SampleDef();
  PRN_Def_Pack(d, image);

  PRN_Def got{};
  // Starts as a fault, so a successful read has to set PRN_FAULT_NONE itself.
  PRN_Def_Fault fault = PRN_FAULT_OPEN;
  FILE* f = MemFile(image, sizeof image);
  EXPECT_TRUE(PRN_Def_Read(f, &got, &fault));
  std::fclose(f);
  EXPECT_EQ(PRN_FAULT_NONE, fault);
  ExpectSameDef(d, got);

  // The byte cut off lies in the unused tail, yet the file is refused: the full image size is
  // required, not just the fields.
  f = MemFile(image, sizeof image - 1);
  EXPECT_FALSE(PRN_Def_Read(f, &got, &fault));
  std::fclose(f);
  EXPECT_EQ(PRN_FAULT_SHORT, fault);

  // This is the low byte of Strategy; with its high byte 0 the value becomes 7, outside the
  // accepted 0 to 3.
  image[PRN_OFS_STRATEGY] = 7;
  f = MemFile(image, sizeof image);
  EXPECT_FALSE(PRN_Def_Read(f, &got, &fault));
  std::fclose(f);
  EXPECT_EQ(PRN_FAULT_STRATEGY, fault);
}

TEST(PrinterDefFile, WriteReportsAFullDisk) {
  uint8_t image[PRN_DEF_IMAGE_SIZE] = {};
  FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(nullptr, full);
  // The stream buffers the 462 bytes; only the flush meets the full disk.
  EXPECT_FALSE(PRN_Def_Write(full, SampleDef(), image));
  std::fclose(full);

  FILE* f = std::tmpfile();
  // PRN_Def_Write packs into the caller's image and writes all of it, so the tail bytes set here
  // must reach the file unchanged.
  std::memset(image, 0xEE, sizeof image);
  EXPECT_TRUE(PRN_Def_Write(f, SampleDef(), image));
  EXPECT_EQ(static_cast<long>(PRN_DEF_IMAGE_SIZE), std::ftell(f));
  std::rewind(f);
  uint8_t back[PRN_DEF_IMAGE_SIZE];
  EXPECT_EQ(PRN_DEF_IMAGE_SIZE, std::fread(back, 1, sizeof back, f));
  EXPECT_EQ(0, std::memcmp(image, back, sizeof back));
  EXPECT_EQ(0xEE, back[461]);
  std::fclose(f);
}

}  // namespace
