#pragma once
// What the command line gives an operation instead of the menus' window,
// panels and keys: messages to standard output, errors to standard error,
// a status line on a terminal, answers from the options or the terminal,
// the password from a file or the terminal, and the break signals.
#include <cstdint>
#include <mutex>
#include <string>

#include "cofferlok/cli_args.h"
#include "cofferlok/cli_terminal.h"
#include "platform/user_io/user_io.h"

// One status line on standard error while bytes move, redrawn in place at
// most ten times a second; only when standard error is a terminal.
class Cli_Progress final : public Progress_Sink {
 public:
  explicit Cli_Progress(bool enabled);
  void Total(int64_t bytes) override;
  void Advance(int64_t bytes) override;
  void Finish() override;
  // Takes the line off before other text is written to the terminal.
  void Hide();

 private:
  void Draw(double now);
  void Erase();
  std::mutex mutex_;
  bool enabled_;
  bool shown_ = false;
  int64_t total_ = 0;
  int64_t done_ = 0;
  double start_ = -1;
  double last_draw_ = -1;
  size_t width_ = 0;
};

// Errors of opening and setting up, as they come, on standard error.
class Cli_Errors final : public Message_Sink {
 public:
  explicit Cli_Errors(Cli_Progress& progress) : progress_(progress) {}
  void Put(const char* text) override;

 private:
  Cli_Progress& progress_;
};

// The report of the work on standard output, a whole line at a time (an
// unfinished line waits for its end, so it never mixes with the status
// line). Begin and End print nothing.
class Cli_Output final : public Message_Sink {
 public:
  explicit Cli_Output(Cli_Progress& progress) : progress_(progress) {}
  void Put(const char* text) override;
  // Writes the unfinished line as far as it goes (a question ends there).
  void Show_Partial();
  // The answer after the question's text: " y" on the question's line, or
  // "y" on a line of its own when the question ended its line.
  void Answer(bool yes);
  // The last lines written (the question, for a terminal that is not
  // standard output).
  const std::string& Recent() const { return recent_; }
  // Ends an unfinished line (a question that got no answer, the end).
  void Finish();
  // The errno of the first failed write to standard output (0: none).
  int Write_Error() const { return write_error_; }

 private:
  void Emit(const std::string& text);
  Cli_Progress& progress_;
  std::string pending_;
  std::string recent_;
  bool mid_line_ = false;
  int write_error_ = 0;
};

class Cli_Question final : public Yes_No_Question {
 public:
  Cli_Question(Cli_Answer answer, Cli_Output& out, Cli_Progress& progress, Cli_Tty& tty,
               Message_Sink& errors)
      : answer_(answer), out_(out), progress_(progress), tty_(tty), errors_(errors) {}
  int Ask_YesNo(int16_t* answer) override;
  // A question came with no option to answer it and no terminal to ask.
  bool unanswered() const { return unanswered_; }

 private:
  Cli_Answer answer_;
  Cli_Output& out_;
  Cli_Progress& progress_;
  Cli_Tty& tty_;
  Message_Sink& errors_;
  bool unanswered_ = false;
};

// The panel's rules for a password: at most 32 characters as typed,
// leading and trailing blanks removed, something left, no control
// characters. Trims buffer in place; false (buffer wiped) when refused.
bool Cli_Password_Acceptable(char* buffer);

// From the first line of a file (at most kPassLineLimit bytes, read
// straight into the guarded buffer; one try; abort ends a wait for bytes),
// or typed on the terminal without echo (three tries; a new container's
// password is typed twice). The terminal stays without echo from the first
// prompt until Password_Done, through the checks and between the tries.
class Cli_Password final : public Password_Source {
 public:
  Cli_Password(const std::string& file, Cli_Tty& tty, Cli_Progress& progress, Message_Sink& errors,
               Abort_Poll& abort, bool confirm)
      : file_(file),
        tty_(tty),
        progress_(progress),
        errors_(errors),
        abort_(abort),
        confirm_(confirm) {}
  ~Cli_Password() override { tty_.End_Quiet(); }
  Cli_Password(const Cli_Password&) = delete;
  Cli_Password& operator=(const Cli_Password&) = delete;
  bool Get_Password(char* buffer, const char* prompt) override;
  void Password_Wrong() override;
  void Password_Done() override { tty_.End_Quiet(); }
  // The last password given did not fit (no further one was had).
  bool wrong() const { return wrong_ > 0 && wrong_ == given_; }
  // A password given was taken.
  bool fitted() const { return given_ > wrong_; }
  // The wait for the password file's bytes was ended by the abort poll.
  bool stopped() const { return stopped_; }

 private:
  bool From_File(char* buffer);
  bool From_Tty(char* buffer, const char* prompt);
  bool Ask_Tty(char* buffer, const char* prompt);
  bool Not_Typed(Tty_Read read);
  std::string file_;
  Cli_Tty& tty_;
  Cli_Progress& progress_;
  Message_Sink& errors_;
  Abort_Poll& abort_;
  bool confirm_;
  bool stopped_ = false;
  int given_ = 0;
  int wrong_ = 0;
};

class Cli_Abort final : public Abort_Poll {
 public:
  bool Stop_Requested() override { return Cli_Interrupted(); }
};

// The whole set for one command.
class Cli_User_Io {
 public:
  explicit Cli_User_Io(const Cli_Command& command);
  Cli_User_Io(const Cli_User_Io&) = delete;
  Cli_User_Io& operator=(const Cli_User_Io&) = delete;
  // Ends the report: the unfinished line and the status line.
  void Finish();

  Cli_Tty tty;
  Cli_Progress progress;
  Cli_Errors errors;
  Cli_Output out;
  Cli_Question question;
  Cli_Abort abort;
  Cli_Password password;
  User_Io io;
};

// What became of standard output, at the end of a command: status as it
// was when every byte reached it, else kExitFailed with
// "cofferlok: stdout: <cause>" on standard error (nothing for a reader that
// went away, a pager that was quit). err: a failure already seen (0: none);
// with close, standard output is closed too, and its close can fail.
int Cli_Stdout_Status(int status, int err, bool close);
