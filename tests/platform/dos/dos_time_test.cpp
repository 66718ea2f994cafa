/*
 * Pins down how calendar fields are packed into DOS date and time words and how those convert to
 * host time and back. The year is an offset from 1980 in seven bits, which reaches 2107, and
 * seconds are halved to fit five bits, so 59 becomes 29. Values outside the range go to its
 * nearest end.
 */
#include "platform/dos/dos_time.h"

#include <gtest/gtest.h>

namespace {

TEST(DosTime, PacksAndClampsToDosYears) {
  struct Case {
    int y, mo, d, h, mi, s;
    uint16_t date, time;
  } cases[] = {
      {1994, 6, 15, 13, 45, 30, (14 << 9) | (6 << 5) | 15, (13 << 11) | (45 << 5) | 15},
      {1980, 1, 1, 0, 0, 1, (0 << 9) | (1 << 5) | 1, 0},  // odd seconds round down
      {1979, 12, 31, 23, 59, 59, (1 << 5) | 1, 0},        // before 1980: its first second
      {2107, 12, 31, 23, 59, 59, (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
      {2200, 3, 1, 10, 0, 0, (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
  };
  for (const Case& c : cases) {
    uint16_t date = 0, time = 0;
    Dos_PackFields(c.y, c.mo, c.d, c.h, c.mi, c.s, &date, &time);
    EXPECT_EQ(date, c.date) << c.y;
    EXPECT_EQ(time, c.time) << c.y;
  }
}

TEST(DosTime, HostTimeRoundTripsThroughLocalTime) {
  // The seconds field of 10 means 20 seconds.
  uint16_t date = (20 << 9) | (2 << 5) | 29, time = (8 << 11) | (30 << 5) | 10;  // 2000-02-29
  time_t when = Dos_UnpackTime(date, time);
  ASSERT_NE(when, -1);
  uint16_t d2 = 0, t2 = 0;
  Dos_PackTime(when, &d2, &t2);
  EXPECT_EQ(d2, date);
  EXPECT_EQ(t2, time);
  EXPECT_EQ(Dos_UnpackTime((20 << 9) | (13 << 5) | 1, 0), -1);  // month 13
}

}  // namespace
