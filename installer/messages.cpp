/*
 * Turns a failed unpacking into the text for the message line. The code picks the text and only -1
 * also looks at the reason; a code without a case of its own, such as an archiver exit code of 2,
 * gets the general copying error.
 */
#include "installer/messages.h"

std::string Inst_UnpackMessage(const Inst_UnpackResult& result) {
  switch (result.code) {
    case -4:
      return "Make sure that this path exists and repeat installation";
    case -3:
      return "Check for an existing file with the same name and reinstall";
    case -2:
      return "Insufficient space on target drive\xC4\xC4Please make more room";
    case -1:
      switch (result.reason) {
        case Inst_LoadFail::kNotFound:
          return "Check that the source files are on the source drive and repeat";
        case Inst_LoadFail::kNotExecutable:
          return "The distribution file appears to be corrupted, please check";
        case Inst_LoadFail::kNoMemory:
          return "Please make more memory available and repeat installation";
        default:
          return "Unknown problem loading source files, please check your setup";
      }
    default:
      return "Error in copying files.  Please check target drive and repeat";
  }
}
