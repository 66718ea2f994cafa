#pragma once
// Help files: named topics of CP437 text lines (at most 76 columns), read
// whole and checked before anything of them is shown.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kHelpMaxColumns = 76;
constexpr int kHelpMaxName = 32;
constexpr int kHelpMaxTitle = 60;
constexpr size_t kHelpMaxFile = 1 << 20;

struct Help_Page {
  std::string name;   // exact match, case-sensitive
  std::string title;  // shown on the help window's frame; may be empty
  std::vector<std::string> lines;
};

struct Help_Doc {
  // Attributes of the help window: text, topic title, frame.
  uint8_t text_attr = 0x17;
  uint8_t title_attr = 0x1E;
  uint8_t frame_attr = 0x1D;
  std::vector<Help_Page> topics;
};

enum Help_Status {
  kHelpOk = 0,
  kHelpMissing = 1,  // the file cannot be opened or read
  kHelpDamaged = 2,  // not a help file, or broken or cut short
  kHelpNoTopic = 3,  // the file is sound but lacks the topic
};

// Parses a whole help file held in memory. kHelpOk, or kHelpDamaged with the
// number of the first bad line (1-based) in *bad_line when given.
int Help_ParseText(const char* data, size_t size, Help_Doc* out, int* bad_line = nullptr);
// Reads and parses the help file at a host path.
int Help_LoadFile(const char* host_path, Help_Doc* out, int* bad_line = nullptr);
// The topic of that name, or null.
const Help_Page* Help_FindTopic(const Help_Doc& file, const char* name);
// Loads the file into *file and points *topic at the named topic: kHelpOk,
// kHelpMissing, kHelpDamaged or kHelpNoTopic (then *topic is null).
int Help_ReadTopic(const char* host_path, const char* name, Help_Doc* file,
                   const Help_Page** topic);
// The lines of one topic; false when the file is missing or damaged or has
// no such topic.
bool Help_ReadTopic(const char* host_path, const char* name, std::vector<std::string>* lines);
