// A container of many files in many directories comes back whole, and the
// work per file stays in the directory held open: no file is opened by a
// path from the drive's root again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "container/records.h"
#include "platform/dos/dos_host.h"
#include "tests/protect/unprotect_fixture.h"

namespace {

long g_opens_from_root = 0;
void Count_Open(const std::string&) {
  ++g_opens_from_root;
}

// Invoices by the hundred per year, names that share a long stem: their
// aliases all run to ~N. Every tenth one is empty.
Stored Archive(int years, int per_year) {
  std::vector<Stored> dirs;
  for (int y = 0; y < years; ++y) {
    std::vector<Stored> files;
    for (int i = 0; i < per_year; ++i) {
      std::string number = std::to_string(10000 + i).substr(1);
      std::string host = "Invoice " + std::to_string(2000 + y) + "-" + number + ".pdf";
      std::string dos = "INV~" + std::to_string(i + 1) + ".PDF";
      files.push_back(File_Of(dos, host,
                              i % 10 == 0 ? ""
                                          : Pattern_Text(100 + static_cast<size_t>(i) * 7,
                                                         static_cast<unsigned>(i + y))));
    }
    dirs.push_back(Dir_Of("INVOI~" + std::to_string(y + 1), "Invoices " + std::to_string(2000 + y),
                          std::move(files)));
  }
  return Dir_Of("ACCOUN~1", "Accounts", std::move(dirs));
}

class Unprotect_Scale : public Unprotect_Test {
 protected:
  void TearDown() override {
    dos_host::g_before_open = nullptr;
    Unprotect_Test::TearDown();
  }
};

TEST_F(Unprotect_Scale, ManyFilesInManyDirectoriesComeBackWhole) {
  constexpr int kYears = 12, kPerYear = 250;  // more files than the writers hold at once
  const Stored archive = Archive(kYears, kPerYear);
  Make_Container(CFS_FORMAT_SECURE, CFS_KIND_TREE, archive);
  g_opens_from_root = 0;
  before_run = [] { dos_host::g_before_open = Count_Open; };
  Op_Outcome outcome = Op_Outcome::kFailed;
  EXPECT_EQ(Run(&outcome), 1);
  dos_host::g_before_open = nullptr;
  ASSERT_EQ(outcome, Op_Outcome::kDone) << messages.text.substr(0, 2000);
  EXPECT_FALSE(c.Exists("t.clf"));
  Expect_Tree(d / "X", Dir_Of("X", "", {archive}), true);
  // A few opens for each directory, none for each file.
  EXPECT_LT(g_opens_from_root, 20L * (kYears + 2)) << "for " << kYears * kPerYear << " files";
}

}  // namespace
