#include "cofferlok/cli_open.h"

#include <cstdio>
#include <string>

#include "cofferlok/cli_paths.h"
#include "container/container_buffers.h"
#include "container/open_container.h"
#include "platform/dos/dos_path.h"

namespace {

class Quiet_Sink final : public Message_Sink {
 public:
  void Put(const char*) override {}
};

}  // namespace

CFS_Container* Cli_Open(const Cli_Command& command, Cli_User_Io& cli, Cli_Open_End* end,
                        CFS_Open_Failure* why) {
  std::string dos, error;
  *end = Cli_Open_End::kRefused;
  if (!Cli_Dos_Path(command.operands[0], Cli_Path_Role::kContainer, &dos, &error)) {
    Sink_Printf(&cli.errors, "cofferlok: %s\n", error.c_str());
    return nullptr;
  }
  snprintf(Container_Path, kPathSize, "%s", dos.c_str());
  Quiet_Sink quiet;
  CFS_Container* container =
      CFS_Open_Container(cli.password, why ? static_cast<Message_Sink&>(quiet) : cli.errors, why);
  if (container)
    *end = Cli_Open_End::kOpened;
  else if (Cli_Interrupted())
    *end = Cli_Open_End::kInterrupted;
  else if (cli.password.wrong())
    *end = Cli_Open_End::kWrongPassword;
  return container;
}

int Cli_Open_Status(const Cli_Command& command, Cli_User_Io& cli, Cli_Open_End end) {
  if (end == Cli_Open_End::kInterrupted) return kExitInterrupted;
  if (end == Cli_Open_End::kWrongPassword)
    Sink_Printf(&cli.errors, "cofferlok: %s: wrong password\n", command.operands[0].c_str());
  return kExitFailed;
}

int Cli_Walk_Status(const Cli_Command& command, Cli_User_Io& cli, const CFS_Walker& walker) {
  // A break also stops a walk, so it is tested first and not reported as damage.
  if (Cli_Interrupted()) return kExitInterrupted;
  Sink_Printf(&cli.errors, "cofferlok: %s: damaged: %s at offset %lld\n",
              command.operands[0].c_str(), CFS_Walk_Error_Text(walker.error),
              static_cast<long long>(walker.error_pos));
  return kExitFailed;
}
