// The command line's container keeps the host name it was given: the
// next command finds it under that very name.
#include <string>
#include <vector>

#include "tests/cofferlok/cli_fixture.h"

namespace {

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class CliContainerName : public CliDrive {
 protected:
  void Make_Source() {
    c.Dir("src");
    c.File("src/Quarterly Report 2026.ods", "figures");
  }
};

TEST_F(CliContainerName, ProtectMakesTheContainerUnderTheNameGiven) {
  struct Case {
    const char* folder;  // made first ("" for none)
    const char* operand;
    std::vector<std::string> in_folder;  // its names afterwards
    const char* done;                    // the report's name of it
  } cases[] = {
      {"d", "d/PROJ.CLF", {"PROJ.CLF"}, "C:\\D\\PROJ.CLF"},
      {"", "my-backup-2027.clf", {}, "C:\\my-backup-2027.clf"},
      {"Backups 2027",
       "Backups 2027/Whole Project.Clf",
       {"Whole Project.Clf"},
       "C:\\BACKUP~1\\Whole Project.Clf"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.operand);
    Make_Source();
    if (*k.folder) c.Dir(k.folder);
    Cli_Result p = Run({"protect", "--password-file", "pw", "src", k.operand});
    ASSERT_EQ(p.status, 0) << p.out << p.err;
    EXPECT_TRUE(Has(p.out, std::string("Done Protecting ") + k.done + ".\n")) << p.out;
    EXPECT_TRUE(c.Exists(k.operand));
    if (*k.folder) {
      EXPECT_EQ(c.Names(k.folder), k.in_folder);
    }
    Cli_Result list = Run({"list", "--password-file", "pw", k.operand});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_TRUE(Has(list.out, "  src/Quarterly Report 2026.ods\n")) << list.out;
    Cli_Result u = Run({"unprotect", "--password-file", "pw", k.operand, "."});
    ASSERT_EQ(u.status, 0) << u.out << u.err;
    EXPECT_EQ(c.Read("src/Quarterly Report 2026.ods"), "figures");
    EXPECT_FALSE(c.Exists(k.operand));
  }
}

// proj.clf and PROJ.CLF are one name to DOS: the overwrite question, and a
// yes leaves the new container under the name given, the old one gone. A
// neighbour that merely shares the new name's alias is not in the way.
TEST_F(CliContainerName, ANameDosCannotTellApartIsTheOverwriteQuestion) {
  c.Dir("d");
  c.File("d/proj.clf", "the old container");
  c.File("d/my-backup-2026.clf", "last year's");
  Make_Source();
  Cli_Result no = Run({"protect", "--password-file", "pw", "--no", "src", "d/PROJ.CLF"});
  EXPECT_EQ(no.status, 1) << no.out << no.err;
  EXPECT_TRUE(Has(no.out, "C:\\D\\PROJ.CLF already exists,OverWrite?\n")) << no.out;
  EXPECT_EQ(c.Read("d/proj.clf"), "the old container");
  Cli_Result yes = Run({"protect", "--password-file", "pw", "--yes", "src", "d/PROJ.CLF"});
  ASSERT_EQ(yes.status, 0) << yes.out << yes.err;
  EXPECT_EQ(c.Names("d"), (std::vector<std::string>{"PROJ.CLF", "my-backup-2026.clf"}));
  EXPECT_EQ(Run({"verify", "--password-file", "pw", "d/PROJ.CLF"}).status, 0);

  Make_Source();
  Cli_Result other = Run({"protect", "--password-file", "pw", "src", "d/my-backup-2027.clf"});
  ASSERT_EQ(other.status, 0) << other.out << other.err;
  EXPECT_FALSE(Has(other.out, "OverWrite?")) << other.out;
  EXPECT_EQ(c.Read("d/my-backup-2026.clf"), "last year's");
  EXPECT_EQ(Run({"verify", "--password-file", "pw", "d/my-backup-2027.clf"}).status, 0);
}

}  // namespace
