#include "cofferlok/cli_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/dos/dos_errors.h"
#include "platform/secret/secret_buffer.h"

namespace {

constexpr double kRedrawSeconds = 0.1;
// Lines of the report a question's text may span.
constexpr size_t kRecentLines = 3;

double Now() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::string Bytes_Text(double bytes) {
  static const char* const kUnits[] = {"bytes", "KiB", "MiB", "GiB", "TiB"};
  int unit = 0;
  // Stops at the last unit, so larger amounts stay in TiB. 1536 becomes "1.5 KiB", while 1023
  // stays "1023 bytes" without a decimal.
  while (bytes >= 1024 && unit < 4) {
    bytes /= 1024;
    ++unit;
  }
  char text[32];
  snprintf(text, sizeof text, unit ? "%.1f %s" : "%.0f %s", bytes, kUnits[unit]);
  return text;
}

void Write_All(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    // An interrupted write is repeated and a partial one continued. On other errors the rest is
    // dropped silently.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// A line for a terminal: control characters of the report shown as blanks.
std::string Printable(std::string text) {
  // The cast keeps bytes from 0x80 up from being negative where char is signed, so letters outside
  // ASCII are not blanked.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 && c != '\n') c = ' ';
  return text;
}

}  // namespace

Cli_Progress::Cli_Progress(bool enabled) : enabled_(enabled) {}

void Cli_Progress::Total(int64_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  total_ = bytes;
  // A negative start means that the clock is not running yet. Whichever of Total and Advance comes
  // first starts it.
  if (start_ < 0) start_ = Now();
}

void Cli_Progress::Advance(int64_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  done_ += bytes;
  if (!enabled_) return;
  double now = Now();
  if (start_ < 0) start_ = now;
  // A negative last_draw_ asks for a draw at once; otherwise the line is redrawn at most ten times
  // a second.
  if (last_draw_ < 0 || now - last_draw_ >= kRedrawSeconds) Draw(now);
}

void Cli_Progress::Finish() {
  std::lock_guard<std::mutex> lock(mutex_);
  Erase();
  // Back to the starting state, so the next operation counts and times from zero.
  total_ = done_ = 0;
  start_ = last_draw_ = -1;
}

void Cli_Progress::Hide() {
  std::lock_guard<std::mutex> lock(mutex_);
  Erase();
}

// Runs with the mutex already held by the caller, as does Erase. Neither may lock it, because
// std::mutex is not recursive.
void Cli_Progress::Draw(double now) {
  last_draw_ = now;
  double elapsed = now - start_;
  std::string text = "  " + Bytes_Text(static_cast<double>(done_));
  if (total_ > 0) text += " of " + Bytes_Text(static_cast<double>(total_));
  if (elapsed > 0) text += ", " + Bytes_Text(static_cast<double>(done_) / elapsed) + "/s";
  size_t width = text.size();
  // Blanks cover what a longer line left behind: after 30 characters a line of 26 gets 4 blanks.
  // width_ keeps the length without them.
  if (width < width_) text.append(width_ - width, ' ');
  width_ = width;
  Write_All(STDERR_FILENO, "\r" + text);
  shown_ = true;
}

void Cli_Progress::Erase() {
  if (!shown_) return;
  Write_All(STDERR_FILENO, "\r" + std::string(width_, ' ') + "\r");
  shown_ = false;
  width_ = 0;
  // The next Advance draws the line again at once.
  last_draw_ = -1;
}

void Cli_Errors::Put(const char* text) {
  progress_.Hide();
  fputs(text, stderr);
  fflush(stderr);
}

void Cli_Output::Put(const char* text) {
  pending_ += text;
  // Everything up to the last line end goes out and the rest waits: "a\nb\nc" emits two lines and
  // keeps "c".
  size_t end = pending_.rfind('\n');
  if (end == std::string::npos) return;
  Emit(pending_.substr(0, end + 1));
  pending_.erase(0, end + 1);
}

void Cli_Output::Show_Partial() {
  if (pending_.empty()) return;
  Emit(pending_);
  pending_.clear();
}

void Cli_Output::Answer(bool yes) {
  const char* answer = yes ? "y" : "n";
  // In the middle of a line the answer is added after a blank, and the line stays open for the
  // report to go on. Otherwise it gets a line of its own.
  if (!pending_.empty() || mid_line_)
    Put((std::string(" ") + answer).c_str());
  else
    Put((std::string(answer) + "\n").c_str());
}

void Cli_Output::Finish() {
  Show_Partial();
  if (mid_line_) Emit("\n");
}

void Cli_Output::Emit(const std::string& text) {
  if (text.empty()) return;
  progress_.Hide();
  if ((fwrite(text.data(), 1, text.size(), stdout) != text.size() || fflush(stdout) != 0) &&
      !write_error_)
    write_error_ = errno ? errno : EIO;
  mid_line_ = text.back() != '\n';
  recent_ += text;
  // Only the last few lines are kept.
  size_t lines = 0;
  for (size_t i = recent_.size(); i-- > 0;) {
    if (recent_[i] == '\n' && i + 1 < recent_.size() && ++lines == kRecentLines) {
      recent_.erase(0, i + 1);
      break;
    }
  }
}

int Cli_Question::Ask_YesNo(int16_t* answer) {
  if (answer_ != Cli_Answer::kAsk) {
    bool yes = answer_ == Cli_Answer::kYes;
    out_.Answer(yes);
    *answer = yes ? 1 : 0;
    return 0;
  }
  if (!tty_.Available()) {
    out_.Show_Partial();
    Sink_Printf(&errors_,
                "cofferlok: a question needs an answer: give --yes or --no, or run it on a "
                "terminal\n");
    unanswered_ = true;
    out_.Finish();
    return 1;
  }
  out_.Show_Partial();
  // When the report goes elsewhere the terminal shows the question itself.
  bool shown = isatty(STDOUT_FILENO);
  progress_.Hide();
  // The question's own lines, for a terminal that does not show them and
  // to show them again after a stop.
  std::string text = Printable(out_.Recent());
  size_t start = text.find_first_not_of('\n');
  text = start == std::string::npos ? "" : text.substr(start);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  std::string question = text + " [y/n] ";
  bool yes = false;
  if (tty_.Read_Yes_No(shown ? "" : question, question, &yes) != Tty_Read::kOk) {
    if (!shown) tty_.Write("\n");
    out_.Finish();
    return 1;
  }
  if (!shown) tty_.Write(yes ? "y\n" : "n\n");
  out_.Answer(yes);
  *answer = yes ? 1 : 0;
  return 0;
}

bool Cli_Password_Acceptable(char* buffer) {
  // The bounded search returns kPassSize when there is no terminator in the buffer, and the next
  // line refuses that length.
  size_t length = strnlen(buffer, kPassSize);
  bool ok = length > 0 && length < static_cast<size_t>(kPassSize);
  for (size_t i = 0; ok && i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(buffer[i]);
    ok = c >= 0x20 && c != 0x7F;
  }
  if (ok) {
    while (length > 0 && buffer[length - 1] == ' ') buffer[--length] = '\0';
    // Leading blanks go by shifting the text with its terminator. "  ab  " is first cut to length
    // 4, then 3 bytes move down by 2, and the 2 stale bytes behind them are wiped so that no piece
    // of the password remains.
    size_t skip = strspn(buffer, " ");
    memmove(buffer, buffer + skip, length - skip + 1);
    Secret_Wipe(buffer + length - skip + 1, skip);
    ok = buffer[0] != '\0';
  }
  if (!ok) Secret_Wipe(buffer, kPassSize);
  return ok;
}

bool Cli_Password::Get_Password(char* buffer, const char* prompt) {
  // A password file gives one try; the terminal three.
  if (wrong_ >= (file_.empty() ? 3 : 1)) return false;
  bool ok = file_.empty() ? From_Tty(buffer, prompt) : From_File(buffer);
  if (ok) ++given_;
  return ok;
}

void Cli_Password::Password_Wrong() {
  // Get_Password refuses further tries once this count reaches the limit, so the third message no
  // longer invites another.
  ++wrong_;
  if (!file_.empty()) return;
  progress_.Hide();
  tty_.Write(wrong_ < 3 ? "Wrong password; try again.\n" : "Wrong password.\n");
}

bool Cli_Password::From_File(char* buffer) {
  // Not blocking at the open: a FIFO without a writer would wait there,
  // deaf to a break.
  int fd = open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    Sink_Printf(&errors_, "cofferlok: cannot read the password file %s: %s\n", file_.c_str(),
                strerror(errno));
    return false;
  }
  Stream_Password line(fd, &abort_);
  bool ok = line.Get_Password(buffer, nullptr);
  close(fd);
  if (ok && Cli_Password_Acceptable(buffer)) return true;
  Secret_Wipe(buffer, kPassSize);
  switch (line.last()) {
    case Pass_Line::kStopped:
      stopped_ = true;  // the exit status tells
      break;
    case Pass_Line::kError:
      Sink_Printf(&errors_, "cofferlok: cannot read the password file %s: %s\n", file_.c_str(),
                  strerror(line.error()));
      break;
    case Pass_Line::kNoLineEnd:
      Sink_Printf(&errors_,
                  "cofferlok: %s has no line end in its first %d bytes: no password read from "
                  "it\n",
                  file_.c_str(), kPassLineLimit);
      break;
    default:
      Sink_Printf(&errors_,
                  "cofferlok: the first line of %s is no password: 1 to 32 characters, not only "
                  "blanks, no control characters\n",
                  file_.c_str());
      break;
  }
  return false;
}

bool Cli_Password::From_Tty(char* buffer, const char* prompt) {
  if (!tty_.Available()) {
    Sink_Printf(&errors_,
                "cofferlok: a password is needed: give --password-file F, or run it on a "
                "terminal\n");
    return false;
  }
  progress_.Hide();
  bool ok = Ask_Tty(buffer, prompt);
  // A new container's password is not checked: its asking ends here.
  if (!ok || confirm_) tty_.End_Quiet();
  return ok;
}

bool Cli_Password::Ask_Tty(char* buffer, const char* prompt) {
  for (;;) {
    bool too_long = false;
    std::string asked = std::string(prompt ? prompt : "Password") + ": ";
    Tty_Read read = tty_.Read_Secret(asked, buffer, kPassSize, &too_long);
    if (read != Tty_Read::kOk) return Not_Typed(read);
    if (too_long || !Cli_Password_Acceptable(buffer)) {
      Secret_Wipe(buffer, kPassSize);
      tty_.Write("That password is invalid: 1 to 32 characters, not only blanks.\n");
      continue;
    }
    if (!confirm_) return true;
    auto* again = static_cast<char*>(Secret_Alloc(kPassSize));
    if (!again) {
      Secret_Wipe(buffer, kPassSize);
      return false;
    }
    read = tty_.Read_Secret("The same password again: ", again, kPassSize, &too_long);
    bool same = read == Tty_Read::kOk && !too_long && Cli_Password_Acceptable(again);
    unsigned difference = 0;
    for (int i = 0; i < kPassSize; ++i)
      difference |= static_cast<unsigned char>(buffer[i] ^ again[i]);
    Secret_Free(again);
    if (same && difference == 0) return true;
    Secret_Wipe(buffer, kPassSize);
    if (read != Tty_Read::kOk) return Not_Typed(read);
    tty_.Write("The two passwords differ.\n");
  }
}

bool Cli_Password::Not_Typed(Tty_Read read) {
  // Ctrl-D: the user gave up; a break tells by the exit status.
  if (read == Tty_Read::kEnd)
    Sink_Printf(&errors_, "cofferlok: no password was typed; nothing was done\n");
  return false;
}

Cli_User_Io::Cli_User_Io(const Cli_Command& command)
    : progress(isatty(STDERR_FILENO) != 0),
      errors(progress),
      out(progress),
      question(command.answer, out, progress, tty, errors),
      password(command.password_file, tty, progress, errors, abort,
               command.verb == Cli_Verb::kProtect) {
  io.console = &errors;
  io.messages = &out;
  io.question = &question;
  io.password = &password;
  io.abort = &abort;
  io.progress = &progress;
}

void Cli_User_Io::Finish() {
  // The report goes first, because writing its last line may still have to hide the progress line.
  out.Finish();
  progress.Finish();
}

int Cli_Stdout_Status(int status, int err, bool close) {
  errno = 0;
  if (!err && (fflush(stdout) != 0 || ferror(stdout))) err = errno ? errno : EIO;
  if (close) {
    errno = 0;
    if (fclose(stdout) != 0 && !err) err = errno ? errno : EIO;
  }
  if (!err) return status;
  // Told once, however many writers saw it.
  static bool told = false;
  if (err != EPIPE && !told)
    fprintf(stderr, "cofferlok: stdout: %s\n", Dos_Cause(Dos_ErrorOfErrno(err)));
  told = true;
  return status == kExitDone ? kExitFailed : status;
}
