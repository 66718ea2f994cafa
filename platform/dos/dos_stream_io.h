#pragma once
#include <cstddef>
#include <cstdio>

// Reading and writing streams of the layer through calls a test can make
// fail (dos_faults.h). Operations that write what a user owns use these, so
// every failure point of theirs can be walked. A stream that had a failed
// read or write fails its flush and close too.

// As fread and fwrite of bytes: the count done; short on error or end.
size_t Dos_FRead(void* buf, size_t n, FILE* stream);
size_t Dos_FWrite(const void* buf, size_t n, FILE* stream);
// ferror, or an injected fault on the stream.
bool Dos_FError(FILE* stream);
// 0 or a DOS error number (29 write fault for a full disk or an I/O error).
int Dos_FFlush(FILE* stream);
// Flush, then fsync: the bytes are on the device when it returns 0.
int Dos_FSync(FILE* stream);
// Closes the stream in every case; 0, or the DOS error of a failed write
// or of the close itself.
int Dos_FClose(FILE* stream);
