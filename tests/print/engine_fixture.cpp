/*
 * Runs the print engine against a device held in memory, so tests can compare the bytes sent.
 * SetUp maps drive C to a scratch folder and installs Open_Memory as the opener; Open then writes
 * a definition there and opens it by name. Memory_Out collects the bytes and counts in file-level
 * variables, which the fixture's static methods read and SetUp resets for each test.
 */
#include "tests/print/engine_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/dos/dos_drives.h"

namespace {

std::string sent;
std::string device_name;
int opens = 0;
int closes = 0;
int writes = 0;
int fail_from = 0;

class Memory_Out final : public PRN_Device_Out {
 public:
  bool Write(const void* data, size_t n) override {
    ++writes;
    // A refused write is counted too, but its bytes never reach sent.
    if (fail_from && writes >= fail_from) return false;
    sent.append(static_cast<const char*>(data), n);
    return true;
  }
  bool Flush() override { return true; }
  bool Close() override {
    ++closes;
    return true;
  }
};

std::unique_ptr<PRN_Device_Out> Open_Memory(const char* device) {
  device_name = device;
  ++opens;
  return std::make_unique<Memory_Out>();
}

}  // namespace

PRN_Def Plain_Def() {
  PRN_Def def{};
  PRN_SetText(def.Name, "Test");
  PRN_SetText(def.Device, "lpt1");
  // With the 10 characters per inch below, a character is 120 / 10 = 12 hics wide.
  def.Hics_Per_Inch = 120.0;
  def.Backspace = 8;
  def.Font_Count = 1;
  PRN_SetText(def.Fonts[0].Name, "Plain");
  def.Fonts[0].CPI = 10.0;
  return def;
}

void Set_Ctl(PRN_Ctl_Str* field, const std::string& codes) {
  *field = PRN_Ctl_Str{};
  // The length travels in Count, so codes may hold NUL bytes; they must fit both Codes and a
  // uint8_t count.
  field->Count = static_cast<uint8_t>(codes.size());
  for (size_t i = 0; i < codes.size(); ++i) field->Codes[i] = static_cast<uint8_t>(codes[i]);
}

void Engine_Test::SetUp() {
  // A folder of its own: a parameterised test's name holds a '/'.
  folder_ = std::make_unique<Temp_Folder>("print-engine");
  root_ = folder_->path();
  std::filesystem::create_directories(root_ + "/PD");
  std::string message;
  std::string drives = "C=" + root_;
  ASSERT_EQ(0, Dos_InitFrom(drives.c_str(), root_, root_, &message)) << message;
  PRN_Set_Device_Opener(Open_Memory);
  sent.clear();
  device_name.clear();
  opens = closes = writes = fail_from = 0;
}

// Printers left open are closed first, while the memory opener and the folder still exist.
void Engine_Test::TearDown() {
  while (PRN_Get(12) >= 0) PRN_Close();
  PRN_Set_Device_Opener(nullptr);
  folder_.reset();
}

std::string Engine_Test::Host(const std::string& relative) const {
  return root_ + "/" + relative;
}

void Engine_Test::Write_Def(const PRN_Def& def, const std::string& name) {
  FILE* file = std::fopen(Host(name + ".pd").c_str(), "wb");
  ASSERT_NE(nullptr, file);
  uint8_t image[PRN_DEF_IMAGE_SIZE] = {};
  ASSERT_TRUE(PRN_Def_Write(file, def, image));
  std::fclose(file);
}

void Engine_Test::Open(const PRN_Def& def, bool keep) {
  Write_Def(def, "TEST");
  ASSERT_EQ(0, PRN_Open("C:\\", "TEST"));
  if (!keep) Clear();
}

std::string Engine_Test::Sent() {
  PRN_Flush();
  return sent;
}

std::string Engine_Test::Delivered() {
  return sent;
}

void Engine_Test::Clear() {
  // Flushing first brings queued bytes into sent to be dropped; otherwise they would turn up in
  // the next comparison.
  PRN_Flush();
  sent.clear();
}

std::string Engine_Test::Device_Name() {
  return device_name;
}

int Engine_Test::Opens() {
  return opens;
}

int Engine_Test::Closes() {
  return closes;
}

void Engine_Test::Fail_From_Write(int nth) {
  // Counts from the writes already made: after 4 of them, nth 1 gives 5, so the very next write
  // fails.
  fail_from = writes + nth;
}

double Engine_Test::Hics_Position() {
  return PRN_Get(2) * PRN_Get(10);
}
