// A container that is damaged, changed, cut or holds names no file may have
// is refused before anything is written, and it stays as it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "container/records.h"
#include "protect/unprotect_walk.h"
#include "tests/protect/unprotect_fixture.h"
#include "tests/support/unrestorable_containers.h"

namespace {

// Each test writes a container to C:, usually spoils it or stores something unacceptable in it,
// runs the restore into D:\X and checks what the user is told. An Edit changes a copy of the good
// bytes, and Refused puts that copy in place, runs it and checks both drives. The tests tell two
// refusals apart by the result of Run: 0 when the container does not open, 1 when it opens but its
// contents are turned down. The nesting and name tests also hold cases that must be accepted, so
// that the limits are not drawn too tight.
Stored Small_Tree() {
  return Dir_Of("PROJEC~1", "Project Beta",
                {File_Of("A.TXT", "a.txt", Pattern_Text(300, 3)),
                 Dir_Of("SUB", "sub", {File_Of("B.TXT", "b.txt", "b")})});
}

// Refused leaves the result and outcome to the caller, since these differ by test. It does not
// clear D:\X, so a file left by one case fails the later cases of that test too.
class Unprotect_Refusals : public Unprotect_Test {
 protected:
  // Runs on `bytes` in place of the container: nothing may come of it.
  int Refused(const std::string& bytes, Op_Outcome* outcome) {
    Put_Container(bytes);
    // The sinks add up over runs, and callers compare the whole text and the count of ends, so
    // each run starts with empty ones.
    messages = {};
    console = {};
    int result = Run(outcome);
    EXPECT_TRUE(d.Names("X").empty());
    EXPECT_TRUE(Container_Bytes() == bytes);
    return result;
  }
};

using Edit = std::function<void(std::string*)>;

// A negative position counts from the end: the cast wraps around, so Flip(-1) on 500 bytes lands
// on index 499. Flipping one bit guarantees that the byte differs whatever it held. The position
// must lie inside the bytes.
Edit Flip(long at) {
  return [at](std::string* b) {
    size_t i = at < 0 ? b->size() + static_cast<size_t>(at) : static_cast<size_t>(at);
    (*b)[i] = static_cast<char>((*b)[i] ^ 0x01);
  };
}
// A positive number is the length kept, a negative one the bytes dropped: Cut(120) leaves 120
// bytes, Cut(-1) all but the last.
Edit Cut(long keep) {
  return [keep](std::string* b) {
    b->resize(keep < 0 ? b->size() + static_cast<size_t>(keep) : static_cast<size_t>(keep));
  };
}
Edit Append(const std::string& more) {
  return [more](std::string* b) { *b += more; };
}

TEST_F(Unprotect_Refusals, ChangedSecureContainerIsNeverOpened) {
  Make_Container(CFS_FORMAT_SECURE, CFS_KIND_TREE, Small_Tree());
  const std::string good = Container_Bytes();
  // The content case flips index 226: 76 bytes come before the 300 bytes of a.txt, and 150 more
  // reach its middle.
  const struct {
    const char* what;
    Edit edit;
  } cases[] = {
      {"salt", Flip(3)},
      {"verifier", Flip(20)},
      {"kind byte", Flip(33)},
      {"first entry", Flip(40)},
      {"a content byte", Flip(34 + 18 + 2 + 22 + 150)},
      {"name table", Flip(-20)},
      {"check value", Flip(-1)},
      {"cut by one byte", Cut(-1)},
      {"cut inside the body", Cut(120)},
      {"a byte added", Append("x")},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    std::string bytes = good;
    t.edit(&bytes);
    // Starting from kDone makes the check below fail if the run never sets the outcome.
    Op_Outcome outcome = Op_Outcome::kDone;
    EXPECT_EQ(Refused(bytes, &outcome), 0);
    EXPECT_EQ(outcome, Op_Outcome::kFailed);
    EXPECT_EQ(messages.text, "Error openning C:\\T.CLF for reading.\n");
    EXPECT_EQ(messages.ends, 1);
  }
}

TEST_F(Unprotect_Refusals, DamagedLegacyContainerIsNotRestoredInPart) {
  Make_Container(CFS_FORMAT_LEGACY, CFS_KIND_TREE, Small_Tree());
  const std::string good = Container_Bytes();
  // The second cut keeps 176 bytes, which ends the container 100 bytes into the 300 of a.txt.
  const struct {
    const char* what;
    Edit edit;
  } cases[] = {
      {"cut by one byte", Cut(-1)},
      {"cut inside a content", Cut(34 + 18 + 2 + 22 + 100)},
      {"unknown kind", [](std::string* b) { (*b)[33] = 7; }},
      {"bytes after the body", Append("more")},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    std::string bytes = good;
    t.edit(&bytes);
    Op_Outcome outcome = Op_Outcome::kDone;
    EXPECT_EQ(Refused(bytes, &outcome), 1);
    EXPECT_EQ(outcome, Op_Outcome::kFailed);
    EXPECT_EQ(messages.text,
              "C:\\T.CLF is damaged: nothing of it is restored.\n"
              "Error UnProtecting C:\\T.CLF.\n");
  }
}

TEST_F(Unprotect_Refusals, DeviceNamesRefuseTheWholeContainer) {
  const struct {
    const char* what;
    Stored bad;  // put after the good entries, in the subdirectory
    const char* line;
  } cases[] = {
      {"file CON.TXT", File_Of("CON.TXT", "con.txt", "c"),
       "Error: CON.TXT names a device: it is not restored.\n"},
      {"file NUL", File_Of("NUL", "", ""), "Error: NUL names a device: it is not restored.\n"},
      {"directory LPT1", Dir_Of("LPT1", "lpt1", {}),
       "Error: LPT1 names a device: it is not restored.\n"},
  };
  for (CFS_Format format : {CFS_FORMAT_SECURE, CFS_FORMAT_LEGACY}) {
    for (const auto& t : cases) {
      SCOPED_TRACE(testing::Message() << t.what << " format " << int(format));
      Stored tree = Small_Tree();
      // Index 1 is the directory SUB, so the bad entry follows both good files. An empty D:\X then
      // shows that the names are checked before the first file is written.
      tree.entries[1].entries.push_back(t.bad);
      Make_Container(format, CFS_KIND_TREE, tree);
      Op_Outcome outcome = Op_Outcome::kDone;
      EXPECT_EQ(Refused(Container_Bytes(), &outcome), 1);
      EXPECT_EQ(outcome, Op_Outcome::kFailed);
      EXPECT_EQ(messages.text, std::string(t.line) + "Error UnProtecting C:\\T.CLF.\n");
    }
  }
}

TEST_F(Unprotect_Refusals, TreesThatCannotBeRebuiltAreRefusedWithTheirReason) {
  for (const Unrestorable_Case& k : Unrestorable_Cases()) {
    SCOPED_TRACE(k.what);
    // Going on after a failed write would test whatever container the case before had left.
    ASSERT_TRUE(Write_Unrestorable(k, container_host()));
    Op_Outcome outcome = Op_Outcome::kDone;
    EXPECT_EQ(Refused(Container_Bytes(), &outcome), 1);
    EXPECT_EQ(outcome, Op_Outcome::kFailed);
    EXPECT_NE(messages.text.find(k.says), std::string::npos) << messages.text;
    // Searching backwards from position 0 can match only there, so this asks that the text begin
    // with the error.
    EXPECT_EQ(messages.text.rfind("Error: ", 0), 0u) << messages.text;
    EXPECT_NE(messages.text.find(": it is not restored.\nError UnProtecting C:\\T.CLF.\n"),
              std::string::npos)
        << messages.text;
    EXPECT_EQ(messages.text.find("UnProtecting TOP"), std::string::npos) << messages.text;
  }
}

// Directories ABCDEFGH nested `depth` deep with a file in the last.
Stored Chain(int depth) {
  Stored n = Dir_Of("ABCDEFGH", "ABCDEFGH", {File_Of("F.TXT", "f.txt", "x")});
  // The innermost directory is already level one, so the loop adds depth - 1 more around it.
  for (int i = 1; i < depth; ++i) n = Dir_Of("ABCDEFGH", "ABCDEFGH", {n});
  return n;
}

TEST_F(Unprotect_Refusals, NestingIsRefusedOnlyWhereTheTargetCannotHoldIt) {
  // Into D:\X the file's directory is 4 + 9 * depth long; the deepest DOS
  // path that takes a 12-character name is 246 bytes.
  Make_Container(CFS_FORMAT_SECURE, CFS_KIND_TREE, Chain(27));
  // Depth 27 gives 4 + 243 = 247, one over the limit, and is refused although F.TXT is shorter
  // than 12 characters. Depth 26 gives 238 and fits.
  Op_Outcome outcome = Op_Outcome::kDone;
  EXPECT_EQ(Refused(Container_Bytes(), &outcome), 1);
  EXPECT_NE(messages.text.find("\\F.TXT lies too deep"), std::string::npos) << messages.text;

  Make_Container(CFS_FORMAT_SECURE, CFS_KIND_TREE, Chain(26));
  // This run is meant to succeed, so it calls Run itself and must empty the messages by hand.
  messages = {};
  EXPECT_EQ(Run(&outcome), 1);
  EXPECT_EQ(outcome, Op_Outcome::kDone) << messages.text;
  std::string path = "X";
  for (int i = 0; i < 26; ++i) path += "/ABCDEFGH";
  EXPECT_EQ(d.Read(path + "/f.txt"), "x");
}

TEST(Unprotect_Names, RefusedWhenNoFileMayHaveThem) {
  // Either name alone can cause a refusal, and an empty host name is no reason for one. The
  // explicit length 3 keeps the zero byte in the host name, which would otherwise end at "a" and
  // be accepted.
  const struct {
    const char* dos;
    std::string host;
    bool refused;
  } cases[] = {
      {"A.TXT", "Quarterly Report 2026.ods", false},
      {"A.TXT", "", false},
      {"A.TXT", ".hidden", false},
      {"AUX.C", "aux.c", true},
      {"COM4", "", true},
      {"A*.TXT", "", true},
      {".TXT", "", true},
      {"A.TXT", "../escape", true},
      {"A.TXT", "..", true},
      {"A.TXT", ".", true},
      {"A.TXT", "a/b", true},
      {"A.TXT", std::string("a\0b", 3), true},
      {"A.TXT", std::string(256, 'x'), true},
  };
  for (const auto& t : cases)
    EXPECT_EQ(Restore_Name_Refusal(t.dos, t.host) != nullptr, t.refused) << t.dos << " " << t.host;
}

}  // namespace
