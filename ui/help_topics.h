#pragma once
// Which help F1 shows.
#include "platform/dos/dos_path.h"

// The help file F1 reads.
inline char Help_Name_Buffer[kPathSize] = "iphelp.hlp";

// Name of the help topic that F1 shows.
inline const char* Help_Topic = "MenuHelp";
// Sets Help_Topic for a scope and puts the one before back at its end.
class Scoped_Help_Topic {
 public:
  explicit Scoped_Help_Topic(const char* topic) : saved_(Help_Topic) { Help_Topic = topic; }
  ~Scoped_Help_Topic() { Help_Topic = saved_; }
  Scoped_Help_Topic(const Scoped_Help_Topic&) = delete;
  Scoped_Help_Topic& operator=(const Scoped_Help_Topic&) = delete;

 private:
  const char* saved_;
};

// Help topics of the input panels and of the directory tree window.
inline const char* Panel_Help_Topic = "inputscreen";
inline const char* Multi_Panel_Help_Topic = "inputscreen";
inline const char* Display_Panel_Help_Topic = "inputscreen";
inline const char* Tree_Help_Topic = "dirtree";
