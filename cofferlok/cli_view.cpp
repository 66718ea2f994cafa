#include "cofferlok/cli_view.h"

#include <cstdio>
#include <optional>

#include "cofferlok/cli_io.h"
#include "cofferlok/cli_paths.h"
#include "cofferlok/cli_stored.h"
#include "container/container_buffers.h"
#include "container/open_container.h"
#include "frame/view_check_notice.h"
#include "kit/keyboard.h"
#include "platform/bios/console.h"
#include "platform/dos/dos_path.h"
#include "ui/abort.h"
#include "ui/entry_panels.h"
#include "viewer/view_file.h"

namespace {

// Lines of the opening go to standard error: the screen is gone by the
// time the user could read them.
class Error_Sink final : public Message_Sink {
 public:
  // The text is passed as an argument, so a percent sign in it is not taken as a format.
  void Put(const char* text) override { Err_Printf("%s", text); }
};

// The title: the stored path in DOS names, as the menus' chooser builds it.
std::string Dos_Title(const Stored_Path& path) {
  std::string title;
  for (const Stored_Name& name : path) title += (title.empty() ? "" : "\\") + name.dos;
  // Keeps the end of the path, where the file's name is. With room for 20, a title of 30
  // characters becomes "...\" and its last 16, again 20 in all.
  if (title.size() > kViewTitleRoom)
    title = "...\\" + title.substr(title.size() - (kViewTitleRoom - 4));
  return title;
}

// A wait for the password file's bytes ends on a break: a signal, or
// Ctrl-C, a key while the screen is the program's (looked at, not taken:
// keys typed ahead stay for the viewer).
class View_Abort final : public Abort_Poll {
 public:
  bool Stop_Requested() override {
    PcKey key;
    KB_Poll(Break_KeyFilter, 0, 0, &key, 0);
    return Break_Flag != 0;
  }
};

int Ended(int status) {
  return Break_Flag ? kExitInterrupted : status;
}

}  // namespace

bool Cli_Viewer::Resolve(std::string* error) {
  return Cli_Dos_Path(command_.operands[0], Cli_Path_Role::kContainer, &container_dos_, error);
}

int Cli_Viewer::Run() {
  const std::string& name = command_.operands[0];
  const std::string& wanted = command_.operands[1];
  snprintf(Container_Path, kPathSize, "%s", container_dos_.c_str());
  Error_Sink errors;
  Menu_User_Io menu;
  Password_Source* password = menu.io().password;
  // --password-file reads the file as the other verbs do; the terminal
  // is the screen's, so otherwise the panel asks.
  Cli_Tty tty;
  Cli_Progress progress(false);
  View_Abort abort;
  std::optional<Cli_Password> from_file;
  if (!command_.password_file.empty()) {
    from_file.emplace(command_.password_file, tty, progress, errors, abort, false);
    password = &*from_file;
  }
  CFS_Container* container = nullptr;
  bool stopped = false;
  {
    Check_Notice_Scope notice;
    container = CFS_Open_Container(*password, errors);
    stopped = notice.Stopped();
  }
  if (!container) {
    if (from_file && from_file->stopped()) return kExitInterrupted;
    if (from_file && from_file->wrong())
      Err_Printf("cofferlok: %s: wrong password\n", name.c_str());
    if (stopped) {
      Err_Printf("cofferlok: %s: the check was stopped; nothing of it was shown\n", name.c_str());
      return kExitInterrupted;
    }
    return Ended(kExitFailed);
  }
  Stored_Finder finder(container, wanted);
  bool whole = finder.Run();
  int status = kExitFailed;
  if (finder.found && finder.is_dir) {
    Err_Printf("cofferlok: %s is a stored directory, not a file\n", wanted.c_str());
  } else if (finder.found) {
    FILE* stream = CFS_Container_Stream(container);
    if (fseeko(stream, finder.entry_pos + kFileEntrySize, SEEK_SET) == 0 &&
        CFS_View_File(Dos_Title(finder.path).c_str(), container, &finder.entry) == 0)
      status = kExitDone;
    else
      Err_Printf("cofferlok: the viewer cannot be shown\n");
  } else if (!whole) {
    Err_Printf("cofferlok: %s: damaged: %s\n", name.c_str(),
               CFS_Walk_Error_Text(finder.walker().error));
  } else {
    Err_Printf("cofferlok: %s holds no file %s (cofferlok list shows its paths)\n", name.c_str(),
               wanted.c_str());
  }
  CFS_Close_Container(container);
  return Ended(status);
}
