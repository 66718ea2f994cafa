/*
 * Splits the command in DOS_RESTART_COMMAND into words, starts it without a shell and waits for
 * its end. Signals are held back from before the last question to `stopped` until the spawn is
 * done, and each way out after that puts the earlier state back.
 */
#include "install/restart.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>

#include "platform/term/signals.h"

extern char** environ;

bool Inst_Split_Command(const std::string& text, std::vector<std::string>* words) {
  words->clear();
  std::string word;
  // Kept apart from the word's length so that quotes alone make a word: a "" 'b c' gives three,
  // the second empty.
  bool in_word = false;
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quote == '\'') {
      if (c == '\'') {
        quote = 0;
      } else {
        word += c;
      }
    } else if (c == '\\') {
      if (++i == text.size()) return false;
      word += text[i];
      in_word = true;
    } else if (quote == '"') {
      if (c == '"') {
        quote = 0;
      } else {
        word += c;
      }
    } else if (c == '\'' || c == '"') {
      quote = c;
      in_word = true;
    } else if (c == ' ' || c == '\t' || c == '\n') {
      if (in_word) words->push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (quote) return false;
  if (in_word) words->push_back(word);
  return !words->empty();
}

int Inst_Reboot(const std::function<bool()>& stopped) {
  const char* command = std::getenv("DOS_RESTART_COMMAND");
  std::vector<std::string> words;
  if (!command || !Inst_Split_Command(command, &words)) return -1;
  std::vector<char*> argv;
  // argv points into the strings of `words`, which must stay unchanged until the spawn.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  // A break between the question and the start is seen; the command itself
  // starts with no signal held back and the default handling.
  int was = Sig_Enable(0);
  if (stopped && stopped()) {
    Sig_Enable(was);
    return -2;
  }
  posix_spawnattr_t attr;
  if (posix_spawnattr_init(&attr) != 0) {
    Sig_Enable(was);
    return 127;
  }
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, argv[0], nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  Sig_Enable(was);
  // posix_spawnp returns its error number and does not set errno for it.
  if (rc != 0) return 127;
  int status = 0;
  // A signal may interrupt the wait; the child still runs then, so wait again.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 127;
  }
  // Exit status 3 gives 3; an end by signal 9 gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
