#pragma once
// LZH archives made at test time with jlha, and the header edits that turn
// them into damaged or hostile ones.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "temp_drive.h"

extern char** environ;

// Runs argv[0] (looked up on PATH) in `dir` with no input and no output;
// its exit status, or -1.
inline int RunIn(const std::string& dir, std::vector<std::string> argv) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  int status = 0;
  if (rc != 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The distribution's files, as a source tree would hold them.
struct Lzh_Member_Text {
  const char* name;
  std::string text;
};
inline const std::vector<Lzh_Member_Text>& KorvaFiles(int disk = 0) {
  static const std::vector<Lzh_Member_Text> one = {
      {"KORVA.EXE", std::string(40, 'K') + "korva program\r\n" + std::string(600, 'x')},
      {"README.TXT", "Read me first.\r\n"},
      {"SUB/DATA.DAT", "data of the korva program\r\n"},
  };
  static const std::vector<Lzh_Member_Text> first = {
      {"KORVA.EXE", std::string(700, 'A') + "first disk\r\n"}, {"PART1.TXT", "one\r\n"}};
  static const std::vector<Lzh_Member_Text> second = {{"PART2.TXT", "two\r\n"},
                                                      {"SUB/MORE.DAT", "more data\r\n"}};
  return disk == 0 ? one : disk == 1 ? first : second;
}

// The bytes of an archive of those files at a header level (0, 1, 2),
// made once per run.
inline const std::string& KorvaLzh(int level, int disk = 0) {
  static std::map<int, std::string> made;
  static TempDir work;
  int key = disk * 10 + level;
  auto it = made.find(key);
  if (it != made.end()) return it->second;
  std::string dir = "src" + std::to_string(key);
  work.Dir(dir);
  work.Dir(dir + "/SUB");
  std::vector<std::string> argv = {"jlha", "a" + std::to_string(level), "../out.lzh"};
  for (const Lzh_Member_Text& m : KorvaFiles(disk)) {
    work.File(dir + "/" + m.name, m.text);
    argv.push_back(m.name);
  }
  std::remove((work / "out.lzh").c_str());
  if (RunIn(work / dir, argv) != 0) return made[key];  // empty: the test fails on it
  return made[key] = work.Read("out.lzh");
}

// Offsets of the member headers of a level 0 or 1 archive.
inline std::vector<size_t> Level01Headers(const std::string& a) {
  std::vector<size_t> at;
  size_t pos = 0;
  while (pos + 22 <= a.size() && a[pos] != 0) {
    at.push_back(pos);
    auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(a[pos + i])); };
    uint32_t skip = b(7) | b(8) << 8 | b(9) << 16 | b(10) << 24;
    pos += b(0) + 2 + skip;
  }
  return at;
}

// The checksum byte of the level 0 or 1 header at `at`, after an edit.
inline void FixChecksum(std::string* a, size_t at) {
  size_t total = static_cast<uint8_t>((*a)[at]) + 2;
  uint8_t sum = 0;
  for (size_t i = 2; i < total; ++i) sum = static_cast<uint8_t>(sum + (*a)[at + i]);
  (*a)[at + 1] = static_cast<char>(sum);
}

// The level 2 archive with its first header grown to 256 bytes by an
// extended header of no meaning, so the header's first byte is 0; the
// header CRC is made right, as a careful forger would.
inline std::string Level2SizeEndingInZero(const std::string& name = "") {
  std::string a = KorvaLzh(2);
  size_t total = static_cast<uint8_t>(a[0]) | static_cast<uint8_t>(a[1]) << 8;
  if (!name.empty()) {
    size_t at = a.find("KORVA.EXE");
    if (at >= total || name.size() != 9) return "";
    a.replace(at, 9, name);
  }
  size_t pad = 256 - total;
  // The chain's closing size (0) becomes the new header's size.
  std::string head = a.substr(0, total - 2);
  head += static_cast<char>(pad & 0xff);
  head += static_cast<char>(pad >> 8);
  head += '\x7e';
  head += std::string(pad - 3, '\0');
  head += std::string(2, '\0');
  head[0] = 0;
  head[1] = 1;
  // The common header (type 0) right after the base part holds the CRC.
  head[27] = head[28] = 0;
  uint16_t crc = 0;
  for (unsigned char b : head) {
    crc ^= b;
    for (int i = 0; i < 8; ++i) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  head[27] = static_cast<char>(crc & 0xff);
  head[28] = static_cast<char>(crc >> 8);
  return head + a.substr(total);
}

// A level 0 archive whose first member is renamed (to a name of the same
// length) with the checksum made right again.
inline std::string RenamedFirstMember(const std::string& name) {
  std::string a = KorvaLzh(0);
  size_t len = static_cast<uint8_t>(a[21]);
  if (name.size() != len) return "";
  a.replace(22, len, name);
  FixChecksum(&a, 0);
  return a;
}

// An archive of the given files at a header level, made with jlha in a
// folder of its own (names with '/' go into subdirectories); `options` are
// jlha's ("o6" for -lh6-, "z" to store).
inline std::string LzhOf(int level, const std::vector<Lzh_Member_Text>& files,
                         const std::string& options = "") {
  TempDir work;
  work.Dir("src");
  std::vector<std::string> argv = {"jlha", "a" + options + std::to_string(level), "../out.lzh"};
  for (const Lzh_Member_Text& m : files) {
    std::string name = m.name;
    for (size_t at = name.find('/'); at != std::string::npos; at = name.find('/', at + 1))
      work.Dir("src/" + name.substr(0, at));
    work.File("src/" + name, m.text);
    argv.push_back(name);
  }
  if (RunIn(work / "src", argv) != 0) return "";
  return work.Read("out.lzh");
}

// The CRC-16 of LZH headers and data (polynomial A001h, reflected).
inline uint16_t LzhCrc(const std::string& bytes) {
  uint16_t crc = 0;
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int i = 0; i < 8; ++i) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc;
}

// A level 2 archive whose first header gets one more extended header
// (`ext`: its type byte, then its data) at the end of its chain, with the
// header's size and CRC made right.
inline std::string Level2WithExtended(std::string a, const std::string& ext) {
  auto u16 = [&](size_t at) {
    return static_cast<size_t>(static_cast<uint8_t>(a[at]) | static_cast<uint8_t>(a[at + 1]) << 8);
  };
  size_t total = u16(0);
  // The chain starts at 24 (size, type, data); a size of 0 closes it.
  size_t at = 24;
  size_t crc_at = 0;
  while (at + 2 <= total && u16(at) != 0) {
    if (a[at + 2] == '\0') crc_at = at + 3;
    at += u16(at);
  }
  std::string add;
  size_t size = ext.size() + 2;
  add += static_cast<char>(size & 0xff);
  add += static_cast<char>(size >> 8);
  add += ext;
  a.insert(at, add);
  total += add.size();
  a[0] = static_cast<char>(total & 0xff);
  a[1] = static_cast<char>(total >> 8);
  if (crc_at) {
    a[crc_at] = a[crc_at + 1] = 0;
    uint16_t crc = LzhCrc(a.substr(0, total));
    a[crc_at] = static_cast<char>(crc & 0xff);
    a[crc_at + 1] = static_cast<char>(crc >> 8);
  }
  return a;
}
