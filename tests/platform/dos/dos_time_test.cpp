#include "platform/dos/dos_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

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

// The zone is read once, not at every call: the instant found from it is the
// one mktime gives, across a zone's changes of offset too.
TEST(DosTime, UnpackAgreesWithMktimeInAZoneWithSummerTime) {
  const char* before = getenv("TZ");
  std::string saved = before ? before : "";
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  struct Case {
    int y, mo, d, h, mi;
  } cases[] = {
      {2026, 1, 15, 12, 0},  {2026, 7, 1, 0, 0},    {2026, 3, 29, 1, 58},  // just before the change
      {2026, 3, 29, 3, 0},   {2026, 10, 25, 3, 30}, {1980, 1, 1, 0, 0},   {2107, 12, 31, 23, 58},
      {2024, 2, 29, 23, 59}, {2026, 3, 29, 2, 30},  // in the gap
      {2026, 10, 25, 2, 30},                        // twice that day
  };
  for (const Case& c : cases) {
    uint16_t date = static_cast<uint16_t>(((c.y - 1980) << 9) | (c.mo << 5) | c.d);
    uint16_t time = static_cast<uint16_t>((c.h << 11) | (c.mi << 5));
    struct tm tm = {};
    tm.tm_year = c.y - 1900;
    tm.tm_mon = c.mo - 1;
    tm.tm_mday = c.d;
    tm.tm_hour = c.h;
    tm.tm_min = c.mi;
    tm.tm_isdst = -1;
    EXPECT_EQ(Dos_UnpackTime(date, time), mktime(&tm)) << c.y << "-" << c.mo << "-" << c.d;
  }
  if (before)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

}  // namespace
