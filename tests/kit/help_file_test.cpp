// Help files: parsing, topic look-up, damaged files, and the built help files.
#include "kit/help_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/build_dir.h"
#include "tests/support/temp_folder.h"

namespace {

// The explicit size lets text with a NUL in it reach the parser whole. Callers that want only the
// status or the bad line leave doc out, and the result then goes to a scratch document.
int Parse(const std::string& text, Help_Doc* doc = nullptr, int* bad = nullptr) {
  Help_Doc scratch;
  return Help_ParseText(text.data(), text.size(), doc ? doc : &scratch, bad);
}

// One sample for several tests: a topic with a title and one without, a blank line, a doubled at
// sign and CR LF line ends. The tests that cut it short or strip its carriage returns depend on
// this exact layout.
const std::string kGood =
    "CFHELP 1\r\n"
    "@attr text 07\r\n"
    "@attr title 0F\r\n"
    "\r\n"
    "@topic mainmenu The Main Menu\r\n"
    "Choose an item with the arrow keys.\r\n"
    "\r\n"
    "@@ is shown as one at sign.\r\n"
    "@topic Get_Pass\r\n"
    "Type the password.\r\n"
    "@end\r\n";

TEST(HelpFile, ParsesTopicsTitlesAndLines) {
  Help_Doc doc;
  ASSERT_EQ(Parse(kGood, &doc), kHelpOk);
  EXPECT_EQ(doc.text_attr, 0x07);
  EXPECT_EQ(doc.title_attr, 0x0F);
  EXPECT_EQ(doc.frame_attr, 0x1D);  // not given: the default
  ASSERT_EQ(doc.topics.size(), 2u);
  const Help_Page* main = Help_FindTopic(doc, "mainmenu");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->title, "The Main Menu");
  EXPECT_EQ(main->lines, (std::vector<std::string>{"Choose an item with the arrow keys.", "",
                                                   "@ is shown as one at sign."}));
  // A topic line with nothing after the name is valid and gives an empty title.
  EXPECT_EQ(Help_FindTopic(doc, "Get_Pass")->title, "");
}

// Look-up respects case and takes no prefix for a match. A null name finds nothing instead of
// failing.
TEST(HelpFile, TopicNamesMatchExactly) {
  Help_Doc doc;
  ASSERT_EQ(Parse(kGood, &doc), kHelpOk);
  EXPECT_EQ(Help_FindTopic(doc, "MainMenu"), nullptr);
  EXPECT_EQ(Help_FindTopic(doc, "mainmen"), nullptr);
  EXPECT_EQ(Help_FindTopic(doc, nullptr), nullptr);
}

TEST(HelpFile, AcceptsUnixLinesAndSymbolCodes) {
  std::string unix_text = kGood;
  // Erases one carriage return per pass and stops when find reports none, which leaves the same
  // text with bare LF line ends.
  for (size_t at; (at = unix_text.find('\r')) != std::string::npos;) unix_text.erase(at, 1);
  EXPECT_EQ(Parse(unix_text), kHelpOk);
  // Codes below 20h are CP437 symbols such as the arrows of key names.
  Help_Doc doc;
  ASSERT_EQ(Parse("CFHELP 1\n@topic a\n\x18\x19\x1a\x1b Move\n@end\n", &doc), kHelpOk);
  EXPECT_EQ(doc.topics[0].lines[0], "\x18\x19\x1a\x1b Move");
  EXPECT_EQ(Parse("CFHELP 1\n@topic a\nx\n@end"), kHelpOk);  // no final newline
}

TEST(HelpFile, DamagedFilesAreRefusedWithTheirLine) {
  // One column over the limit, the narrowest line that must be refused.
  const std::string wide(kHelpMaxColumns + 1, 'w');
  // Line numbers count from 1. A missing end line is reported one past the last line of text:
  // three lines without @end give 4, whether or not the third has its newline. The NUL case passes
  // its length, 27, because a string built from the bare literal would stop at the NUL.
  const struct {
    const char* what;
    std::string text;
    int line;
  } cases[] = {
      {"empty file", "", 1},
      {"wrong first line", "CFHELP 2\n@topic a\n@end\n", 1},
      {"cut short before the end line", "CFHELP 1\n@topic a\nsome text\n", 4},
      {"cut inside a line", "CFHELP 1\n@topic a\nsome te", 4},
      {"line wider than the window", "CFHELP 1\n@topic a\n" + wide + "\n@end\n", 3},
      {"carriage return inside a line", "CFHELP 1\n@topic a\nab\rcd\n@end\n", 3},
      {"NUL byte", std::string("CFHELP 1\n@topic a\nx\0y\n@end\n", 27), 3},
      {"text before any topic", "CFHELP 1\nloose\n@topic a\n@end\n", 2},
      {"same topic twice", "CFHELP 1\n@topic a\n@topic a\n@end\n", 3},
      {"bad topic name", "CFHELP 1\n@topic a-b\n@end\n", 2},
      {"topic without a name", "CFHELP 1\n@topic \n@end\n", 2},
      {"unknown directive", "CFHELP 1\n@topic a\n@include x\n@end\n", 3},
      {"attribute after a topic", "CFHELP 1\n@topic a\n@attr text 07\n@end\n", 3},
      {"bad attribute value", "CFHELP 1\n@attr text 7\n@end\n", 2},
      {"bytes after the end line", "CFHELP 1\n@topic a\n@end\nmore\n", 4},
  };
  for (const auto& c : cases) {
    // Starts at a value no case expects, so a parser that failed without reporting a line would be
    // caught.
    int bad = -1;
    EXPECT_EQ(Parse(c.text, nullptr, &bad), kHelpDamaged) << c.what;
    EXPECT_EQ(bad, c.line) << c.what;
  }
}

TEST(HelpFile, FailedParseLeavesTheOutputAlone) {
  Help_Doc doc;
  ASSERT_EQ(Parse(kGood, &doc), kHelpOk);
  // Topic z is well formed and the damage shows only at the missing end line, after the topic has
  // been read. The parser must therefore not hand over a partly filled document; mainmenu from the
  // first parse has to survive.
  EXPECT_EQ(Parse("CFHELP 1\n@topic z\n", &doc), kHelpDamaged);
  EXPECT_NE(Help_FindTopic(doc, "mainmenu"), nullptr);
}

std::string WriteTemp(const Temp_Folder& folder, const std::string& name, const std::string& text) {
  const std::string path = folder / name;
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  return path;
}

TEST(HelpFile, ReadTopicTellsMissingFileDamageAndMissingTopic) {
  Temp_Folder folder("help-file");
  const std::string good = WriteTemp(folder, "good.hlp", kGood);
  const std::string cut = WriteTemp(folder, "cut.hlp", kGood.substr(0, kGood.size() - 7));
  Help_Doc doc;
  const Help_Page* page = nullptr;
  EXPECT_EQ(Help_ReadTopic(good.c_str(), "Get_Pass", &doc, &page), kHelpOk);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->lines.front(), "Type the password.");
  EXPECT_EQ(Help_ReadTopic(good.c_str(), "tutorial", &doc, &page), kHelpNoTopic);
  EXPECT_EQ(page, nullptr);
  EXPECT_EQ(Help_ReadTopic(cut.c_str(), "Get_Pass", &doc, &page), kHelpDamaged);
  EXPECT_EQ(Help_ReadTopic("/no/such/dir/cofr_c.hlp", "Get_Pass", &doc, &page), kHelpMissing);

  std::vector<std::string> lines;
  EXPECT_TRUE(Help_ReadTopic(good.c_str(), "mainmenu", &lines));
  EXPECT_EQ(lines.size(), 3u);
  EXPECT_FALSE(Help_ReadTopic(cut.c_str(), "mainmenu", &lines));
}

// Every topic the programs ask for, in both built help files.
TEST(HelpFile, BuiltHelpFilesHoldEveryTopic) {
  // Look-up is exact, so these names must keep the spelling and case of the help sources. A topic
  // added to the programs has to be added here too, or its absence goes unnoticed.
  const char* topics[] = {
      "mainmenu",   "helpmenu",         "Mgf_menu",        "Def_menu",     "File_Format_menu",
      "PFD_menu",   "Vew_menu",         "Pop_menu",        "Endmenu",      "MenuHelp",
      "overview",   "tutorial",         "inputscreen",     "dirtree",      "DT_help",
      "driveinfo",  "Get_Name",         "Get_Rename",      "singfiletree", "multfiletree",
      "viewwindow", "PRN_Main_MU_help", "PRN_Sel_MU_help",
  };
  for (const char* file : {"cofr_c.hlp", "cofr_m.hlp"}) {
    Help_Doc doc;
    // Receives the line of the damage, which the failure message prints to lead straight to the
    // fault in the built file.
    int bad = 0;
    ASSERT_EQ(Help_LoadFile(Build_File(file).c_str(), &doc, &bad), kHelpOk)
        << file << " line " << bad;
    for (const char* t : topics) {
      const Help_Page* page = Help_FindTopic(doc, t);
      ASSERT_NE(page, nullptr) << file << ": " << t;
      // Catches a topic that exists but holds just a placeholder.
      EXPECT_GE(page->lines.size(), 3u) << file << ": " << t << " says hardly anything";
    }
  }
  // Equal topic counts catch a page added to one file alone, even when it is not in the list
  // above. Differing text attributes show that the two files were not built with the same colours.
  Help_Doc colour, mono;
  ASSERT_EQ(Help_LoadFile(Build_File("cofr_c.hlp").c_str(), &colour), kHelpOk);
  ASSERT_EQ(Help_LoadFile(Build_File("cofr_m.hlp").c_str(), &mono), kHelpOk);
  EXPECT_EQ(colour.topics.size(), mono.topics.size());
  EXPECT_NE(colour.text_attr, mono.text_attr);
}

// A page's lines joined by blanks, so a phrase may run over a line end.
std::string Page_Text(const Help_Doc& doc, const char* topic) {
  // Indentation is cut and blank lines are skipped, so the lines "  Esc in the" and "  drive menu"
  // give " Esc in the drive menu". An unknown topic gives an empty text, in which no phrase is
  // found.
  const Help_Page* page = Help_FindTopic(doc, topic);
  if (!page) return {};
  std::string text;
  for (const std::string& line : page->lines) {
    size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos) text += " " + line.substr(first);
  }
  return text;
}

// Pages that once told the user something the program does not do.
TEST(HelpFile, PagesSayWhatTheKeysAndTheProgramReallyDo) {
  // Each page must contain the phrase in says and must not contain the one in never; a null never
  // leaves out the second check. The phrases are matched letter for letter, so rewording a help
  // page means changing them here as well.
  struct Case {
    const char* topic;
    const char* says;
    const char* never;
  };
  const Case cases[] = {
      {"File_Format_menu", "moves the highlight to that format; Enter chooses it",
       "chooses at once"},
      {"Vew_menu", "Esc in the drive menu returns to this menu", "returns to the menu bar"},
      {"Def_menu", "keeps its own current directory", "where you are left when"},
      {"Endmenu", "back in the directory it was in before", "you are left in the home"},
      // The password panel's F1 shows the panel page, so it carries the password rules.
      {"inputscreen", "a password has up to 32 characters", nullptr},
  };
  Help_Doc doc;
  ASSERT_EQ(Help_LoadFile(Build_File("cofr_c.hlp").c_str(), &doc), kHelpOk);
  for (const Case& c : cases) {
    std::string text = Page_Text(doc, c.topic);
    EXPECT_NE(text.find(c.says), std::string::npos) << c.topic << ":" << text;
    if (c.never) {
      EXPECT_EQ(text.find(c.never), std::string::npos) << c.topic << ":" << text;
    }
  }
  // The sample text at the top has a topic of this name, but the built file must not.
  EXPECT_EQ(Help_FindTopic(doc, "Get_Pass"), nullptr) << "a page no key leads to";
}

}  // namespace
