/*
 * Builds the surroundings in which printer setup runs without real hardware: temporary drives, a
 * private configuration folder, the screen file and a fake engine behind PRN_Ports. SetUp installs
 * all of this, a test then writes its definition and PRINTER.INF, and Init starts setup on them.
 * The fake functions reach the running test's record through g_fake, which is valid only between
 * SetUp and TearDown.
 */
#include "tests/print/setup_fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_stream.h"
#include "print/printer_inf.h"
#include "print/printer_setup.h"
#include "print/printer_setup_ports.h"
#include "tests/support/build_dir.h"
#include "tests/tree/tree_windows_fixture.h"
#include "tree/tree_window.h"
#include "ui/screen_file.h"

// The ports are plain functions without a context argument, so they find the current test's record
// here.
Fake_Printer* g_fake = nullptr;

namespace {

// Colours of the colour adapter for the entries setup and its menus use.
constexpr uint16_t kTestAttrs[30] = {0x17, 0x1D, 0x17, 0x30, 0x17, 0x1B, 0x30, 0x07, 0x07, 0x07,
                                     0x30, 0x1B, 0x17, 0x1F, 0x1E, 0x1E, 0x1B, 0x16, 0x1B, 0x3E,
                                     0x3A, 0x4F, 0x07, 0x07, 0x1B, 0x07, 0x07, 0x07, 0x07, 0x4E};

uint8_t Fake_Status(int printer) {
  g_fake->status_asked.push_back(printer);
  if (g_fake->statuses.empty()) return 0x90;
  // The index stops at the last entry: with {0x08} every query answers 0x08. The empty list must
  // be handled first, since size() - 1 would wrap around.
  uint8_t s = g_fake->statuses[std::min(g_fake->next, g_fake->statuses.size() - 1)];
  ++g_fake->next;
  return s;
}

int Fake_Open(const char* dir, const char* base) {
  // Failures are counted down and not recorded: with open_fails at 2 the answers are -1, -1, 0 and
  // only the third adds to opened.
  if (g_fake->open_fails > 0) {
    --g_fake->open_fails;
    return -1;
  }
  g_fake->opened.push_back(std::string(dir) + "|" + base);
  return 0;
}

}  // namespace

void PrinterSetup::SetUp() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  had_xdg_ = xdg != nullptr;
  if (xdg) saved_xdg_ = xdg;
  // Points the configuration folder at a temporary one before setup starts, so a PRINTER.INF of
  // the user running the tests plays no part.
  setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  std::string msg;
  std::string drive_list = "C=" + c.path() + ";D=" + d.path();
  ASSERT_EQ(Dos_InitFrom(drive_list.c_str(), prog.path(), c.path(), &msg), 0) << msg;
  ASSERT_TRUE(Dos_FromHostPath(prog.path(), &prog_dos));
  // File names are appended directly to this path, so it must end in a backslash.
  if (prog_dos.back() != '\\') prog_dos += '\\';
  prog.File("cofr.exe", "program");
  // The screen file lies beside the program, as installed.
  Write_Host_File(prog / "cfs_c.nvw", Read_Host_File(Build_File("cfs_c.nvw")));
  ASSERT_TRUE(NVW_ReadScreens((prog_dos + "CFS_C.NVW").c_str(), &NVW_Table));
  DT_WireTreeWindow();
  Tree_Windows_Set_Up(kTestAttrs);
  g_fake = &fake;
  PRN_Ports =
      PRN_Setup_Ports{Fake_Open, [] { ++g_fake->closes; }, [] { ++g_fake->resets; }, Fake_Status};
}

void PrinterSetup::TearDown() {
  // Shutdown comes first, while the fake ports and g_fake are still in place; a close made after
  // g_fake is cleared would go through a null pointer.
  PRN_Shutdown();
  PRN_Ports = PRN_Real_Ports();
  g_fake = nullptr;
  Tree_Windows_Tear_Down();
  // A variable that was unset is removed again and not left as an empty string.
  if (had_xdg_)
    setenv("XDG_CONFIG_HOME", saved_xdg_.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

void PrinterSetup::Init() {
  ASSERT_EQ(PRN_Init(prog_dos.c_str(), "COFR.EXE"), 1);
}

void PrinterSetup::Put_Def(const TempDir& drive, const std::string& rel, const std::string& name,
                           const char* device) {
  PRN_Def def{};
  PRN_SetText(def.Name, name);
  PRN_SetText(def.Device, device);
  def.Hics_Per_Inch = 120;
  def.Font_Count = 1;
  PRN_SetText(def.Fonts[0].Name, "Pica");
  def.Fonts[0].CPI = 10;
  // The product's own packer makes the image, so the file has exactly the layout and length the
  // reader expects.
  uint8_t image[PRN_DEF_IMAGE_SIZE] = {};
  PRN_Def_Pack(def, image);
  Write_Host_File(drive / rel, std::string(reinterpret_cast<char*>(image), sizeof image));
}

// A missing file and an empty one both give "", so a test that must tell them apart needs another
// check.
std::string Read_Host_File(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Write_Host_File(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Each replace overwrites as many bytes as it inserts, so the image keeps PRN_INF_SIZE bytes as
// long as the texts fit their fields. The zeros left over end each text.
std::string Inf_Image(const std::string& dir, const std::string& name) {
  std::string image(PRN_INF_SIZE, '\0');
  image.replace(0, dir.size(), dir);
  image.replace(PRN_INF_DIR_SIZE, name.size(), name);
  return image;
}
