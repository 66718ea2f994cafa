/*
 * Runs the delete of chosen files on a temporary drive with scripted answers and compares the
 * report and the files left on the host. The parameterised test takes three files through yes, no
 * and Esc. The two single tests cover what ends a run otherwise: a file that can't be deleted, and
 * a stop requested before the first file.
 */
#include <sys/stat.h>

#include "tests/files/files_fixture.h"

namespace {

struct Delete_Case {
  const char* what;
  std::vector<int> answers;
  const char* text;
  std::vector<std::string> left;  // host files still there afterwards
};

class Delete_Answers : public Files_Test, public ::testing::WithParamInterface<Delete_Case> {};

TEST_P(Delete_Answers, ReportAndFilesMatchTheAnswers) {
  const Delete_Case& k = GetParam();
  for (const char* n : {"A.TXT", "B.TXT", "C.TXT"}) c.File(n, n);
  question.answers = k.answers;
  Delete("C:\\", {"A.TXT", "B.TXT", "C.TXT"});
  ASSERT_EQ(sink.titles.size(), 1U);
  EXPECT_EQ(sink.titles[0], "Delete File(s) from C:\\");
  EXPECT_EQ(sink.text, k.text);
  // The lists are compared in order, so left must name the files in the order Names gives them.
  EXPECT_EQ(c.Names(), k.left);
  // The report is closed exactly once, after Esc as well.
  EXPECT_EQ(sink.ends, 1);
}

// Esc ends the run at either place, but the text differs. At the second file only the abort line
// follows and C.TXT is never asked about; at the last file the closing line comes first and the
// abort line after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Delete_Answers,
    ::testing::Values(Delete_Case{"all yes",
                                  {1, 1, 1},
                                  "Deleting A.TXT...Are You Sure?[y/n]Y ...Deleted.\n"
                                  "Deleting B.TXT...Are You Sure?[y/n]Y ...Deleted.\n"
                                  "Deleting C.TXT...Are You Sure?[y/n]Y ...Deleted.\n"
                                  "Done with selected files.\n",
                                  {}},
                      Delete_Case{"all no",
                                  {0, 0, 0},
                                  "Deleting A.TXT...Are You Sure?[y/n]N ...Skiping.\n"
                                  "Deleting B.TXT...Are You Sure?[y/n]N ...Skiping.\n"
                                  "Deleting C.TXT...Are You Sure?[y/n]N ...Skiping.\n"
                                  "Done with selected files.\n",
                                  {"A.TXT", "B.TXT", "C.TXT"}},
                      Delete_Case{"Esc at the second",
                                  {1, -1},
                                  "Deleting A.TXT...Are You Sure?[y/n]Y ...Deleted.\n"
                                  "Deleting B.TXT...Are You Sure?[y/n]User Aborted...\n",
                                  {"B.TXT", "C.TXT"}},
                      Delete_Case{"Esc at the last",
                                  {0, 0, -1},
                                  "Deleting A.TXT...Are You Sure?[y/n]N ...Skiping.\n"
                                  "Deleting B.TXT...Are You Sure?[y/n]N ...Skiping.\n"
                                  "Deleting C.TXT...Are You Sure?[y/n]Done with selected files.\n"
                                  "User Aborted...\n",
                                  {"A.TXT", "B.TXT", "C.TXT"}}),
    [](const auto& param_info) {
      // GoogleTest takes only letters, digits and underscores in a test name, so "all yes" becomes
      // all_yes.
      std::string n = param_info.param.what;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

TEST_F(Files_Test, DeleteReadOnlyFileIsKeptAndEndsTheRun) {
  c.File("A.TXT", "a");
  c.File("B.TXT", "b");
  // The host would let the owner of the folder unlink a file with mode 0444, so the refusal has to
  // come from the DOS side looking at the write bits.
  chmod((c / "A.TXT").c_str(), 0444);
  question.answers = {1, 1};
  Delete("C:\\", {"A.TXT", "B.TXT"});
  EXPECT_EQ(sink.text, "Deleting A.TXT...Are You Sure?[y/n]Y ...Error in deleting.\n");
  EXPECT_EQ(Read(c / "A.TXT"), "a");
  EXPECT_EQ(Read(c / "B.TXT"), "b");
}

TEST_F(Files_Test, DeleteAbortBeforeTheFirstFileDeletesNothing) {
  c.File("A.TXT", "a");
  // The very first poll stops the run, before a line for A.TXT is written or a question asked.
  poll.stop_at = 1;
  Delete("C:\\", {"A.TXT"});
  EXPECT_EQ(sink.text, "User Aborted...\n");
  EXPECT_TRUE(c.Exists("A.TXT"));
}

}  // namespace
