#pragma once
// Row 24 names the keys that work where the user is. A place that reads keys
// puts its line up for as long as it runs; the line of the place it was
// called from comes back when it ends. The lines are screens of the screen
// file; a screen file without them simply leaves row 24 as it was.
#include "kit/window.h"

enum Key_Line_Screen : int {
  kKeysSubMenu = 26,        // Set Defaults, File Format, Protect: no Left/Right
  kKeysDriveMenu = 27,      // the drive menu of every file chooser
  kKeysDriveTree = 28,      // a drive's directory tree
  kKeysFileList = 29,       // a file list where one file is chosen
  kKeysFileMarks = 30,      // a file list where files are marked, F10 ends
  kKeysContainerTree = 31,  // the tree stored in a Cofferlok file
  kKeysPasswordPanel = 32,  // the password panel
  kKeysNamePanel = 33,      // the panels that ask for a name
  kKeysHelpPage = 34,       // a help page, from F1 or the Help menu
  kKeysMessageWork = 35,    // the message window while the work runs: Esc, y n
  kKeysMessageWait = 36,    // the message window's closing wait: any key
  kKeysPrinterRetry = 37,   // a printer message that waits for Enter or Esc
  kKeysTreeBack = 38,       // a drive's tree shown without the drive menu
  kKeyLineScreensEnd = 40,  // one past the last screen the program uses (39: a frame)
};

class Key_Line {
 public:
  explicit Key_Line(int screen);
  ~Key_Line();
  Key_Line(const Key_Line&) = delete;
  Key_Line& operator=(const Key_Line&) = delete;

 private:
  Window window_ = nullptr;
};
