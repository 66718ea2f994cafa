/*
 * Turns the command line into a Cli_Command and supplies the usage, help and version texts. One
 * table of verbs drives it: Cli_Parse looks up the first argument there, and the row found decides
 * which options are accepted and how many operands must follow. Parsing only reads the arguments
 * and opens no file, so a bad command line is refused before any work starts. Errors leave as
 * kExitUsage with a text for the caller to show. The same table gives Cli_Usage and Cli_Help their
 * lines.
 */
#include "cofferlok/cli_args.h"

#include <strings.h>

#include <cstring>

namespace {

// One row of the table. The two fields with defaults stand last, so that verbs that do not print
// can leave them out.
struct Verb_Info {
  const char* name;
  Cli_Verb verb;
  size_t operands;
  bool keep;     // takes --keep
  bool answers;  // takes --yes and --no
  const char* usage;
  bool prints = false;           // takes --printer and --copies
  size_t optional_operands = 0;  // may follow the required ones
};

// Cli_Help lists the verbs in this order. The flags only say what the parser accepts, so the usage
// text of a row has to be kept in step with them by hand.
constexpr Verb_Info kVerbs[] = {
    {"protect", Cli_Verb::kProtect, 2, true, true,
     "cofferlok protect [--keep] [--password-file F] [--yes|--no] SOURCE CONTAINER.CLF"},
    {"unprotect", Cli_Verb::kUnprotect, 2, false, true,
     "cofferlok unprotect [--password-file F] [--yes|--no] CONTAINER.CLF TARGET-DIR"},
    {"list", Cli_Verb::kList, 1, false, false, "cofferlok list [--password-file F] CONTAINER.CLF"},
    {"cat", Cli_Verb::kCat, 2, false, false,
     "cofferlok cat [--password-file F] CONTAINER.CLF STORED-PATH"},
    {"verify", Cli_Verb::kVerify, 1, false, false,
     "cofferlok verify [--password-file F] CONTAINER.CLF"},
    {"view", Cli_Verb::kView, 2, false, false,
     "cofferlok view [--password-file F] CONTAINER.CLF STORED-PATH"},
    {"print", Cli_Verb::kPrint, 2, false, false,
     "cofferlok print [--printer FILE.pd] [--copies N] [--password-file F] CONTAINER.CLF "
     "STORED-PATH",
     true},
    {"print-tree", Cli_Verb::kPrintTree, 1, false, false,
     "cofferlok print-tree [--printer FILE.pd] [--copies N] [--password-file F] CONTAINER.CLF "
     "[STORED-DIR]",
     true, 1},
};

// The copies panel takes 0 to 999.
constexpr long kMaxCopies = 999;

constexpr const char* kProgramUsage = "cofferlok [VERB [OPTIONS] OPERANDS] | --help | --version";

// The match is exact and case-sensitive. The pointer leads into the constant table and stays
// valid; null means there is no such verb.
const Verb_Info* Find_Verb(const std::string& name) {
  for (const Verb_Info& v : kVerbs)
    if (name == v.name) return &v;
  return nullptr;
}

// The length must exceed 4, so a bare ".clf" with no name before it is refused, while "a.CLF"
// passes in any mix of case.
bool Ends_With_Clf(const std::string& path) {
  return path.size() > 4 && strcasecmp(path.c_str() + path.size() - 4, ".clf") == 0;
}

// Returns the status so that a check can store its text and leave in one statement. `error` may be
// null.
int Usage_Error(std::string* error, const std::string& text) {
  if (error) *error = text;
  return kExitUsage;
}

// The value of "--name V" or "--name=V" at args[*i]; false when a is not
// that option. *i moves past a separate value.
bool Option_Value(const std::vector<std::string>& args, size_t* i, const char* name,
                  std::string* value) {
  const std::string& a = args[*i];
  size_t len = std::strlen(name);
  // The character after the name must be '=' or the end, so that "--copiesX" is not taken for
  // "--copies".
  if (a.compare(0, len, name) != 0 || (a.size() > len && a[len] != '=')) return false;
  // "--copies=" and a "--copies" at the very end both give an empty value, which the callers
  // refuse. A separate value is taken as it stands, even when it begins with a dash.
  if (a.size() > len)
    *value = a.substr(len + 1);
  else if (*i + 1 < args.size())
    *value = args[++*i];
  else
    value->clear();
  return true;
}

bool Copies_Value(const std::string& text, int* copies) {
  // Three digits at most, so the sum below cannot overflow. Leading zeros are allowed: "007" gives
  // 7. Signs and blanks are refused, and *copies is written only on success.
  if (text.empty() || text.size() > 3) return false;
  long n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n > kMaxCopies) return false;
  *copies = static_cast<int>(n);
  return true;
}

}  // namespace

// Returns kExitDone or kExitUsage. The command is reset first, so nothing of an earlier parse
// remains; after an error it may be partly filled and should not be used.
int Cli_Parse(const std::vector<std::string>& args, Cli_Command* command, std::string* error) {
  *command = Cli_Command{};
  // No arguments at all is valid and leaves the defaults: it is the call that opens the menus.
  if (args.empty()) return kExitDone;
  const std::string& first = args[0];
  if (first == "--help" || first == "--version") {
    if (args.size() > 1) return Usage_Error(error, "nothing may follow " + first);
    command->verb = first == "--help" ? Cli_Verb::kHelp : Cli_Verb::kVersion;
    return kExitDone;
  }
  const Verb_Info* verb = Find_Verb(first);
  if (!verb) {
    // A lone "-" is not taken for an option here, so it is reported as an unknown verb.
    if (first.size() > 1 && first[0] == '-') return Usage_Error(error, "unknown option " + first);
    return Usage_Error(error, "unknown verb \"" + first + "\"");
  }
  command->verb = verb->verb;
  bool options = true;
  bool yes = false, no = false, password = false, printer = false, copies = false;
  // The options with a value may move `i` on past a separate value, so that it is not read again
  // as an operand.
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string value;
    // "-" alone is a name like any other; "--" ends the options.
    if (!options || a.size() < 2 || a[0] != '-') {
      command->operands.push_back(a);
      continue;
    }
    if (a == "--") {
      // From here on everything is an operand, so that "cat -- BOX.CLF -x" can name a stored file
      // "-x".
      options = false;
    } else if (a == "--help") {
      // Help wins over the checks after the loop, such as missing operands, but an error found
      // further left has already returned.
      command->verb = Cli_Verb::kHelp;
      command->operands.clear();
      return kExitDone;
    } else if (a == "--keep" && verb->keep) {
      command->keep = true;
    } else if (a == "--yes" && verb->answers) {
      // Only noted here, so that the conflict with --no is found in whichever order the two come.
      yes = true;
    } else if (a == "--no" && verb->answers) {
      no = true;
    } else if (verb->prints && Option_Value(args, &i, "--printer", &value)) {
      // The flag, not the stored value, marks a repeat.
      if (printer) return Usage_Error(error, "--printer is given twice");
      printer = true;
      if (value.empty()) return Usage_Error(error, "--printer needs a printer definition (.pd)");
      command->printer = value;
    } else if (verb->prints && Option_Value(args, &i, "--copies", &value)) {
      if (copies) return Usage_Error(error, "--copies is given twice");
      copies = true;
      if (!Copies_Value(value, &command->copies))
        return Usage_Error(error, "--copies needs a number from 0 to 999");
    } else if (a == "--password-file" || a.rfind("--password-file=", 0) == 0) {
      if (password) return Usage_Error(error, "--password-file is given twice");
      password = true;
      // Only the exact name or the name with '=' gets here, so a longer argument must be the '='
      // form. A missing value leaves the name empty, and the check below catches it.
      if (a.size() > std::strlen("--password-file")) {
        command->password_file = a.substr(std::strlen("--password-file="));
      } else if (i + 1 < args.size()) {
        command->password_file = args[++i];
      }
      if (command->password_file.empty())
        return Usage_Error(error, "--password-file needs the name of a file");
    } else {
      // Known options also end here when the verb does not take them: "list --keep" reports
      // "unknown option --keep for list".
      return Usage_Error(error, "unknown option " + a + " for " + verb->name);
    }
  }
  if (yes && no) return Usage_Error(error, "--yes and --no exclude each other");
  // Without either option the question stays open as kAsk.
  command->answer = yes ? Cli_Answer::kYes : no ? Cli_Answer::kNo : Cli_Answer::kAsk;
  if (command->operands.size() < verb->operands)
    return Usage_Error(error, std::string(verb->name) + ": missing operand");
  // print-tree needs 1 operand and may have 1 more, so `most` is 2 and a third one, at index 2, is
  // the one named in the error.
  size_t most = verb->operands + verb->optional_operands;
  if (command->operands.size() > most)
    return Usage_Error(
        error, std::string(verb->name) + ": extra operand \"" + command->operands[most] + "\"");
  // An empty argument, such as an unset variable in quotes, counts as an operand and would
  // otherwise pass the count checks.
  for (const std::string& operand : command->operands)
    if (operand.empty()) return Usage_Error(error, std::string(verb->name) + ": empty operand");
  // Index 1 exists because the count was checked above, so this test has to stay after it. The
  // other verbs accept any container name.
  if (verb->verb == Cli_Verb::kProtect && !Ends_With_Clf(command->operands[1]))
    return Usage_Error(error, "protect: the container's name must end in .CLF");
  return kExitDone;
}

const char* Cli_Usage(Cli_Verb verb) {
  for (const Verb_Info& v : kVerbs)
    if (v.verb == verb) return v.usage;
  // Help and version have no row in the table and get the general line.
  return kProgramUsage;
}

std::string Cli_Help() {
  std::string text =
      "Usage: cofferlok                     the menus\n"
      "   or: cofferlok VERB [OPTIONS] OPERANDS\n"
      "\n"
      "Verbs:\n";
  // The usage lines come from the table, but the descriptions below are fixed text: a new verb or
  // option has to be added there too.
  for (const Verb_Info& v : kVerbs) text += std::string("  ") + v.usage + "\n";
  text +=
      "  cofferlok --help | --version\n"
      "\n"
      "  protect    moves SOURCE (a file, a directory or a drive's root) into a new\n"
      "             container; --keep stores it and leaves the originals\n"
      "  unprotect  restores the container into TARGET-DIR and then deletes it\n"
      "  list       the stored tree: size, date, attributes (RHSA) and path\n"
      "  cat        one stored file to standard output (a path as list shows it)\n"
      "  verify     checks the whole container: exit 0 sound, 1 damaged or wrong\n"
      "             password\n"
      "  view       one stored file in the viewer, full screen (a path as list\n"
      "             shows it); the password is asked in its panel\n"
      "  print      prints one stored file, as Print File does, without restoring it\n"
      "  print-tree prints the stored directory tree, or the branch of STORED-DIR,\n"
      "             as Print Directory does\n"
      "\n"
      "Options:\n"
      "  --password-file F  the password is the first line of F (1 to 32\n"
      "                     characters); without it the terminal asks\n"
      "  --yes, --no        answer every question of the operation so; without\n"
      "                     them the terminal asks, and with no terminal a\n"
      "                     question fails the operation\n"
      "  --keep             protect: do not delete the originals\n"
      "  --printer FILE.pd  print, print-tree: the printer definition to use;\n"
      "                     without it the printer chosen in the menus (Select\n"
      "                     Printer) is used\n"
      "  --copies N         print, print-tree: 0 to 999 copies (1 without it)\n"
      "\n"
      "Paths are host paths and keep their spelling: a new container is made under\n"
      "the name given. DOS_DRIVES and CLF_FORMAT apply as in the menus, and\n"
      "DOS_NAME_CASE to what unprotect names by DOS names. Messages go to standard\n"
      "output, errors to standard error.\n"
      "Exit status: 0 done, 1 failed, 2 bad usage, 130 interrupted.\n";
  return text;
}

const char* Cli_Version() {
  // The two parts are joined by the compiler, so COFFERLOK_VERSION must be a string literal. The
  // result is constant and needs no freeing.
  return "cofferlok " COFFERLOK_VERSION;
}
