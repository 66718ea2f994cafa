/*
 * Adds the install target to the DOS start-up file, or writes a new file when there is none.
 * Inst_Edit_Autoexec reads the old file whole, Inst_Edit_Autoexec_Text works out the new text
 * purely in memory, and WriteInPlace puts it on the disk through a temporary file. The text
 * functions touch no file, so the editing rules can be changed and tried apart from the disk work.
 */
#include "install/autoexec.h"

#include <cctype>
#include <cstdint>
#include <initializer_list>

#include "platform/dos/dos_attrib.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_file_id.h"
#include "platform/dos/dos_stream.h"
#include "platform/dos/dos_stream_io.h"
#include "platform/dos/dos_temp_file.h"

namespace {

constexpr size_t kLongestPathLine = 254;

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string QuillanLine(const char* target) {
  return "set quillan=" + Lower(target) + "\r\n";
}

std::string AddedPathLine(const char* target) {
  // %path% is expanded when the batch file runs, so the directories set by earlier lines are kept.
  return "set path=%path%;" + Lower(target) + "\r\n";
}

bool EndsLine(const std::string& line) {
  return !line.empty() && line.back() == '\n';
}

// The line after its leading white space, in upper case, starts with one
// of the words.
bool StartsWith(const std::string& line, std::initializer_list<const char*> words) {
  size_t b = 0;
  while (b < line.size() && std::isspace(static_cast<unsigned char>(line[b]))) ++b;
  // Sixteen characters are enough for the longest word looked for, SET QUILLAN with eleven.
  std::string head = Upper(line.substr(b, 16));
  for (const char* w : words)
    if (head.compare(0, std::char_traits<char>::length(w), w) == 0) return true;
  return false;
}

// Appends to *text. A zero count means either the end or an error, and Dos_FError tells the two
// apart.
bool ReadAll(FILE* f, std::string* text) {
  char buf[4096];
  size_t n;
  while ((n = Dos_FRead(buf, sizeof buf, f)) > 0) text->append(buf, n);
  return !Dos_FError(f);
}

// Puts `text` in place as `file`, replacing the file of `old` when given.
int WriteInPlace(const char* file, const std::string& text, const Dos_FileId* old, uint8_t attrib) {
  Dos_TempFile temp;
  if (temp.Create(file)) return 1;
  if (temp.Write(text.data(), text.size())) return 1;
  temp.SetAttr(attrib);
  // Commit gets this check to compare what is on the disk with the intended text, byte for byte.
  auto same = [&](FILE* on_disk) {
    std::string back;
    return ReadAll(on_disk, &back) && back == text;
  };
  return temp.Commit(old, same) ? 1 : 0;
}

}  // namespace

std::string Inst_Autoexec_Path(const char* target_path) {
  char d = static_cast<char>(std::toupper(static_cast<unsigned char>(target_path[0])));
  return std::string(1, d == 'A' || d == 'B' ? d : 'C') + ":\\AUTOEXEC.BAT";
}

int Inst_Add_To_Path(std::string* line, const char* target_path) {
  std::string target = target_path;
  if (Upper(*line).find(Upper(target)) != std::string::npos) return 0;
  if (line->size() + target.size() > kLongestPathLine) return 1;
  // Blanks and line ends go; letters of code page 437 past 7Fh stay.
  while (!line->empty() &&
         (static_cast<unsigned char>(line->back()) <= ' ' || line->back() == 0x7f))
    line->pop_back();
  // A line ending in ; or = takes the target directly: PATH= becomes PATH=C:\KORVA, while
  // PATH=C:\DOS becomes PATH=C:\DOS;C:\KORVA.
  if (line->empty() || (line->back() != ';' && line->back() != '=')) *line += ';';
  // The first letter of the line sets the case of the target: after path=c:\dos it is added as
  // c:\korva, after an upper-case line as it was given.
  for (char c : *line) {
    if (!std::isalpha(static_cast<unsigned char>(c))) continue;
    if (std::islower(static_cast<unsigned char>(c))) target = Lower(target);
    break;
  }
  *line += target + "\r\n";
  return 0;
}

std::vector<std::string> Inst_Autoexec_Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    // The end lies just past the newline, so the line keeps it; a last line without one runs to
    // the end of the text.
    size_t end = nl == std::string::npos ? text.size() : nl + 1;
    lines.push_back(text.substr(pos, end - pos));
    pos = end;
  }
  return lines;
}

std::string Inst_Edit_Autoexec_Text(const std::string& old_text, const char* target_path) {
  constexpr size_t kNone = static_cast<size_t>(-1);
  std::vector<std::string> lines;
  size_t p = kNone;
  for (std::string& line : Inst_Autoexec_Lines(old_text)) {
    if (StartsWith(line, {"SET QUILLAN"})) continue;
    // The size before the push is the index this line will have, with dropped lines not counted.
    // Later matches overwrite it, so the last PATH line wins. The blank or = in each word keeps
    // out names that merely begin with PATH.
    if (StartsWith(line, {"PATH ", "PATH=", "SET PATH ", "SET PATH="})) p = lines.size();
    lines.push_back(std::move(line));
  }
  const size_t n = lines.size();
  std::string out;
  auto add_both = [&] { out += AddedPathLine(target_path) + QuillanLine(target_path); };
  for (size_t j = 0; j < n; ++j) {
    std::string& line = lines[j];
    if (j == p) {
      // A PATH line that would grow too long stays as it is, and the search for a place goes on as
      // if there were none.
      if (Inst_Add_To_Path(&line, target_path)) p = kNone;
    } else if (p == kNone && n > 3 && j == n - 3) {
      add_both();
      // Index 0 cannot match again: with more than three lines, j is at least 1 here. With five
      // lines the insertion comes before index 2.
      p = 0;  // nothing more is added
    }
    out += line;
    if (j == p) {
      // A PATH line that named the target already may be the last one,
      // without a line end: the new line must not run on from it.
      if (!EndsLine(line)) out += "\r\n";
      out += QuillanLine(target_path);
    }
  }
  // Still unplaced: three lines or fewer without a usable PATH line, or a too long PATH line among
  // the last three.
  if (p == kNone) {
    if (n > 0 && !EndsLine(lines.back())) out += "\r\n";
    add_both();
  }
  return out;
}

std::string Inst_New_Autoexec_Text(const char* target_path) {
  return "echo off\r\nset path=" + Lower(target_path) + "\r\n" + QuillanLine(target_path);
}

int Inst_New_Autoexec(const char* file, const char* target_path) {
  return WriteInPlace(file, Inst_New_Autoexec_Text(target_path), nullptr, kDosAttrArchive);
}

int Inst_Edit_Autoexec(const char* target_path) {
  std::string file = Inst_Autoexec_Path(target_path);
  uint8_t attrib = 0;
  int err = Dos_GetAttr(file.c_str(), &attrib);
  // Only a missing file leads to a new one; other errors count as failure.
  if (err == kDosFileNotFound) return Inst_New_Autoexec(file.c_str(), target_path) ? 2 : 1;
  if (err || (attrib & kDosAttrDirectory)) return 2;
  Dos_FileId id;
  // The same id goes to the opening and to the final replacement, which ties the text read to the
  // file being replaced.
  if (Dos_GetFileId(file.c_str(), &id)) return 2;
  FILE* f = Dos_FOpen(file.c_str(), "rb", id);
  if (!f) return 2;
  std::string old_text;
  bool read = ReadAll(f, &old_text);
  Dos_FClose(f);
  if (!read) return 2;
  // The rewritten file keeps the old one's attributes; DOS marks it changed.
  std::string text = Inst_Edit_Autoexec_Text(old_text, target_path);
  return WriteInPlace(file.c_str(), text, &id, attrib | kDosAttrArchive) ? 2 : 0;
}
