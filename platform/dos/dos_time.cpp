#include "platform/dos/dos_time.h"

namespace {

// Days from 1970-01-01 to a civil date (proleptic Gregorian); a day past
// the month's end runs on into the next month, as mktime has it.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// mktime reads the zone again at every call (a stat of /etc/localtime, per
// restored file); localtime_r does not once the zone is read, here once.
void ReadZoneOnce() {
  static const bool read = (tzset(), true);
  (void)read;
}

}  // namespace

void Dos_PackFields(int year, int month, int day, int hour, int minute, int second, uint16_t* date,
                    uint16_t* time) {
  if (year < 1980) {
    year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  } else if (year > 2107) {
    year = 2107, month = 12, day = 31, hour = 23, minute = 59, second = 58;
  }
  if (second > 59) second = 59;  // a leap second packs as :58
  if (date) *date = static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
  // Halving drops an odd second: 13:45:31 packs as 0x6800 | 0x05A0 | 15 = 0x6DAF and unpacks as
  // 13:45:30.
  if (time) *time = static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

void Dos_PackTime(time_t when, uint16_t* date, uint16_t* time) {
  struct tm tm = {};
  if (!localtime_r(&when, &tm)) {
    Dos_PackFields(1980, 1, 1, 0, 0, 0, date, time);
    return;
  }
  Dos_PackFields(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                 date, time);
}

time_t Dos_UnpackTime(uint16_t date, uint16_t time) {
  struct tm tm = {};
  tm.tm_year = (date >> 9) + 80;
  tm.tm_mon = ((date >> 5) & 0x0F) - 1;
  tm.tm_mday = date & 0x1F;
  tm.tm_hour = time >> 11;
  tm.tm_min = (time >> 5) & 0x3F;
  tm.tm_sec = (time & 0x1F) * 2;
  if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_hour > 23 || tm.tm_min > 59 ||
      tm.tm_sec > 59)
    return -1;
  ReadZoneOnce();
  const time_t wall =
      static_cast<time_t>(DaysFromCivil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) * 86400 +
                          time_t{tm.tm_hour} * 3600 + time_t{tm.tm_min} * 60 + tm.tm_sec);
  // The instant whose local time is `wall`: found from the zone's offset
  // in a step or two; a time in a gap of the zone is left to mktime.
  time_t t = wall;
  for (int step = 0; step < 3; ++step) {
    struct tm local = {};
    if (!localtime_r(&t, &local)) break;
    time_t next = wall - static_cast<time_t>(local.tm_gmtoff);
    if (next == t) return t;
    t = next;
  }
  tm.tm_isdst = -1;
  return mktime(&tm);
}
