/*
 * Gives the copy and delete tests two temporary folders as drives C: and D: and a User_Io whose
 * parts record output, play back answers and request a stop. SetUp connects these parts and
 * rebuilds the global drive trees. A test then writes files, sets answers or stop_at, and calls
 * Copy or Delete, which build the selections, run the operation and release them. Messages and
 * console share one sink, so text keeps both in the order they were written.
 */
#pragma once
// Copy and delete on temporary drives C: and D:,
// called directly with a scripted User_Io.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "files/file_ops.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_faults.h"
#include "temp_drive.h"
#include "tree/dir_tree.h"
#include "tree/file_list.h"
#include "tree/tree_paths.h"

struct Recording_Sink final : Message_Sink {
  std::string text;
  std::vector<std::string> titles;
  int ends = 0;
  void Put(const char* t) override { text += t; }
  bool Begin(const char* title) override {
    titles.push_back(title);
    return true;
  }
  void End() override { ++ends; }
};

// Answers in order: 1 yes, 0 no, -1 stop; stop when they run out.
struct Script_Question final : Yes_No_Question {
  std::vector<int> answers;
  size_t next = 0;
  int Ask_YesNo(int16_t* answer) override {
    int v = next < answers.size() ? answers[next++] : -1;
    // A stop returns 1 and leaves *answer unwritten; 0 means it holds a yes or no.
    if (v < 0) return 1;
    *answer = static_cast<int16_t>(v);
    return 0;
  }
};

// Stops from its nth call on (0: never).
struct Nth_Poll final : Abort_Poll {
  long stop_at = 0;
  long polls = 0;
  // With stop_at 4 the first three calls return false and every later one true. While stop_at is 0
  // the calls are not counted.
  bool Stop_Requested() override { return stop_at > 0 && ++polls >= stop_at; }
};

class Files_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string msg;
    std::string drives = "C=" + c.path() + ";D=" + d.path();
    ASSERT_EQ(Dos_InitFrom(drives.c_str(), SUITE_BUILD_DIR, c.path(), &msg), 0) << msg;
    std::strcpy(Home_Path, "C:\\");
    DT_FreeAll();
    DT_InitDrives();
    io.messages = &sink;
    io.console = &sink;
    io.question = &question;
    io.abort = &poll;
  }
  void TearDown() override {
    // An ASSERT that fails halfway can leave a fault armed, which would then hit the next test.
    Dos_ClearFaults();
    DT_FreeAll();
  }
  // A selection of `names` in the DOS directory `dir` (scanned afresh).
  static Sel_List* Select(const char* dir, const std::vector<std::string>& names) {
    // This frees the trees that earlier DT_FindPath results point into, so a target must be looked
    // up after Select, as Copy does.
    DT_FreeAll();
    for (char drive : {'C', 'D'}) DT_ScanDrive(DT_DriveOf(drive));
    Sel_List* sel = Sel_New(DT_FindPath(dir));
    EXPECT_NE(sel->dir, nullptr) << dir;
    if (!names.empty()) {
      sel->files = new FT_Entry*[names.size()];
      for (size_t i = 0; i < names.size(); ++i) {
        sel->files[i] = new FT_Entry{};
        // Twelve characters hold the longest 8.3 name, such as FILENAME.EXT; at that length
        // strncpy adds no terminator of its own.
        std::strncpy(sel->files[i]->name, names[i].c_str(), 12);
        // The copies are chained, as the front ends hand them out and the release expects.
        if (i > 0) sel->files[i - 1]->next = sel->files[i];
      }
      sel->count = static_cast<int16_t>(names.size());
    }
    return sel;
  }
  // A file that can't be opened reads as an empty string, just like an empty file.
  static std::string Read(const std::string& host) {
    std::string data;
    if (FILE* f = std::fopen(host.c_str(), "rb")) {
      char buf[65536];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
      std::fclose(f);
    }
    return data;
  }
  void Copy(const char* from, const std::vector<std::string>& names, const char* to) {
    Sel_List* source = Select(from, names);
    Sel_List* target = Sel_New(DT_FindPath(to));
    ASSERT_NE(target->dir, nullptr) << to;
    CFS_Copy_Chosen(source, target, io);
    CFS_FreeSel(source);
    CFS_FreeSel(target);
  }
  void Delete(const char* dir, const std::vector<std::string>& names) {
    Sel_List* sel = Select(dir, names);
    CFS_Delete_Chosen(sel, io);
    CFS_FreeSel(sel);
  }

  TempDir c, d;
  Recording_Sink sink;
  Script_Question question;
  Nth_Poll poll;
  User_Io io;
};
