// What DOS_LPTn values name.
#include "platform/lpt/lpt_target.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using Kind = Lpt_Target::Kind;

// Prefixes are matched with their case, and a rejected value leaves the name empty. A cups or file
// name loses its prefix, while a device keeps its full path.
TEST(LptTarget, Values) {
  struct Case {
    const char* value;
    Kind kind;
    const char* name;
  } cases[] = {
      {"cups:office", Kind::kCups, "office"},
      {"cups:", Kind::kCups, ""},
      {"file:/tmp/out.prn", Kind::kFile, "/tmp/out.prn"},
      {"/dev/usb/lp0", Kind::kDevice, "/dev/usb/lp0"},
      {"file:out.prn", Kind::kNone, ""},  // relative to nothing the user sees
      {"file:", Kind::kNone, ""},
      {"dev/lp0", Kind::kNone, ""},
      {"", Kind::kNone, ""},
      {"CUPS:office", Kind::kNone, ""},
      // Names that would change the printer URI they are put into.
      {"cups:a/../../admin", Kind::kNone, ""},
      {"cups:q?x=1", Kind::kNone, ""},
      {"cups:q#x", Kind::kNone, ""},
      {"cups:two words", Kind::kNone, ""},
      {"cups:q;rm -rf /", Kind::kNone, ""},
  };
  for (const Case& c : cases) {
    Lpt_Target t = Lpt_ParseTarget(c.value);
    EXPECT_EQ(t.kind, c.kind) << c.value;
    EXPECT_EQ(t.name, c.name) << c.value;
  }
  EXPECT_EQ(Lpt_ParseTarget(nullptr).kind, Kind::kNone);
  // The letter q is allowed in names, so 128 of them are refused for length alone.
  EXPECT_EQ(Lpt_ParseTarget(("cups:" + std::string(128, 'q')).c_str()).kind, Kind::kNone);
}

TEST(LptTarget, PortsFromTheEnvironment) {
  // Clears what the host environment may have set, so the results below depend only on the
  // defaults and this test.
  for (int n = 1; n <= 9; ++n) unsetenv(("DOS_LPT" + std::to_string(n)).c_str());
  Lpt_Target lpt1 = Lpt_PortTarget(1);
  EXPECT_EQ(lpt1.kind, Kind::kCups);
  EXPECT_EQ(lpt1.name, "");
  EXPECT_EQ(Lpt_PortTarget(2).kind, Kind::kNone);
  setenv("DOS_LPT9", "file:/tmp/nine", 1);
  EXPECT_EQ(Lpt_PortTarget(9).name, "/tmp/nine");
  // Empty differs from unset: unset, port 1 goes to the default CUPS destination, but an empty
  // value leaves it with no target.
  setenv("DOS_LPT1", "", 1);
  EXPECT_EQ(Lpt_PortTarget(1).kind, Kind::kNone);
  // Valid port numbers run from 1 to 9; these two lie just outside.
  EXPECT_EQ(Lpt_PortTarget(0).kind, Kind::kNone);
  EXPECT_EQ(Lpt_PortTarget(10).kind, Kind::kNone);
}

}  // namespace
