/*
 * Runs a private cupsd as a child process and gives the tests a view of what it printed. Start
 * writes the configuration and the filter script, then pairs Launch (fork and exec) with WaitReady
 * (poll the port) until a server answers, points the CUPS environment at it and creates the queue
 * through Tool. The filter leaves one file per finished job in the jobs folder, and DoneJobs,
 * WaitJobs and JobBytes read just those files, while JobState asks the server over IPP. pid_ ties
 * the life cycle together: it is negative whenever there is no child to signal or reap.
 */
#include "tests/support/cups_server.h"

#include <arpa/inet.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <ftw.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/temp_folder.h"

extern char** environ;

namespace {

constexpr const char* kCupsd = "/usr/sbin/cupsd";

// The inner block closes the stream before chmod, so the filter script is complete and no longer
// open for writing when cupsd runs it. The mode is set by chmod because the umask would cut the
// one given at creation.
bool WriteFile(const std::string& path, const std::string& text, mode_t mode = 0644) {
  {
    std::ofstream f(path, std::ios::binary);
    if (!(f << text)) return false;
  }
  return chmod(path.c_str(), mode) == 0;
}

// A file that is missing or cannot be opened reads as an empty string, so callers cannot tell it
// from an empty one.
std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Binding to port 0 lets the kernel pick an unused port, and getsockname tells which one. Returns
// 0 when either call fails. The port is free again after close, so nothing reserves it for cupsd.
int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  close(fd);
  return port;
}

// Tells only that something listens on the port, not that it is cupsd; WaitReady therefore looks
// at the child first.
bool Accepts(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

// A PPD that sends raw jobs through `filter`: a raw queue on a file: device
// writes nothing on some CUPS versions, as no process is started for it.
std::string PassThroughPpd(const std::string& filter) {
  // The cupsFilter line holds the source type, a cost of 0 and the full path of the filter.
  return "*PPD-Adobe: \"4.3\"\n"
         "*FormatVersion: \"4.3\"\n"
         "*FileVersion: \"1.0\"\n"
         "*LanguageVersion: English\n"
         "*LanguageEncoding: ISOLatin1\n"
         "*PCFileName: \"PASSTHRU.PPD\"\n"
         "*Manufacturer: \"Test\"\n"
         "*Product: \"(Pass-through)\"\n"
         "*ModelName: \"Pass-through\"\n"
         "*ShortNickName: \"Pass-through\"\n"
         "*NickName: \"Pass-through\"\n"
         "*PSVersion: \"(3010.000) 0\"\n"
         "*LanguageLevel: \"3\"\n"
         "*ColorDevice: False\n"
         "*DefaultColorSpace: Gray\n"
         "*FileSystem: False\n"
         "*Throughput: \"1\"\n"
         "*cupsFilter: \"application/vnd.cups-raw 0 " +
         filter +
         "\"\n"
         "*OpenUI *PageSize: PickOne\n"
         "*DefaultPageSize: A4\n"
         "*PageSize A4: \"\"\n"
         "*CloseUI: *PageSize\n"
         "*DefaultImageableArea: A4\n"
         "*ImageableArea A4: \"0 0 595 842\"\n"
         "*DefaultPaperDimension: A4\n"
         "*PaperDimension A4: \"595 842\"\n";
}

}  // namespace

// mkdtemp replaces the X's in place, so it needs the string's own buffer. On failure dir_ stays
// empty, which Start reports and Remove ignores.
CupsServer::CupsServer() {
  std::string tmpl = Temp_Folder::Base() + "/cupstestXXXXXX";
  if (mkdtemp(tmpl.data())) dir_ = tmpl;
}

// The server goes first, as it would otherwise still be writing into the folder while it is
// removed.
CupsServer::~CupsServer() {
  Stop();
  Temp_Folder::Remove(dir_);
}

bool CupsServer::Start(std::string* why) {
  if (dir_.empty()) return *why = "no temporary folder", false;
  if (access(kCupsd, X_OK) != 0) return *why = "cupsd is not installed", false;
  // cupsd runs filters as lp when started as root: they must reach the folder.
  chmod(dir_.c_str(), 0755);
  // Parents come before their children ("etc", then "etc/ppd"), since mkdir makes one level at a
  // time.
  for (const char* sub :
       {"etc", "etc/ppd", "spool", "cache", "state", "tmp", "log", "client", "filter", "jobs"})
    mkdir((dir_ + "/" + sub).c_str(), 0755);
  // Set by chmod, as the umask would take write permission from the mkdir mode and a filter
  // running as lp could not store its jobs.
  chmod((dir_ + "/jobs").c_str(), 0777);
  chmod((dir_ + "/tmp").c_str(), 01777);
  // For job 7, tee writes jobs/7.part while it passes the bytes on to the device, then mv renames
  // it to jobs/7. DoneJobs looks for the bare number, so a job still in progress is not counted.
  std::string filter = dir_ + "/filter/passthru";
  // Arguments: job user title copies options [file]. Each job's bytes are
  // kept under its number; the name appears once they are all there.
  bool ok =
      WriteFile(filter,
                "#!/bin/sh\n"
                "out='" +
                    dir_ +
                    "/jobs/'\"$1\"\n"
                    "if [ -n \"$6\" ]; then exec <\"$6\"; fi\n"
                    "tee \"$out.part\" || exit 1\n"
                    "mv \"$out.part\" \"$out\"\n",
                0755) &&
      WriteFile(dir_ + "/pass.ppd", PassThroughPpd(filter)) &&
      WriteFile(dir_ + "/cups-files.conf",
                "ServerRoot " + dir_ + "/etc\nRequestRoot " + dir_ + "/spool\nCacheDir " + dir_ +
                    "/cache\nStateDir " + dir_ + "/state\nTempDir " + dir_ + "/tmp\nAccessLog " +
                    dir_ + "/log/access_log\nErrorLog " + dir_ + "/log/error_log\nPageLog " + dir_ +
                    "/log/page_log\nFileDevice Yes\nSandboxing Relaxed\n");
  if (!ok) return *why = "cannot write the configuration", false;
  // A port found free may be taken before cupsd binds it: try a few.
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Each attempt takes a new port, and host_ must follow it because Launch writes it into
    // cupsd.conf.
    port_ = FreePort();
    host_ = "127.0.0.1:" + std::to_string(port_);
    if (Launch(why) && WaitReady(why)) break;
    Stop();
  }
  // A failed attempt ends with pid_ at -1, so its sign tells whether the loop found a working
  // server. *why keeps the reason of the last attempt.
  if (pid_ < 0) return false;
  setenv("CUPS_SERVER", host_.c_str(), 1);
  // Nothing of the machine's client settings (lpoptions, client.conf).
  setenv("CUPS_SERVERROOT", (dir_ + "/client").c_str(), 1);
  setenv("HOME", (dir_ + "/client").c_str(), 1);
  // Either variable would override the server's default destination, which is set below.
  unsetenv("PRINTER");
  unsetenv("LPDEST");
  // Drops a server name set earlier in this process, so that libcups takes CUPS_SERVER from the
  // environment again.
  cupsSetServer(nullptr);
  // The -E stands after -p, where it enables the queue and accepts jobs; ahead of it, it would ask
  // for encryption. The queue must exist before -d can make it the default. If this fails the
  // server still runs until Stop or the destructor.
  if (!Tool({"lpadmin", "-p", kQueue, "-v", "file:" + dir_ + "/output", "-P", dir_ + "/pass.ppd",
             "-E"}) ||
      !Tool({"lpadmin", "-d", kQueue}))
    return *why = "lpadmin failed: " + ReadFile(dir_ + "/log/tools"), false;
  return true;
}

// True means only that the fork worked: a failed exec shows up in WaitReady as a child that ended.
bool CupsServer::Launch(std::string* why) {
  if (!WriteFile(dir_ + "/cupsd.conf",
                 "Listen " + host_ +
                     "\nLogLevel info\nBrowsing Off\nWebInterface No\nDefaultAuthType None\n"
                     "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n"
                     "<Location />\nOrder deny,allow\n</Location>\n" +
                     extra_conf))
    return *why = "cannot write cupsd.conf", false;
  // These strings are built before the fork, so the child need not allocate memory, and argv
  // points into them.
  std::string conf = dir_ + "/cupsd.conf", files = dir_ + "/cups-files.conf";
  std::string log = dir_ + "/log/cupsd";
  // -f keeps cupsd in the foreground, so the forked pid stays the one that waitpid and kill must
  // address.
  const char* argv[] = {kCupsd, "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) return *why = "fork failed", false;
  if (pid == 0) {
    // Dies with the test, whatever ends it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent ended before prctl took effect, no death signal would come; the changed parent
    // pid reveals that.
    if (getppid() != parent) _exit(127);
    // A caller's blocked signals would keep cupsd from stopping.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int in = open("/dev/null", O_RDONLY);
    if (out >= 0 && in >= 0) {
      dup2(in, 0);
      dup2(out, 1);
      dup2(out, 2);
    }
    execv(kCupsd, const_cast<char* const*>(argv));
    // Reached only when exec fails. _exit skips the exit handlers and stdio buffers copied from
    // the test process.
    _exit(127);
  }
  pid_ = pid;
  return true;
}

// Polls up to 500 times, 20 ms apart, so about 10 seconds.
bool CupsServer::WaitReady(std::string* why) {
  for (int i = 0; i < 500; ++i) {
    int status;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // The child is reaped now, and its pid may be reused: clearing it keeps Stop from signalling
      // another process.
      pid_ = -1;
      *why = "cupsd ended: " + ReadFile(dir_ + "/log/cupsd") + ReadFile(dir_ + "/log/error_log");
      return false;
    }
    if (Accepts(port_)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  *why = "cupsd did not answer";
  return false;
}

// Grants about 5 seconds (250 times 20 ms) after SIGTERM, then kills. A repeated call returns at
// once, as pid_ is -1 by then.
void CupsServer::Stop() {
  if (pid_ < 0) return;
  kill(pid_, SIGTERM);
  int status;
  for (int i = 0; i < 250; ++i) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

// args must hold at least the tool's name. The server option goes right behind it: {"lpadmin",
// "-d", "testq"} runs as lpadmin -h host_ -d testq.
bool CupsServer::Tool(const std::vector<std::string>& args) const {
  // No shell: the arguments go to the tool as they are.
  std::vector<std::string> full = {args[0], "-h", host_};
  full.insert(full.end(), args.begin() + 1, args.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of full, which must not change until the spawn is done.
  for (std::string& a : full) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string log = dir_ + "/log/tools";
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // Must follow the open of descriptor 1, so that errors land in the same log, which Start quotes
  // when lpadmin fails.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
  pid_t pid;
  int err = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // pid is set only when the spawn succeeded, hence the test of err first.
  return err == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

std::string CupsServer::Output() const {
  return ReadFile(OutputPath());
}

// Tries ids 1 to 999; a gap does not end the search, but a higher id is not seen.
std::vector<int> CupsServer::DoneJobs() const {
  std::vector<int> jobs;
  for (int job = 1; job < 1000; ++job)
    if (access((JobsDir() + "/" + std::to_string(job)).c_str(), F_OK) == 0) jobs.push_back(job);
  return jobs;
}

std::string CupsServer::JobBytes(int job) const {
  return ReadFile(JobsDir() + "/" + std::to_string(job));
}

// Looks at the jobs before the clock, so jobs already done count even with ms at 0.
bool CupsServer::WaitJobs(size_t count, int ms) const {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (DoneJobs().size() < count) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

int CupsServer::JobState(int job) const {
  http_t* http =
      httpConnect2("127.0.0.1", port_, nullptr, AF_INET, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
  if (!http) return 0;
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", port_,
                   "/jobs/%d", job);
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
  // cupsDoRequest frees the request itself, so only the response is deleted below. Without a
  // response no attribute is found and the state stays 0.
  ipp_t* response = cupsDoRequest(http, request, "/");
  int state = 0;
  if (ipp_attribute_t* a = ippFindAttribute(response, "job-state", IPP_TAG_ENUM))
    state = ippGetInteger(a, 0);
  ippDelete(response);
  httpClose(http);
  return state;
}
