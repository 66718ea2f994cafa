#include <cctype>
#include <cstring>

#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_path.h"

int Dos_ErrorOfErrno(int err) {
  return dos_host::FromErrno(err);
}

const char* Dos_Cause(int dos_error, const char* path) {
  if (path && std::strlen(path) >= static_cast<size_t>(kPathSize))
    return "the path is longer than 260 characters";
  switch (dos_error) {
    case kDosInvalidFunction:
      return "the operation is not supported";
    case kDosFileNotFound:
      return "the file was not found";
    case kDosPathNotFound:
      return "the path was not found";
    case kDosTooManyOpenFiles:
      return "too many files are open";
    case kDosAccessDenied:
      return "access denied";
    case kDosInvalidHandle:
      return "the file is not open";
    case kDosNoMemory:
      return "not enough memory";
    case kDosBadFormat:
      return "it is no program that can be run";
    case kDosInvalidDrive:
      return "there is no such drive";
    case kDosCurrentDirectory:
      return "it is the current directory";
    case kDosNotSameDevice:
      return "it is on another drive";
    case kDosNoMoreFiles:
      return "no more files";
    case kDosWriteProtected:
      return "the disk is write-protected";
    case kDosDataError:
      return "it does not read back as it was written";
    case kDosWriteFault:
      return "a read or write error";
    case kDosDiskFull:
      return "the disk is full";
    case kDosFileExists:
      return "the file already exists";
    case kDosPathTooLong:
      return "the path is longer than 260 characters";
    default:
      return "a read or write error";
  }
}

std::string Dos_Cause_Line(int dos_error, const char* path) {
  std::string line = Dos_Cause(dos_error, path);
  line[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
  return line + ".\n";
}

const char* Dos_Cause_In(int dos_error, const std::string& dir) {
  // "\" and an 8.3 name, with the NUL.
  if (dos_error == kDosPathNotFound && dir.size() + 1 + 12 >= static_cast<size_t>(kPathSize))
    return Dos_Cause(kDosPathTooLong);
  return Dos_Cause(dos_error);
}
