// Printer definitions (.pd) from damaged or hostile bytes: reading gives
// either a fault or a definition whose every field lies within its width,
// and the print engine either refuses a definition or lays out any text
// with it (the bytes after the image) without leaving its ranges.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "print/print_engine.h"
#include "print/printer_def.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void Check_Usable(const PRN_Def& def) {
  FUZZ_REQUIRE(PRN_Text(def.Name).size() < PRN_TEXT_SIZE);
  FUZZ_REQUIRE(PRN_Text(def.Device).size() < PRN_TEXT_SIZE);
  for (const PRN_Ctl_Str* s : {&def.Reset, &def.Bold_On, &def.Bold_Off, &def.Under_On,
                               &def.Under_Off, &def.Lead_In, &def.Lead_Out})
    FUZZ_REQUIRE(s->Count <= PRN_CTL_MAX);
  FUZZ_REQUIRE(def.Strategy >= 0 && def.Strategy <= PRN_STRATEGY_MAX);
  FUZZ_REQUIRE(def.Font_Count >= 0 && def.Font_Count <= PRN_FONT_MAX);
  for (int i = 0; i < def.Font_Count; ++i) {
    FUZZ_REQUIRE(PRN_Text(def.Fonts[i].Name).size() < PRN_TEXT_SIZE);
    FUZZ_REQUIRE(def.Fonts[i].Select.Count <= PRN_CTL_MAX);
  }
}

class Null_Out final : public PRN_Device_Out {
 public:
  bool Write(const void*, size_t) override { return true; }
  bool Flush() override { return true; }
  bool Close() override { return true; }
};

std::unique_ptr<PRN_Device_Out> Open_Null(const char*) {
  return std::make_unique<Null_Out>();
}

constexpr size_t kMaxText = 512;

void Check_Head() {
  FUZZ_REQUIRE(PRN_Get(1) >= 1 && PRN_Get(1) <= PRN_Get(19));
  FUZZ_REQUIRE(PRN_Get(3) >= 1);
  FUZZ_REQUIRE(std::isfinite(PRN_Get(2)));
}

// The text's lines justified between the listings' limits, then printed as
// it stands with its tabs, codes and form feeds.
void Lay_Out(const PRN_Def& def, const uint8_t* text, size_t size) {
  PRN_Set_Device_Opener(Open_Null);
  bool opened = PRN_Open_Def(def) == 0;
  FUZZ_REQUIRE(opened == PRN_Def_Layable(def));
  if (!opened) return;
  std::string line;
  for (size_t i = 0; i < size && i < kMaxText; ++i)
    line += text[i] == 0 ? ' ' : static_cast<char>(text[i]);
  const char* rest = line.c_str();
  for (int guard = 0; rest && *rest && guard <= static_cast<int>(line.size()); ++guard) {
    const char* next = PRN_Line(0.25, 8.25, PRN_ALIGN_JUSTIFY, rest);
    FUZZ_REQUIRE(!next || (next >= rest && next <= line.c_str() + line.size()));
    if (next == rest) break;  // limits narrower than one character
    rest = next;
    PRN_New_Line();
    Check_Head();
  }
  PRN_Puts(line.c_str());
  PRN_Center(-1.0, -1.0, line.c_str());
  Check_Head();
  PRN_Form_Feed();
  FUZZ_REQUIRE(PRN_Get(1) == 1);
  PRN_Close();
  FUZZ_REQUIRE(PRN_Get(12) == -1.0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = Fuzz_Stream(data, size);
  PRN_Def def;
  PRN_Def_Fault fault = PRN_FAULT_OPEN;
  bool usable = PRN_Def_Read(f, &def, &fault);
  FUZZ_REQUIRE(usable == (fault == PRN_FAULT_NONE));
  FUZZ_REQUIRE((fault == PRN_FAULT_SHORT) == (size < PRN_DEF_IMAGE_SIZE));
  FUZZ_REQUIRE(PRN_Def_FaultText(fault) != nullptr);
  if (usable) Check_Usable(def);
  if (size < PRN_DEF_IMAGE_SIZE) return 0;
  if (usable) Lay_Out(def, data + PRN_DEF_IMAGE_SIZE, size - PRN_DEF_IMAGE_SIZE);
  // Unpacking and packing copy every field, sound or not, so a definition
  // written back unchanged keeps every byte it was read with.
  PRN_Def copy;
  PRN_Def_Unpack(data, &copy);
  FUZZ_REQUIRE(PRN_Def_Check(copy) == fault);
  uint8_t image[PRN_DEF_IMAGE_SIZE];
  std::memcpy(image, data, sizeof image);
  PRN_Def_Pack(copy, image);
  FUZZ_REQUIRE(std::memcmp(image, data, sizeof image) == 0);
  return 0;
}
