#pragma once
// The message window: the frame of screen 17 with an operation's title, and
// the 8 x 73 area below it where the operation's report scrolls. Protect,
// unprotect, copy, delete and rename report into it; one is open at a time.
#include "kit/window.h"
#include "platform/user_io/user_io.h"

// The message area while a message window is open, else null.
inline Window Message_Area = nullptr;

// Stores the current window in *saved (when given), puts up the frame with
// the title (cut to 73 characters and to the frame's inside) and the empty
// message area. The frame, or null when it cannot be had or a message
// window is open already.
Window Msg_Open(Window* saved, const char* title);
// printf-style into the message area; long lines wrap at its right edge and
// the area scrolls. The current window stays what it was. Nothing happens
// when no message window is open.
void Msg_Print(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Shows "Hit Any Key to Continue.", waits for a key (through the break
// filter, so a break ends the wait at once and sets Esc_Request), takes the
// window down and makes `saved` current. Without an open window it only
// makes `saved` current.
void Msg_Close(Window saved);

// An operation's progress through the message window. The operation's menu
// side opens it with the title and closes it at the end; text put while no
// window is open goes to the console, so nothing an operation says is lost.
// A window still open when the sink goes (the program unwinding) is taken
// down without the closing wait.
class Message_Window_Sink final : public Message_Sink {
 public:
  Message_Window_Sink() = default;
  ~Message_Window_Sink() override;
  Message_Window_Sink(const Message_Window_Sink&) = delete;
  Message_Window_Sink& operator=(const Message_Window_Sink&) = delete;

  bool Open(const char* title);
  void Close();
  bool is_open() const { return open_; }
  void Put(const char* text) override;
  bool Begin(const char* title) override { return Open(title); }
  void End() override { Close(); }

 private:
  Window saved_ = nullptr;
  bool open_ = false;
};
