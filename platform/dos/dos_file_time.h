#pragma once
#include <cstdint>
#include <cstdio>

// File date and time through an open handle (INT 21h 57h). The stream is
// flushed first, so that closing it afterwards keeps the date set.
int Dos_GetFileTime(FILE* stream, uint16_t* date, uint16_t* time);
int Dos_SetFileTime(FILE* stream, uint16_t date, uint16_t time);
int Dos_GetFileTimeFd(int fd, uint16_t* date, uint16_t* time);
int Dos_SetFileTimeFd(int fd, uint16_t date, uint16_t time);
