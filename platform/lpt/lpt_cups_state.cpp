/*
 * Reduces a print queue's IPP state and reasons to one BIOS status byte. Each reason is split into
 * keyword and severity and sets at most one of three flags; the byte is chosen after the whole
 * list is read, so the order of the reasons does not matter.
 */
#include "platform/lpt/lpt_cups_state.h"

#include <string>
#include <vector>

#include "platform/lpt/lpt_port.h"

namespace {

bool EndsWith(const std::string& s, const char* tail) {
  std::string t = tail;
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

enum class Severity { kReport, kWarning, kError };

// The keyword without its severity suffix (no suffix counts as an error).
std::string Keyword(const std::string& reason, Severity* severity) {
  struct Suffix {
    const char* text;
    Severity severity;
  } suffixes[] = {{"-report", Severity::kReport},
                  {"-warning", Severity::kWarning},
                  {"-error", Severity::kError}};
  for (const Suffix& s : suffixes)
    if (EndsWith(reason, s.text)) {
      *severity = s.severity;
      // "media-empty-warning" gives "media-empty" and kWarning.
      return reason.substr(0, reason.size() - std::string(s.text).size());
    }
  // CUPS's own keywords (cups-waiting-for-job-completed and the like) carry
  // no suffix but are no faults.
  *severity = reason.rfind("cups-", 0) == 0 ? Severity::kWarning : Severity::kError;
  return reason;
}

}  // namespace

uint8_t Lpt_CupsStateByte(int state, const std::vector<std::string>& reasons, bool accepting) {
  bool paper = false, off_line = state == 5, problem = !accepting;
  for (const std::string& reason : reasons) {
    Severity severity;
    std::string key = Keyword(reason, &severity);
    if (key == "none") continue;
    if (key == "media-empty" || key == "media-needed") {
      if (severity != Severity::kReport) paper = true;
    } else if (key == "paused" || key == "moving-to-paused" || key == "offline") {
      // Counts at any severity, even "-report", unlike the paper reasons above.
      off_line = true;
    } else if (severity == Severity::kError) {
      problem = true;
    }
  }
  if (paper) return kLptOutOfPaper;
  if (off_line) return kLptOffLine;
  // State 0, which the CUPS caller passes when the answer held no printer-state, ends up here too,
  // unless paper or off line was found first.
  if (problem || (state != 3 && state != 4)) return kLptProblem;
  return kLptReady;
}
