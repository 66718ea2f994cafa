/*
 * Binds the services the installer's flow calls to the functions of install/. The unpack adapter
 * copies the caller's flag into the global Disk2_Pending before the call and back after it,
 * because Inst_Unpack keeps its state there.
 */
#include "installer/host_services.h"

#include "install/autoexec.h"
#include "install/find_on_path.h"
#include "install/unpack.h"

Inst_Services Inst_HostServices() {
  Inst_Services services;
  services.default_target = [](const std::function<bool(char)>& drive_ready) {
    return Inst_Default_Target(drive_ready);
  };
  services.unpack = [](const std::string& source, const std::string& target, bool* disk2_pending) {
    Disk2_Pending = *disk2_pending;
    Inst_UnpackResult result;
    result.code = Inst_Unpack(source.c_str(), target.c_str(), &result.reason);
    *disk2_pending = Disk2_Pending;
    return result;
  };
  services.edit_autoexec = [](const std::string& target) {
    return Inst_Edit_Autoexec(target.c_str());
  };
  return services;
}
