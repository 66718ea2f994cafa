// Ports on a host file or device: ready when it can be written now, and a
// status check creates and changes nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/lpt/lpt_port.h"
#include "platform/lpt/lpt_target.h"
#include "tests/support/temp_folder.h"

namespace {

// Every test starts with the file kept, holding known bytes, and the directory sub. The name new
// is left free, so a test can tell whether a call created it.
class LptHostFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder.path().empty());
    dir = folder.path();
    Make("kept", "earlier bytes");
    mkdir((dir + "/sub").c_str(), 0755);
  }
  void Make(const char* name, const std::string& text) const {
    FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  std::string Read(const char* name) const {
    FILE* f = std::fopen((dir + "/" + name).c_str(), "rb");
    if (!f) return "<missing>";
    std::string out;
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
  }
  Lpt_Target File(const char* name) const {
    return Lpt_ParseTarget(("file:" + dir + "/" + name).c_str());
  }
  Temp_Folder folder{"lpttest"};
  std::string dir;
};

TEST_F(LptHostFile, Status) {
  ASSERT_EQ(symlink((dir + "/kept").c_str(), (dir + "/link").c_str()), 0);
  struct Case {
    std::string value;
    uint8_t byte;
  } cases[] = {
      {"file:" + dir + "/kept", 0x90},
      {"file:" + dir + "/new", 0x90},  // may be created
      {"file:" + dir + "/sub", 0xC8},
      {"file:" + dir + "/link", 0xC8},  // a link is not followed
      {"file:" + dir + "/nodir/new", 0xC8},
      {"/dev/null", 0x90},
      {dir + "/kept", 0xC8},  // a regular file is no device
      {dir + "/nodevice", 0xC8},
      {"", 0xC8},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Lpt_Status(Lpt_ParseTarget(c.value.c_str())), c.byte) << c.value;
  // Both names answered 0x90 above, so a check that created or truncated its file would show here.
  EXPECT_EQ(Read("new"), "<missing>");
  EXPECT_EQ(Read("kept"), "earlier bytes");
}

TEST_F(LptHostFile, OutputIsAppended) {
  // Each round opens the port anew, so the second part must land behind the first: 13 + 4 + 4 = 21
  // bytes in the end. The "x" written after Close must be refused and stay out of the file.
  for (const char* part : {"one\f", "two\f"}) {
    std::unique_ptr<Lpt_Out> out = Lpt_Open(File("kept"));
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(out->Write(part, 4));
    ASSERT_TRUE(out->Close());
    EXPECT_FALSE(out->Write("x", 1));
  }
  EXPECT_EQ(Read("kept"), "earlier bytesone\ftwo\f");
  std::unique_ptr<Lpt_Out> big = Lpt_Open(File("new"));
  ASSERT_NE(big, nullptr);
  std::string bytes(20000, 'z');
  // A short write comes directly before one of 20000 bytes, so order and size must hold across
  // both: 20010 bytes in all.
  ASSERT_TRUE(big->Write(bytes.data(), 10));
  ASSERT_TRUE(big->Write(bytes.data(), bytes.size()));
  big.reset();  // closed without Close: everything still arrives
  EXPECT_EQ(Read("new").size(), bytes.size() + 10);
}

TEST_F(LptHostFile, FullDeviceFailsTheWrite) {
  std::unique_ptr<Lpt_Out> out = Lpt_Open(Lpt_ParseTarget("/dev/full"));
  ASSERT_NE(out, nullptr);
  std::string page(100, 'p');
  bool ok = out->Write(page.data(), page.size());
  // /dev/full opens normally and fails writes for lack of space. The error may surface in Write or
  // only in Flush, so either may report it. Flush stands left of && so that it runs even after a
  // failed Write.
  ok = out->Flush() && ok;
  EXPECT_FALSE(ok);
  EXPECT_FALSE(out->Close());
}

}  // namespace
