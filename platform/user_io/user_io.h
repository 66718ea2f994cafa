#pragma once
// What an operation needs from its user, whoever that is: the menus answer
// with windows and panels, a command line with streams and files, tests with
// scripts. Operations speak only through these.
#include <cstdint>
#include <cstdio>

// A password buffer: 32 characters and the NUL.
constexpr int kPassSize = 33;

// Where messages go ("Error Opening: ...", "Protecting C:\A.TXT. ").
class Message_Sink {
 public:
  virtual ~Message_Sink() = default;
  virtual void Put(const char* text) = 0;
  // An operation's report starts under its title (the menus open the
  // message window; false when it cannot be had) and ends (the menus wait
  // for a key and take the window down). Streams need neither.
  virtual bool Begin(const char* /*title*/) { return true; }
  virtual void End() {}
};

// printf-style into a sink; a null sink drops the text.
void Sink_Printf(Message_Sink* sink, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A yes/no question whose text the user already sees.
class Yes_No_Question {
 public:
  virtual ~Yes_No_Question() = default;
  // 0 with *answer 1 (yes) or 0 (no); 1 when the operation is to stop.
  virtual int Ask_YesNo(int16_t* answer) = 0;
};

// Where passwords come from.
class Password_Source {
 public:
  virtual ~Password_Source() = default;
  // Fills buffer (kPassSize bytes, all zero on entry) with a non-empty
  // password; false when there is none or the user gives up.
  virtual bool Get_Password(char* buffer, const char* prompt) = 0;
  // The password just given did not fit; another is asked next.
  virtual void Password_Wrong() {}
  // The asking is over, whatever its end.
  virtual void Password_Done() {}
};

// Asked between the steps of an operation.
class Abort_Poll {
 public:
  virtual ~Abort_Poll() = default;
  // True when the operation is to stop.
  virtual bool Stop_Requested() = 0;
};

// Bytes of the bulk work, for a status line (the command line on a
// terminal); the menus show their messages only.
class Progress_Sink {
 public:
  virtual ~Progress_Sink() = default;
  // Bytes the work will move in all (0 when not known).
  virtual void Total(int64_t bytes) = 0;
  // Bytes moved since the last call.
  virtual void Advance(int64_t bytes) = 0;
  // The work is over, whatever its end.
  virtual void Finish() = 0;
};

// What an operation is given.
struct User_Io {
  Message_Sink* console = nullptr;   // errors of opening and setting up
  Message_Sink* messages = nullptr;  // the progress of the work
  Yes_No_Question* question = nullptr;
  Password_Source* password = nullptr;
  Abort_Poll* abort = nullptr;
  Progress_Sink* progress = nullptr;  // may be null
};

// The command line's pieces: messages to a stream, the password from a
// line of a descriptor (a file, a pipe, a terminal).
class Stream_Sink final : public Message_Sink {
 public:
  explicit Stream_Sink(FILE* stream) : stream_(stream) {}
  void Put(const char* text) override;

 private:
  FILE* stream_;
};

// Bytes a password's line may take with its end; a source that gives more
// without a line end (/dev/zero, a stream of noise) is given up.
constexpr int kPassLineLimit = 1024;

// How the last line was read.
enum class Pass_Line {
  kOk,
  kEmpty,      // an empty line, or no byte at all before the end
  kTooLong,    // more than 32 characters: cutting it would give another password
  kNoLineEnd,  // kPassLineLimit bytes and no line end
  kStopped,    // the abort poll said stop while waiting for bytes
  kError,      // a read failed (error())
};

class Stream_Password final : public Password_Source {
 public:
  // abort (may be null) is asked while no byte comes: a pipe that never
  // writes is left on a break.
  explicit Stream_Password(int fd, Abort_Poll* abort = nullptr) : fd_(fd), abort_(abort) {}
  // One line without its line end (\n or \r\n), read a byte at a time
  // straight into the caller's buffer, so nothing past the line is taken
  // and nothing of it passes through other memory. A second call reads
  // the next line.
  bool Get_Password(char* buffer, const char* prompt) override;
  Pass_Line last() const { return last_; }
  int error() const { return error_; }

 private:
  Pass_Line Read_Line(char* buffer);
  int fd_;
  Abort_Poll* abort_;
  Pass_Line last_ = Pass_Line::kEmpty;
  int error_ = 0;
};
