#pragma once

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
constexpr int kDosDataError = 23;  // what was written does not read back right
constexpr int kDosWriteFault = 29;
constexpr int kDosGeneralFailure = 31;
constexpr int kDosFileExists = 80;

// The error number of the last failed call of the layer.
int Dos_LastError();
