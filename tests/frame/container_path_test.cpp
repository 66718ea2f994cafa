// The container path of a chosen file: a path DOS cannot hold is refused, never cut.
#include "frame/container_path.h"

#include <gtest/gtest.h>

#include <string>

#include "container/container_buffers.h"
#include "platform/dos/dos_path.h"

namespace {

struct Collect final : Message_Sink {
  std::string text;
  void Put(const char* t) override { text += t; }
};

TEST(Container_Path, JoinsOrRefusesTheDosWay) {
  // "C:\" and "\" make 3 and 1 bytes: with "A.CLF" a directory part of 253
  // bytes gives the longest path that fits (259 and the NUL).
  const std::string fits = "C:\\" + std::string(250, 'D');
  const std::string too_long = fits + "E";
  struct Case {
    std::string dir;
    bool ok;
    std::string path;  // Container_Path afterwards
  } cases[] = {
      {"C:\\WORK", true, "C:\\WORK\\A.CLF"},
      {"C:\\", true, "C:\\A.CLF"},
      {fits, true, fits + "\\A.CLF"},
      {too_long, false, "(kept)"},
  };
  char buffer[kPathSize];
  char* const saved = Container_Path;
  Container_Path = buffer;
  for (const Case& c : cases) {
    std::snprintf(buffer, sizeof buffer, "(kept)");
    Collect report;
    EXPECT_EQ(Container_Path_Of(c.dir.c_str(), "A.CLF", report), c.ok) << c.dir.size();
    EXPECT_EQ(std::string(buffer), c.path) << c.dir.size();
    EXPECT_EQ(report.text, c.ok ? ""
                                : "Error Opening: " + c.dir +
                                      "\\A.CLF\nThe path is longer than 260 characters.\n")
        << c.dir.size();
  }
  Container_Path = saved;
}

}  // namespace
