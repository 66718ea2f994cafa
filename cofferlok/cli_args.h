#pragma once
// The command line's words: a verb, its options and its operands.
#include <string>
#include <vector>

enum class Cli_Verb {
  kMenus,
  kHelp,
  kVersion,
  kProtect,
  kUnprotect,
  kList,
  kCat,
  kVerify,
  kView,
  kPrint,
  kPrintTree
};

// How the operation's yes/no questions are answered.
enum class Cli_Answer { kAsk, kYes, kNo };

struct Cli_Command {
  Cli_Verb verb = Cli_Verb::kMenus;
  bool keep = false;
  Cli_Answer answer = Cli_Answer::kAsk;
  std::string password_file;  // empty: asked on the terminal
  std::string printer;        // a .pd file; empty: the one chosen in the menus
  int copies = 1;
  std::vector<std::string> operands;
};

// Exit statuses of the command line.
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitInterrupted = 130;

// kExitDone, or kExitUsage with *error saying what is wrong. No arguments
// at all give kMenus; --help after a verb gives kHelp for that verb.
int Cli_Parse(const std::vector<std::string>& args, Cli_Command* command, std::string* error);
// The verb's usage line ("cofferlok list [--password-file F] CONTAINER.CLF");
// for kMenus, kHelp and kVersion the program's.
const char* Cli_Usage(Cli_Verb verb);
// What --help prints.
std::string Cli_Help();
// What --version prints: "cofferlok <version>".
const char* Cli_Version();
