#pragma once
#include <string>

// DOS error numbers (INT 21h, AX after a failed call). The layer reports
// these, never errno values or exceptions.
constexpr int kDosOk = 0;
constexpr int kDosInvalidFunction = 1;
constexpr int kDosFileNotFound = 2;
constexpr int kDosPathNotFound = 3;
constexpr int kDosTooManyOpenFiles = 4;
constexpr int kDosAccessDenied = 5;
constexpr int kDosInvalidHandle = 6;
constexpr int kDosNoMemory = 8;
constexpr int kDosBadFormat = 11;  // load and execute: no program it can run
constexpr int kDosInvalidDrive = 15;
constexpr int kDosCurrentDirectory = 16;
constexpr int kDosNotSameDevice = 17;
constexpr int kDosNoMoreFiles = 18;
constexpr int kDosWriteProtected = 19;  // a read-only file system
constexpr int kDosDataError = 23;       // what was written does not read back right
constexpr int kDosWriteFault = 29;      // an I/O error
constexpr int kDosGeneralFailure = 31;
constexpr int kDosDiskFull = 39;  // DOS 4: insufficient disk space
constexpr int kDosFileExists = 80;
constexpr int kDosPathTooLong = 206;  // a host name or path over the host's limit

// The error number of the last failed call of the layer.
int Dos_LastError();

// The error number of a host errno, for files outside the layer (the
// command line's standard output).
int Dos_ErrorOfErrno(int err);

// What a message says of a failure: "the disk is full", "access denied".
// A path that cannot be a DOS path (260 bytes with its NUL) is named as
// too long whatever the number; path may be null.
const char* Dos_Cause(int dos_error, const char* path = nullptr);
// The same as a line of its own: "The disk is full.\n".
std::string Dos_Cause_Line(int dos_error, const char* path = nullptr);
// For a name that could not be made in the DOS directory `dir`: a
// directory whose path leaves no room for a DOS name below it is too long.
const char* Dos_Cause_In(int dos_error, const std::string& dir);
