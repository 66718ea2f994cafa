#pragma once
// Printers for the print tests: a definition on the host, the choice the
// menus keep in PRINTER.INF, and what arrived in a file: printer.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "print/printer_def.h"
#include "print/printer_inf.h"

// LPT1, 120 hics per inch, one font of 10 characters per inch, bold by
// ESC E / ESC F, underline by ESC - 1 / ESC - 0.
inline PRN_Def Test_Printer_Def() {
  PRN_Def def{};
  PRN_SetText(def.Name, "Test Printer");
  PRN_SetText(def.Device, "LPT1");
  def.Hics_Per_Inch = 120.0;
  def.Backspace = 8;
  auto ctl = [](PRN_Ctl_Str* field, const std::string& codes) {
    *field = PRN_Ctl_Str{};
    field->Count = static_cast<uint8_t>(codes.size());
    for (size_t i = 0; i < codes.size(); ++i) field->Codes[i] = static_cast<uint8_t>(codes[i]);
  };
  ctl(&def.Bold_On,
      "\x1b"
      "E");
  ctl(&def.Bold_Off,
      "\x1b"
      "F");
  ctl(&def.Under_On, "\x1b-1");
  ctl(&def.Under_Off, "\x1b-0");
  def.Font_Count = 1;
  PRN_SetText(def.Fonts[0].Name, "Pica");
  def.Fonts[0].CPI = 10.0;
  return def;
}

inline void Write_Printer_Def(const std::string& host_path, const PRN_Def& def) {
  FILE* f = std::fopen(host_path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << host_path;
  uint8_t image[PRN_DEF_IMAGE_SIZE] = {};
  EXPECT_TRUE(PRN_Def_Write(f, def, image));
  std::fclose(f);
}

// PRINTER.INF in host_dir naming pd_dir (a DOS folder ending with '\') and name.
inline void Write_Printer_Inf(const std::string& host_dir, const char* pd_dir, const char* name) {
  char dir[PRN_INF_DIR_SIZE] = {}, base[PRN_INF_NAME_SIZE] = {};
  std::snprintf(dir, sizeof dir, "%s", pd_dir);
  std::snprintf(base, sizeof base, "%s", name);
  uint8_t image[PRN_INF_SIZE] = {};
  PRN_Inf_Image(dir, base, image);
  std::ofstream(host_dir + "/PRINTER.INF", std::ios::binary)
      .write(reinterpret_cast<const char*>(image), sizeof image);
}

inline std::string Printed_Bytes(const std::string& host_path) {
  std::ifstream in(host_path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
