#pragma once
#include "platform/user_io/user_io.h"
#include "ui/message_window.h"

// The two panels of the containers, both in the window of screen 12 at
// row 11, column 13 unless the caller gives row and column (-1 -1: default).

// The password panel: buffer of 33 bytes, cleared by the caller. True when a
// non-empty password was confirmed (leading and trailing blanks removed),
// false on Esc. The password is shown masked.
bool Get_Pass(char* buffer, const char* prompt, int row, int col);
// The name of a container to create: buffer of at least 9 bytes holding the
// initial text (eight blanks). True with trailing blanks removed, false on Esc.
bool Get_Name(char* buffer, int row, int col);
// The new name of a file: buffer of 13 bytes holding the current name. F10 or
// Enter takes a valid DOS name (trailing blanks removed) that `name_ok` finds
// free in the target directory. True with trailing blanks removed, false on
// Esc.
bool Get_Rename(char* buffer, bool (*name_ok)(const char* name, void* context), void* context,
                int row, int col);

// The menus' side of what operations ask (platform/user_io/user_io.h).
// Passwords come from the password panel; after a wrong one screen 13 shows
// (until the asking ends) and the bell rings.
class Panel_Password final : public Password_Source {
 public:
  bool Get_Password(char* buffer, const char* prompt) override;
  void Password_Wrong() override;
  void Password_Done() override;

 private:
  bool showing_ = false;
};

// Plain console output, outside the window system.
class Console_Sink final : public Message_Sink {
 public:
  void Put(const char* text) override;
};

class Menu_Question final : public Yes_No_Question {
 public:
  int Ask_YesNo(int16_t* answer) override;  // ui/abort.h's
};

class Menu_Abort final : public Abort_Poll {
 public:
  bool Stop_Requested() override;  // Poll_Abort
};

// The set one menu operation is given. Errors of opening and setting up go
// to the console; the progress of the work goes into the message window,
// which the operation's menu side opens with its title and closes at the end.
class Menu_User_Io {
 public:
  Menu_User_Io();
  Menu_User_Io(const Menu_User_Io&) = delete;
  Menu_User_Io& operator=(const Menu_User_Io&) = delete;
  User_Io& io() { return io_; }
  Message_Window_Sink& window() { return window_; }

 private:
  Console_Sink console_;
  Message_Window_Sink window_;
  Panel_Password password_;
  Menu_Question question_;
  Menu_Abort abort_;
  User_Io io_;
};
