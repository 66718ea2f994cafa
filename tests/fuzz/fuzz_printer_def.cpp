// Printer definitions (.pd) from damaged or hostile bytes: reading gives
// either a fault or a definition whose every field lies within its width.
#include <cstring>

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
