#pragma once
// A stored container in either format and an engine over the memory device,
// with a printer on which every move is made of whole spaces: 20 hics per
// inch and 20 characters per inch, so the limits 0.25 and 8.25 inches are 5
// and 165 hics and each character is one hic.
#include <string>

#include "container/container_walk.h"
#include "tests/print/engine_fixture.h"
#include "tests/tree/file_list_stored.h"

class Listing_Test : public Engine_Test, public ::testing::WithParamInterface<CFS_Format> {
 protected:
  void TearDown() override {
    if (container) CFS_Close_Container(container);
    Engine_Test::TearDown();
  }
  static PRN_Def Listing_Def() {
    PRN_Def def = Plain_Def();
    def.Hics_Per_Inch = 20;
    def.Fonts[0].CPI = 20;
    def.Graphics = 1;
    Set_Ctl(&def.Bold_On, "\033E");
    Set_Ctl(&def.Bold_Off, "\033F");
    return def;
  }
  void Make(uint8_t kind, StoredDir& top) {
    container = Stored_Container(kind, top, GetParam());
    ASSERT_NE(nullptr, container);
  }
  CFS_Container* container = nullptr;
};

// "\n\r" n times: the engine's new lines.
inline std::string New_Lines(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "\n\r";
  return out;
}

inline const char* Format_Name(const ::testing::TestParamInfo<CFS_Format>& info) {
  return info.param == CFS_FORMAT_LEGACY ? "Legacy" : "Secure";
}
