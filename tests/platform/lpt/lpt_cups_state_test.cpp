// The status byte of a CUPS queue from what IPP tells of it.
#include "platform/lpt/lpt_cups_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The rows fix which input wins. A stopped queue gives 0x18, but "paused" together with
// "media-empty-error" gives 0x38, so missing paper outranks the pause. The suffix can matter too:
// "media-empty-error" turns an idle queue to 0x38 while "media-empty-report" leaves it at 0x90,
// yet "offline-report" still gives 0x18.
TEST(LptCupsState, Table) {
  const int idle = 3, processing = 4, stopped = 5;
  struct Case {
    int state;
    std::vector<std::string> reasons;
    bool accepting;
    uint8_t byte;
  } cases[] = {
      {idle, {"none"}, true, 0x90},
      {processing, {"none"}, true, 0x90},
      {idle, {}, true, 0x90},
      {stopped, {"paused"}, true, 0x18},
      {stopped, {"none"}, true, 0x18},
      {idle, {"offline-report"}, true, 0x18},
      {processing, {"moving-to-paused"}, true, 0x18},
      {idle, {"media-empty-error"}, true, 0x38},
      {processing, {"media-empty"}, true, 0x38},
      {idle, {"media-needed-warning"}, true, 0x38},
      {stopped, {"paused", "media-empty-error"}, true, 0x38},
      {idle, {"media-empty-report"}, true, 0x90},
      {idle, {"toner-low-warning", "media-low-report"}, true, 0x90},
      {processing, {"cups-waiting-for-job-completed"}, true, 0x90},
      {idle, {"door-open-error"}, true, 0x80},
      {idle, {"marker-supply-empty"}, true, 0x80},
      {idle, {"cups-missing-filter-error"}, true, 0x80},
      {idle, {"none"}, false, 0x80},  // refuses jobs
      {0, {}, true, 0x80},
  };
  for (const Case& c : cases) {
    // Labels a failing row with its inputs, for example "5 paused media-empty-error".
    std::string what = std::to_string(c.state);
    for (const std::string& r : c.reasons) what += " " + r;
    EXPECT_EQ(Lpt_CupsStateByte(c.state, c.reasons, c.accepting), c.byte) << what;
  }
}

}  // namespace
