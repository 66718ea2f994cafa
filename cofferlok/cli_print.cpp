// print and print-tree: a stored file, or a branch of the stored tree, through
// the menus' print engine, with the printer checked first and every problem
// a line on standard error.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "cofferlok/cli_open.h"
#include "cofferlok/cli_paths.h"
#include "cofferlok/cli_stored.h"
#include "cofferlok/cli_verbs.h"
#include "container/open_container.h"
#include "container/records.h"
#include "platform/bios/printer_status.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_stream.h"
#include "print/print_engine.h"
#include "print/print_listings.h"
#include "print/printer_def.h"
#include "print/printer_inf.h"
#include "print/printer_setup.h"
#include "print/printer_setup_device.h"
#include "print/printer_setup_inf.h"
#include "print/printer_setup_message.h"
#include "print/printer_status_map.h"
#include "tree/container_tree.h"
#include "tree/tree_window.h"

namespace {

// The first line of a printer message group, without the keys it offers.
std::string Group_Line(int group) {
  const char* lines[7] = {};
  int n = PRN_Msg_Lines(group, 'C', lines);
  std::string text = n > 0 && lines[0] ? lines[0] : "There is a problem with the printer.";
  // Cuts trailing blanks: "Paper out  " ends after the "t", and a line of blanks only becomes
  // empty.
  size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

// dir + base + ".pd" is the DOS path that gets opened; shown appears only in messages.
struct Printer_Choice {
  std::string dir;    // DOS folder ending with a backslash
  std::string base;   // without ".pd"
  std::string shown;  // as the user named it
};

// --printer FILE.pd, or the choice of the menus (PRINTER.INF).
bool Choose_Printer(const Cli_Command& command, const std::string& prog_dir, Cli_User_Io& cli,
                    Printer_Choice* choice) {
  // Without --printer the stored choice decides, and shown is then the DOS path put together from
  // it.
  if (command.printer.empty()) {
    char pd_dir[PRN_INF_DIR_SIZE] = {}, pd_name[PRN_INF_NAME_SIZE] = {};
    if (!PRN_Inf_Load(prog_dir.c_str(), pd_dir, pd_name)) {
      Sink_Printf(&cli.errors,
                  "cofferlok: no printer chosen: choose one with Print Options > Select Printer "
                  "in the menus, or give --printer FILE.pd\n");
      return false;
    }
    choice->dir = pd_dir;
    choice->base = pd_name;
    choice->shown = choice->dir + choice->base + ".pd";
    return true;
  }
  choice->shown = command.printer;
  std::string dos, error;
  if (!Cli_Dos_Path(command.printer, Cli_Path_Role::kContainer, &dos, &error)) {
    Sink_Printf(&cli.errors, "cofferlok: %s\n", error.c_str());
    return false;
  }
  size_t slash = dos.rfind('\\');
  std::string file = dos.substr(slash + 1);
  // The dot must stand at index 1 to 8, which leaves a base of 1 to 8 characters: "LASER.PD" has
  // it at 5 and gives "LASER". The ending is compared without regard to case, and ".pd" alone is
  // refused.
  size_t dot = file.rfind('.');
  if (dot == std::string::npos || dot == 0 || dot > 8 ||
      strcasecmp(file.c_str() + dot, ".pd") != 0) {
    Sink_Printf(&cli.errors, "cofferlok: %s: a printer definition is named NAME.pd\n",
                command.printer.c_str());
    return false;
  }
  choice->dir = dos.substr(0, slash + 1);
  choice->base = file.substr(0, dot);
  return true;
}

// Reads and checks the definition, asks the printer's port for its status
// and opens the engine; false with the line that says why.
bool Open_Printer(const Printer_Choice& choice, Cli_User_Io& cli) {
  std::string path = choice.dir + choice.base + ".pd";
  const char* shown = choice.shown.c_str();
  // The definition is read here for the checks alone; PRN_Open further down is given the folder
  // and base name, not this copy.
  FILE* file = Dos_FOpen(path.c_str(), "rb");
  if (!file) {
    Sink_Printf(&cli.errors, "cofferlok: %s: cannot open the printer definition\n", shown);
    return false;
  }
  PRN_Def def{};
  PRN_Def_Fault fault = PRN_FAULT_NONE;
  bool read = PRN_Def_Read(file, &def, &fault);
  fclose(file);
  if (!read) {
    Sink_Printf(&cli.errors, "cofferlok: %s: not a usable printer definition (%s)\n", shown,
                PRN_Def_FaultText(fault));
    return false;
  }
  if (!PRN_Def_Layable(def)) {
    Sink_Printf(&cli.errors,
                "cofferlok: %s: the definition cannot be printed with: it needs a font, and "
                "hics per inch and every font's CPI above 0\n",
                shown);
    return false;
  }
  std::string device(PRN_Text(def.Device));
  // A negative number means the device is no printer port, so there is no status to ask for and
  // the definition is refused.
  int port = PRN_Device_Printer(def.Device);
  if (port < 0) {
    Sink_Printf(&cli.errors,
                "cofferlok: %s: its device \"%s\" is no printer port (LPT1 to LPT9), whose "
                "status could be checked\n",
                shown, device.c_str());
    return false;
  }
  // The status is asked before PRN_Open, so a printer that is not ready ends the verb with one
  // line and nothing opened.
  int group = PRN_Status_Group(Bios_Printer_Status(port));
  if (group != PRN_STATUS_READY) {
    Sink_Printf(&cli.errors, "cofferlok: %s (%s)\n", Group_Line(group).c_str(), device.c_str());
    return false;
  }
  if (PRN_Open(choice.dir.c_str(), choice.base.c_str()) != 0) {
    Sink_Printf(&cli.errors, "cofferlok: Unable to Initialize printer %s (%s)\n", device.c_str(),
                shown);
    return false;
  }
  // The bodies ask setup first, as in the menus: it finds this printer open.
  std::snprintf(PD_Dir, PRN_INF_DIR_SIZE, "%s", choice.dir.c_str());
  std::snprintf(PD_Name, PRN_INF_NAME_SIZE, "%s", choice.base.c_str());
  std::snprintf(PD_Path, PRN_PATH_SIZE, "%s", path.c_str());
  *Setup_Def = def;
  // Set only after PRN_Open succeeded; each refusal above returns with these flags as they were.
  Printer_Chosen = Def_Loaded = Printer_Ready = Printer_Open = true;
  return true;
}

// The stored path as the menus show it: DOS names from the top, '\' between.
std::string Menu_Path(const Stored_Path& path, uint8_t kind) {
  // Path parts A and B become A\B. For a drive container kRootText comes first, and an empty path
  // leaves just that text.
  std::string text;
  if (kind == CFS_KIND_DRIVE) text = kRootText;
  for (const Stored_Name& name : path) {
    if (!text.empty()) text += '\\';
    text += name.dos;
  }
  return text;
}

// The node of a stored directory, by the DOS names of its path.
CT_Node* Find_Node(CT_Tree* tree, const Stored_Path& path, uint8_t kind) {
  // In a CFS_KIND_TREE container the root node is itself the first name of the path; otherwise the
  // first name is one of the root's children. For the path SRC, LIB the first case matches SRC
  // against the root and searches its children for LIB; the second searches the root's children
  // for SRC, then that node's for LIB. A name without a match makes node null and ends the loop.
  CT_Node* node = tree->root;
  size_t part = 0;
  if (kind == CFS_KIND_TREE) {
    if (path.empty() || strcasecmp(node->name, path[0].dos.c_str()) != 0) return nullptr;
    part = 1;
  }
  for (; node && part < path.size(); ++part) {
    CT_Node* child = node->child;
    while (child && strcasecmp(child->name, path[part].dos.c_str()) != 0) child = child->next;
    node = child;
  }
  return node;
}

// Ties the print engine to a scope: each return of Print_Verb after the session is made runs
// PRN_Shutdown, including the one taken when PRN_Init failed.
class Print_Session {
 public:
  explicit Print_Session(const std::string& prog_dir)
      : ready_(PRN_Init(prog_dir.c_str(), "cofferlok") != 0) {
    PRN_Use_Dos_Printers();
  }
  ~Print_Session() { PRN_Shutdown(); }
  // Not copyable, since a copy's destructor would shut the engine down a second time.
  Print_Session(const Print_Session&) = delete;
  Print_Session& operator=(const Print_Session&) = delete;
  bool ready() const { return ready_; }

 private:
  bool ready_;
};

int Print_Failed(Cli_User_Io& cli, bool aborted) {
  // A break comes before the printer's own failure, because a print cut short by the user needs no
  // error line.
  if (aborted || Cli_Interrupted()) return kExitInterrupted;
  Sink_Printf(&cli.errors, "cofferlok: %s\n",
              PRN_Output_Failed() ? "the printer did not take every byte: the print is incomplete"
                                  : "the print failed");
  return kExitFailed;
}

// What the operands name, printed once the printer is open.
int Print_Stored(const Cli_Command& command, Cli_User_Io& cli, const Printer_Choice& choice,
                 CFS_Container* container, bool tree) {
  const char* name = command.operands[0].c_str();
  bool named = command.operands.size() > 1;
  Stored_Finder finder(container, named ? command.operands[1] : std::string());
  // A false from Run is an error only while nothing was found; an entry already found is used even
  // so.
  if (named && !finder.Run() && !finder.found)
    return Cli_Walk_Status(command, cli, finder.walker());
  if (named && !finder.found) {
    Sink_Printf(&cli.errors, "cofferlok: %s holds no %s %s (cofferlok list shows its paths)\n",
                name, tree ? "directory" : "file", command.operands[1].c_str());
    return kExitFailed;
  }
  // print wants a file and print-tree a directory. A path of the other kind gets its own message,
  // so the user sees that the name was right but the verb was not.
  if (named && finder.is_dir != tree) {
    Sink_Printf(&cli.errors, "cofferlok: %s is a stored %s, not a %s\n",
                command.operands[1].c_str(), tree ? "file" : "directory",
                tree ? "directory" : "file");
    return kExitFailed;
  }
  CT_Tree* ct = nullptr;
  CT_Node* node = nullptr;
  if (tree) {
    // A failed CT_ReadTree leaves node null, as a directory that is not in the tree does, so both
    // end in the check below. Without a second operand the whole tree is printed from its root.
    if (CT_ReadTree(&ct, container))
      node = named ? Find_Node(ct, finder.path, finder.kind()) : ct->root;
    if (!node) {
      Sink_Printf(&cli.errors, "cofferlok: %s %s\n", name,
                  CT_Single_File ? "holds a single file and no directory tree"
                                 : "holds no readable directory tree");
      CT_Release(&ct);
      return kExitFailed;
    }
  }
  // The printer is opened only when the operands have proved good, so a mistyped path never
  // reaches it. From here on ct must be released on each way out.
  if (!Open_Printer(choice, cli)) {
    CT_Release(&ct);
    return kExitFailed;
  }
  Print_Job job;
  // Lets the engine poll for the break signals while it prints.
  job.abort = &cli.abort;
  bool aborted = false;
  bool printed = false;
  if (tree) {
    // This call has no aborted argument, so for a tree the flag stays false and a break is
    // recognised by Cli_Interrupted in Print_Failed.
    printed = CFS_Print_Branch(kPrintLeft, kPrintRight, command.copies, node, job);
  } else {
    FILE* stream = CFS_Container_Stream(container);
    std::string path = Menu_Path(finder.path, finder.kind());
    // The content starts right behind the file's entry, so the stream is set to entry_pos plus
    // kFileEntrySize. When the seek fails, the && skips the print and printed stays false.
    printed = fseeko(stream, finder.entry_pos + kFileEntrySize, SEEK_SET) == 0 &&
              CFS_Print_Content(stream, path.c_str(), static_cast<uint16_t>(command.copies),
                                finder.entry.size, &aborted, job);
  }
  // Asked apart from printed: a job may run to its end although the printer did not take every
  // byte, and success needs both.
  bool delivered = !PRN_Output_Failed();
  PRN_Close();
  CT_Release(&ct);
  if (printed && delivered) return kExitDone;
  return Print_Failed(cli, aborted);
}

int Print_Verb(const Cli_Command& command, Cli_User_Io& cli, const std::string& prog_host_dir,
               bool tree) {
  std::string prog_dir;
  // A program folder without a DOS path leaves prog_dir empty. Otherwise it must end with a
  // backslash: "C:\APP" gets one added, "C:\" is left alone.
  if (!Dos_FromHostPath(prog_host_dir, &prog_dir)) prog_dir.clear();
  if (!prog_dir.empty() && prog_dir.back() != '\\') prog_dir += '\\';
  Print_Session session(prog_dir);
  if (!session.ready()) {
    Sink_Printf(&cli.errors, "cofferlok: out of memory\n");
    return kExitFailed;
  }
  Printer_Choice choice;
  // The printer is chosen before the container is opened, so a missing choice is reported before
  // cli.password comes into use.
  if (!Choose_Printer(command, prog_dir, cli, &choice)) return kExitFailed;
  Cli_Open_End end;
  CFS_Container* container = Cli_Open(command, cli, &end);
  if (!container) return Cli_Open_Status(command, cli, end);
  int status = Print_Stored(command, cli, choice, container, tree);
  // Closed here, after Print_Stored is done with its stream and before the session's destructor
  // shuts the engine down.
  CFS_Close_Container(container);
  return status;
}

}  // namespace

int Cli_Print(const Cli_Command& command, Cli_User_Io& cli, const std::string& prog_host_dir) {
  return Print_Verb(command, cli, prog_host_dir, false);
}

int Cli_Print_Tree(const Cli_Command& command, Cli_User_Io& cli, const std::string& prog_host_dir) {
  return Print_Verb(command, cli, prog_host_dir, true);
}
