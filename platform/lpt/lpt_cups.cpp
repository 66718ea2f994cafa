#include "platform/lpt/lpt_cups.h"

#include <cups/cups.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/lpt/lpt_cups_state.h"

namespace {

using Clock = std::chrono::steady_clock;

// Long enough for a server across a network, short enough that a status
// check does not hang the screen.
constexpr int kConnectMs = 5000;

// libcups would ask for a password on the terminal the program draws on.
void NoPrompt() {
  cupsSetPasswordCB2(
      [](const char*, http_t*, const char*, const char*, void*) -> const char* { return nullptr; },
      nullptr);
}

http_t* Connect() {
  NoPrompt();
  return httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectMs,
                      nullptr);
}

// The queue itself, or the name of the default destination (LPDEST,
// PRINTER, lpoptions, then the server's); empty when there is none.
std::string QueueName(http_t* http, const std::string& queue) {
  if (!queue.empty()) return queue;
  cups_dest_t* dest = cupsGetNamedDest(http, nullptr, nullptr);
  std::string name = dest && dest->name ? dest->name : "";
  cupsFreeDests(dest ? 1 : 0, dest);
  return name;
}

struct QueueState {
  bool found = false;
  int state = 0;
  std::vector<std::string> reasons;
  bool accepting = true;
};

bool GetQueueState(http_t* http, const std::string& queue, QueueState* out) {
  char uri[HTTP_MAX_URI];
  if (httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                       "/printers/%s", queue.c_str()) != HTTP_URI_STATUS_OK)
    return false;
  static const char* const kWanted[] = {"printer-state", "printer-state-reasons",
                                        "printer-is-accepting-jobs"};
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr,
                kWanted);
  ipp_t* response = cupsDoRequest(http, request, "/");
  if (!response) return false;
  out->found = ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING;
  if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
    out->state = ippGetInteger(a, 0);
  if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD))
    for (int i = 0; i < ippGetCount(a); ++i)
      if (const char* r = ippGetString(a, i, nullptr)) out->reasons.emplace_back(r);
  if (ipp_attribute_t* a = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
    out->accepting = ippGetBoolean(a, 0) != 0;
  ippDelete(response);
  return true;
}

// One raw job at a time on a connection of its own. A job starts with the
// first bytes after the port was opened or the last job ended, and ends at
// Close or when no output came for the idle time (from a thread of its own,
// so the job ends even while the program just waits for a key).
class CupsOut : public Lpt_Out {
 public:
  CupsOut(http_t* http, std::string queue, const Lpt_Options& options)
      : http_(http), queue_(std::move(queue)), idle_(options.idle_ms) {
    title_ = options.title.empty() ? program_invocation_short_name : options.title;
    thread_ = std::thread([this] { IdleLoop(); });
  }
  ~CupsOut() override { Close(); }

  bool Write(const void* data, size_t n) override {
    std::lock_guard<std::mutex> lock(mu_);
    if (closed_ || failed_) return false;
    const char* p = static_cast<const char*>(data);
    buf_.insert(buf_.end(), p, p + n);
    last_ = Clock::now();
    bool ok = buf_.size() < kBuffer || Send();
    wake_.notify_all();
    return ok;
  }
  bool Flush() override {
    std::lock_guard<std::mutex> lock(mu_);
    return !closed_ && !failed_ && Send();
  }
  bool Close() override {
    bool ok;
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (closed_) return false;
      closed_ = true;
      ok = Send();
      ok = EndJob() && ok && !failed_;
    }
    wake_.notify_all();
    thread_.join();
    httpClose(http_);
    http_ = nullptr;
    return ok;
  }

 private:
  static constexpr size_t kBuffer = 4096;

  bool StartJob() {
    // libcups connects again when the server dropped the idle connection.
    job_ = cupsCreateJob(http_, queue_.c_str(), title_.c_str(), 0, nullptr);
    if (job_ == 0) return false;
    if (cupsStartDocument(http_, queue_.c_str(), job_, title_.c_str(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
      cupsCancelJob2(http_, queue_.c_str(), job_, 0);
      job_ = 0;
      return false;
    }
    return true;
  }
  // Sends the buffer, starting a job when none is open.
  bool Send() {
    if (buf_.empty()) return true;
    bool ok = (job_ != 0 || StartJob()) &&
              cupsWriteRequestData(http_, buf_.data(), buf_.size()) == HTTP_STATUS_CONTINUE;
    buf_.clear();
    if (!ok) {
      failed_ = true;
      if (job_) EndJob();
    }
    return ok;
  }
  bool EndJob() {
    if (job_ == 0) return true;
    job_ = 0;
    return cupsFinishDocument(http_, queue_.c_str()) <= IPP_STATUS_OK_CONFLICTING;
  }
  void IdleLoop() {
    NoPrompt();
    std::unique_lock<std::mutex> lock(mu_);
    while (!closed_) {
      if (job_ == 0 && buf_.empty()) {
        wake_.wait(lock);
        continue;
      }
      Clock::time_point due = last_ + std::chrono::milliseconds(idle_);
      if (Clock::now() < due) {
        wake_.wait_until(lock, due);
        continue;
      }
      bool ok = Send();
      if (!EndJob() || !ok) failed_ = true;
    }
  }

  http_t* http_;
  std::string queue_, title_;
  int idle_;
  std::mutex mu_;
  std::condition_variable wake_;
  std::thread thread_;
  std::vector<char> buf_;
  Clock::time_point last_;
  int job_ = 0;
  bool closed_ = false, failed_ = false;
};

}  // namespace

std::unique_ptr<Lpt_Out> Lpt_OpenCups(const std::string& queue, const Lpt_Options& options) {
  http_t* http = Connect();
  if (!http) return nullptr;
  std::string name = QueueName(http, queue);
  QueueState state;
  if (name.empty() || !GetQueueState(http, name, &state) || !state.found) {
    httpClose(http);
    return nullptr;
  }
  return std::make_unique<CupsOut>(http, name, options);
}

uint8_t Lpt_CupsStatus(const std::string& queue) {
  http_t* http = Connect();
  if (!http) return kLptNotConnected;
  std::string name = QueueName(http, queue);
  QueueState state;
  bool answered = !name.empty() && GetQueueState(http, name, &state);
  httpClose(http);
  if (!answered || !state.found) return kLptNotConnected;
  return Lpt_CupsStateByte(state.state, state.reasons, state.accepting);
}
