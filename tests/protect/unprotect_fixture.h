#pragma once
// What the unprotect tests share: a scripted user, two temporary drives
// (C: holds containers, D: is restored into), and containers written with
// the writer from a small description of a stored tree.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "container/cipher.h"
#include "platform/user_io/user_io.h"
#include "protect/protect.h"
#include "tests/platform/dos/temp_drive.h"

struct Recording_Sink final : Message_Sink {
  std::string text;
  std::vector<std::string> titles;
  int ends = 0;
  bool refuse = false;  // Begin fails
  void Put(const char* t) override { text += t; }
  bool Begin(const char* title) override {
    titles.emplace_back(title);
    return !refuse;
  }
  void End() override { ++ends; }
};

// Answers in turn: 'y', 'n', or 'e' for Esc; out of answers, Esc.
struct Scripted_Question final : Yes_No_Question {
  std::string answers;
  size_t next = 0;
  std::function<void()> on_ask;  // runs before each answer
  int Ask_YesNo(int16_t* answer) override;
};

// Gives the passwords in turn, then gives up.
struct Scripted_Password final : Password_Source {
  std::vector<std::string> given;
  size_t next = 0;
  int wrong = 0, done = 0;
  bool Get_Password(char* buffer, const char* prompt) override;
  void Password_Wrong() override { ++wrong; }
  void Password_Done() override { ++done; }
};

// Counts polls; stops from the stop_at-th on (0: never).
struct Stop_At_Poll final : Abort_Poll {
  long stop_at = 0, polls = 0;
  bool Stop_Requested() override { return stop_at > 0 && ++polls >= stop_at; }
};
struct Counting_Poll final : Abort_Poll {
  long polls = 0;
  bool Stop_Requested() override {
    ++polls;
    return false;
  }
};

struct Counting_Progress final : Progress_Sink {
  int64_t total = -1, advanced = 0;
  int finished = 0;
  void Total(int64_t bytes) override { total = bytes; }
  void Advance(int64_t bytes) override { advanced += bytes; }
  void Finish() override { ++finished; }
};

// One stored entry: a file, or a directory with its entries.
struct Stored {
  std::string dos;   // 8.3 name as stored
  std::string host;  // host name kept with it ("" none)
  bool dir = false;
  std::string data;
  uint8_t attrib = 0x20;
  uint16_t date = (2024 - 1980) << 9 | 6 << 5 | 15;
  uint16_t time = 13 << 11 | 45 << 5 | 10;
  std::vector<Stored> entries;
};
Stored File_Of(const std::string& dos, const std::string& host, const std::string& data,
               uint8_t attrib = 0x20);
Stored Dir_Of(const std::string& dos, const std::string& host, std::vector<Stored> entries);
// Bytes that are not all alike, for contents of several chunks.
std::string Pattern_Text(size_t n, unsigned seed);

extern const char* const kPassword;

class Unprotect_Test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a container of `kind` to C:\<name>, host c / lower-case name:
  // kind 0 stores `top` (a file), kind 1 the entries of `top` as a drive's
  // root, kind 2 the directory `top`. Container_Path names it.
  void Make_Container(CFS_Format format, uint8_t kind, const Stored& top,
                      const std::string& name = "T.CLF");
  // Puts these bytes in place of the container.
  void Put_Container(const std::string& bytes, const std::string& name = "T.CLF");
  std::string Container_Bytes() const;
  std::string container_host() const;
  // Removes D:\X and all in it.
  void Clear_Target() const;

  // Runs CFS_Unprotect with the scripted user in D:\X (made when missing),
  // its passwords and answers from the first.
  int Run(Op_Outcome* outcome, bool with_progress = false);

  // The restored entry's name on the host: its host name, or for a
  // container that keeps none its DOS name as new files get it.
  static std::string Host_Name_Of(const Stored& s, bool kept_hosts);
  // Every entry of `spec` under host directory `dir` with its content,
  // date, time and attributes (read-only, hidden, system); and with
  // `exactly`, nothing else there.
  void Expect_Tree(const std::string& dir, const Stored& spec, bool kept_hosts,
                   bool exactly = true) const;
  void Expect_File(const std::string& path, const Stored& spec) const;

  TempDir c, d;
  Recording_Sink messages, console;
  Scripted_Question question;
  Scripted_Password password;
  Abort_Poll* abort = nullptr;
  Counting_Progress progress;
  std::function<void()> before_run;  // right before CFS_Unprotect
  std::string container_name = "T.CLF";
};
