#pragma once
#include <string>
#include <vector>

// Where the installer edits the start-up file: the root of A: or B: for a
// target on that drive, else C:\AUTOEXEC.BAT.
std::string Inst_Autoexec_Path(const char* target_path);

// Adds the target to one PATH line (with its line end): 0, also when the
// line already names the target (unchanged); 1 when the line would pass
// 254 characters (unchanged).
int Inst_Add_To_Path(std::string* line, const char* target_path);

// Whole lines, each with its line end ("\n" or "\r\n"); the last may lack
// one. Nothing is dropped: the lines joined give the text back.
std::vector<std::string> Inst_Autoexec_Lines(const std::string& text);

// The new text of a start-up file: every SET QUILLAN line dropped, the
// target added to the last PATH line with "set quillan=" after it, or when
// there is none, "set path=%path%;" and "set quillan=" lines before the
// third-last line (more than three lines) or at the end.
std::string Inst_Edit_Autoexec_Text(const std::string& old_text, const char* target_path);

// The text of a new start-up file: echo off, set path, set quillan.
std::string Inst_New_Autoexec_Text(const char* target_path);

// Creates `file` with that text (it must not exist yet): 0, or 1 when it
// could not be created.
int Inst_New_Autoexec(const char* file, const char* target_path);

// Edits the start-up file for the target: 0 edited, 1 it was missing and a
// new one was made, 2 failed. The new text goes into a file beside the old
// one, which replaces it only once it is complete on the disk, with the old
// file's attributes (read-only stays); on any failure the old file is left
// exactly as it was.
int Inst_Edit_Autoexec(const char* target_path);
