#pragma once
#include <cstdint>
#include <ctime>

// DOS packed dates and times: date = (year-1980)<<9 | month<<5 | day,
// time = hour<<11 | minute<<5 | second/2. Host times are taken in local
// time; years are clamped to 1980..2107.
void Dos_PackTime(time_t when, uint16_t* date, uint16_t* time);
// Host time of a packed date and time (local time); -1 for an impossible date.
time_t Dos_UnpackTime(uint16_t date, uint16_t time);
// Packs broken-down fields (year as e.g. 1994), with the same clamping.
void Dos_PackFields(int year, int month, int day, int hour, int minute, int second, uint16_t* date,
                    uint16_t* time);
