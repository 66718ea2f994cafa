#include "installer/host_services.h"

#include <cstdlib>

Inst_Services Inst_HostServices() {
  Inst_Services services;
  services.find_on_path = [] { return std::string(); };
  services.unpack = [](const std::string&, const std::string&, bool*) {
    return Inst_UnpackResult{-1, Inst_LoadFail::kOther};
  };
  services.edit_autoexec = [](const std::string&) { return 2; };
  return services;
}

int Inst_Reboot(FILE* out) {
  fputs(
      "Installation is complete. The new settings apply to the programs of the suite\n"
      "started from now on.\n",
      out);
  return 0;
}
