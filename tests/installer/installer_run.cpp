#include "tests/installer/installer_run.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "install/find_on_path.h"
#include "installer/host_services.h"
#include "installer/inst_flow.h"
#include "platform/dos/dos_drives.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_folder.h"

namespace {

std::string Temp_Dir() {
  std::string tmpl = Temp_Folder::Base() + "/installer-test-XXXXXX";
  return mkdtemp(tmpl.data()) ? tmpl : "";
}

std::string Trim(std::string s) {
  // A string of blanks only ends up empty: npos + 1 is 0, so this erase takes everything, and the
  // min keeps the next one in bounds.
  s.erase(s.find_last_not_of(' ') + 1);
  s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
  return s;
}

}  // namespace

InstallerRun::InstallerRun() : drive_a(Temp_Dir()), drive_c(Temp_Dir()) {
  std::string message;
  std::string drives = "A=" + drive_a + ";C=" + drive_c;
  EXPECT_EQ(Dos_InitFrom(drives.c_str(), drive_c, drive_c, &message), 0) << message;
}

InstallerRun::~InstallerRun() {
  std::filesystem::remove_all(drive_a);
  std::filesystem::remove_all(drive_c);
}

int InstallerRun::run(const char* prog_path) {
  Inst_Services services;
  services.default_target = [](const std::function<bool(char)>& drive_ready) {
    return Inst_Default_Target(drive_ready);
  };
  services.unpack = [this](const std::string& source, const std::string& target,
                           bool* disk2_pending) {
    // Taken before the call is recorded, so the first call reads entry 0 of both lists.
    size_t k = unpacked.size();
    unpacked.emplace_back(source, target);
    *disk2_pending = k < disk2_after.size() && disk2_after[k];
    return k < unpack_results.size() ? unpack_results[k] : Inst_UnpackResult{};
  };
  services.edit_autoexec = [this](const std::string& target) {
    edited.push_back(target);
    return edit_result;
  };
  // The calls are still recorded here, but the preset results are not consulted.
  if (host_services) {
    Inst_Services host = Inst_HostServices();
    services.unpack = [this, host](const std::string& source, const std::string& target,
                                   bool* disk2_pending) {
      unpacked.emplace_back(source, target);
      return host.unpack(source, target, disk2_pending);
    };
    services.edit_autoexec = [this, host](const std::string& target) {
      edited.push_back(target);
      return host.edit_autoexec(target);
    };
  }
  return Inst_Main(services, prog_path, &restart);
}

std::string Msg_Text() {
  return Trim(Screen_Text(23, 8, 64));
}

std::string Popup_Text() {
  return Trim(Screen_Text(24));
}
