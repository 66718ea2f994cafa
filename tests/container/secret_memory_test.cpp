// After a wrong password try nothing of the typed password is left anywhere
// in the process's memory: every readable mapping is scanned.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "container/container_buffers.h"
#include "platform/bios/bios.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_stream.h"
#include "platform/secret/secret_buffer.h"
#include "platform/term/terminal.h"
#include "tests/container/container_test_util.h"
#include "tests/support/build_dir.h"
#include "tests/support/headless_machine.h"
#include "ui/entry_panels.h"
#include "ui/screen_file.h"

#if defined(__SANITIZE_ADDRESS__)
#define SUITE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SUITE_ASAN 1
#endif
#endif
#ifdef SUITE_ASAN
#include <sanitizer/asan_interface.h>

#include "tests/support/temp_folder.h"
#endif

namespace {

// The typed password is computed, never stored: the test holds no copy that
// the scan could find.
constexpr int kPassLength = 24;
uint8_t Typed(int i) {
  static constexpr char kSet[] = "QwErTy7UiOpA5sDfGh3JkLzXcVbNm9";
  return static_cast<uint8_t>(kSet[(i * 11 + 5) % (sizeof kSet - 1)]);
}

// Types the password and Enter, then Esc at the second prompt, then hangs up;
// the bytes are made straight into the reader's buffer.
class TypingTerminal : public Terminal {
 public:
  bool start() override { return true; }
  void stop() override {}
  int read_input(uint8_t* buf, size_t cap, int timeout_ms, bool idle) override {
    if (!idle || cap < kPassLength + 1) {
      now_ += timeout_ms < 0 ? 10 : timeout_ms;
      return 0;
    }
    switch (step_++) {
      case 0:
        for (int i = 0; i < kPassLength; ++i) buf[i] = Typed(i);
        buf[kPassLength] = '\r';
        return kPassLength + 1;
      case 1:
        buf[0] = 0x1B;
        return 1;
    }
    return -1;
  }
  void write_output(std::string_view) override {}
  void bell() override {}
  int rows() override { return 25; }
  int cols() override { return 80; }
  bool has_colour() override { return true; }
  int64_t now_ms() override { return now_; }
  time_t calendar_time() override { return 1'700'000'000 + now_ / 1000; }
  bool take_resized() override { return false; }

 private:
  int step_ = 0;
  int64_t now_ = 0;
};

// Where in [p, p + n) the password shows: its bytes in a row, or every
// stride bytes (key words of the BIOS ring, decoded-key records).
bool HoldsPassword(const uint8_t* p, size_t n) {
  constexpr int kRun = 8;  // consecutive characters that count as a find
  // Most bytes start no run: one look each (the sanitizer build scans a lot).
  bool starts[256] = {};
  for (int start = 0; start + kRun <= kPassLength; ++start) starts[Typed(start)] = true;
  for (size_t stride = 1; stride <= 4; ++stride) {
    size_t span = stride * (kRun - 1) + 1;
    if (n < span) continue;
    for (size_t at = 0; at + span <= n; ++at) {
      if (!starts[p[at]]) continue;
      for (int start = 0; start + kRun <= kPassLength; ++start) {
        if (p[at] != Typed(start)) continue;
        int j = 1;
        while (j < kRun && p[at + stride * static_cast<size_t>(j)] == Typed(start + j)) ++j;
        if (j == kRun) return true;
      }
    }
  }
  return false;
}

// AddressSanitizer's shadow holds a poison code for every 8 bytes, never the
// bytes themselves, and spans terabytes: reading it would take hours.
bool IsSanitizerShadow([[maybe_unused]] unsigned long start, [[maybe_unused]] unsigned long end) {
#ifdef SUITE_ASAN
  size_t scale = 0, offset = 0;
  __asan_get_shadow_mapping(&scale, &offset);
  unsigned long shadow_end = offset + ((1ul << 47) >> scale);
  return start < shadow_end && end > offset;
#else
  return false;
#endif
}

// Reads every readable mapping of this process through /proc/self/mem.
// Returns the number of mappings that held the password.
int ScanOwnMemory(std::string* where) {
  constexpr size_t kChunk = 1 << 20, kOverlap = 64;
  void* scratch = mmap(nullptr, kChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (scratch == MAP_FAILED) return -1;
  auto* buf = static_cast<uint8_t*>(scratch);
  int mem = open("/proc/self/mem", O_RDONLY);
  std::ifstream maps("/proc/self/maps");
  int found = 0;
  std::string line;
  while (std::getline(maps, line)) {
    unsigned long start = 0, end = 0;
    char perms[5] = {};
    if (std::sscanf(line.c_str(), "%lx-%lx %4s", &start, &end, perms) != 3) continue;
    if (perms[0] != 'r' || line.find("[vvar") != std::string::npos ||
        line.find("[vsyscall]") != std::string::npos)
      continue;
    if (start == reinterpret_cast<unsigned long>(scratch) || IsSanitizerShadow(start, end))
      continue;
    bool hit = false;
    for (unsigned long at = start; at < end && !hit;) {
      size_t want = std::min<unsigned long>(kChunk, end - at);
      ssize_t got = pread(mem, buf, want, static_cast<off_t>(at));
      if (got <= 0) break;
      hit = HoldsPassword(buf, static_cast<size_t>(got));
      if (static_cast<size_t>(got) < want || at + static_cast<size_t>(got) >= end) break;
      at += static_cast<size_t>(got) - kOverlap;
    }
    if (hit) {
      ++found;
      *where += line + "\n";
    }
  }
  close(mem);
  explicit_bzero(buf, kChunk);
  munmap(scratch, kChunk);
  return found;
}

class SecretMemory : public Container_Test {
 protected:
  void SetUp() override {
    Container_Test::SetUp();
    FILE* f = fopen(Build_File("cfs_c.nvw").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(NVW_ReadScreenStream(f, &NVW_Table), 1);
    fclose(f);
    Bios_Attach(&typing);
  }
  void TearDown() override {
    Bios_Attach(&machine.term);
    NVW_FreeScreens(NVW_Table);
    Container_Test::TearDown();
  }
  HeadlessMachine machine;
  TypingTerminal typing;
};

TEST_F(SecretMemory, ScanFindsAPasswordThatIsThere) {
  // The scan must see what it looks for, or its silence proves nothing.
  auto* planted = static_cast<uint8_t*>(Secret_Alloc(kPassLength));
  ASSERT_NE(planted, nullptr);
  for (int i = 0; i < kPassLength; ++i) planted[i] = Typed(i);
  std::string where;
  EXPECT_GE(ScanOwnMemory(&where), 1);
  Secret_Free(planted);
}

TEST_F(SecretMemory, NothingOfAWrongPasswordIsLeftAfterTheTry) {
  Bytes data = Build_Container(CFS_FORMAT_LEGACY, CFS_KIND_FILE, Reference_Tree(), "Right One");
  Temp_Folder folder("clf-secret-memory");
  std::string path = folder / "secret.clf";
  FILE* out = fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  fwrite(data.data(), 1, data.size(), out);
  fclose(out);
  // A drive of its own, whatever drives the tests before it left behind.
  std::string message;
  ASSERT_EQ(Dos_InitFrom(("C=" + folder.path()).c_str(), "", folder.path(), &message), 0)
      << message;
  std::string dos;
  ASSERT_TRUE(Dos_FromHostPath(path, &dos));
  snprintf(Container_Path, kPathSize, "%s", dos.c_str());
  Menu_User_Io menu;
  CFS_Container* c = CFS_Open_Container(*menu.io().password, *menu.io().console);
  EXPECT_EQ(c, nullptr) << "the password typed is the wrong one, the second prompt is left";
  if (c) CFS_Close_Container(c);
  std::string where;
  EXPECT_EQ(ScanOwnMemory(&where), 0) << "the password is still in:\n" << where;
}

}  // namespace
