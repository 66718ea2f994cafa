#pragma once
// Protect on temporary drives C: (sources) and D: (containers), called
// directly with a scripted User_Io: a recording sink, scripted answers, a
// poll that stops at its nth call, and a progress recorder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "protect/protect.h"
#include "temp_drive.h"

struct Recording_Sink final : Message_Sink {
  std::string text;
  std::vector<std::string> titles;
  int ends = 0;
  bool refuse = false;  // Begin fails, as when no window can be had
  void Put(const char* t) override { text += t; }
  bool Begin(const char* title) override {
    titles.push_back(title);
    return !refuse;
  }
  void End() override { ++ends; }
};

// Answers in order: 1 yes, 0 no, -1 stop; stop when they run out.
struct Script_Question final : Yes_No_Question {
  std::vector<int> answers;
  size_t next = 0;
  int Ask_YesNo(int16_t* answer) override {
    int v = next < answers.size() ? answers[next++] : -1;
    if (v < 0) return 1;
    *answer = static_cast<int16_t>(v);
    return 0;
  }
};

// Stops from its nth call on (0: never); the hook runs at every call.
struct Nth_Poll final : Abort_Poll {
  long stop_at = 0;
  long polls = 0;
  std::function<void(long)> hook;
  bool Stop_Requested() override {
    ++polls;
    if (hook) hook(polls);
    return stop_at > 0 && polls >= stop_at;
  }
};

struct Progress_Record final : Progress_Sink {
  int64_t total = -1;
  int64_t advanced = 0;
  int finished = 0;
  void Total(int64_t bytes) override { total = bytes; }
  void Advance(int64_t bytes) override { advanced += bytes; }
  void Finish() override { ++finished; }
};

// One stored entry as read back from a container.
struct Stored_Item {
  std::string path;       // DOS path inside the container, "TOP\\SUB\\A.TXT"
  std::string host;       // its host name from the name table ("" for legacy)
  std::string host_path;  // the host names of its path, joined by '/'
  bool is_dir = false;
  uint8_t attrib = 0;
  uint16_t date = 0, time = 0;
  std::string data;
};

struct Read_Result {
  bool opened = false;
  uint8_t kind = 0xFF;
  std::vector<Stored_Item> items;
  const Stored_Item* Find(const std::string& path) const {
    for (const Stored_Item& i : items)
      if (i.path == path) return &i;
    return nullptr;
  }
};

class Protect_Test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Scans both drives into the tree model again.
  void Scan();
  void Set_Container(const char* dos_path);
  Op_Outcome Protect_Dir(const char* dos_dir, Protect_Options options = {}, int* result = nullptr);
  Op_Outcome Protect_File(const char* dos_dir, const char* name, Protect_Options options = {},
                          int* result = nullptr);
  // Opens a container by host path with the test password and reads all.
  static Read_Result Read(const std::string& host_path);

  // Host files of a drive, recursively, as "rel/path" => content ("<dir>"
  // for directories).
  static std::map<std::string, std::string> Tree_Of(const TempDir& dir);

  TempDir c, d;
  Recording_Sink sink;
  Script_Question question;
  Nth_Poll poll;
  User_Io io;
};

// Sets a host file's modification time to a local date and time.
void Set_Local_Mtime(const std::string& host_path, int year, int month, int day, int hour,
                     int minute, int second);

constexpr const char* kTestPassword = "Open Sesame";
