/*
 * Makes and enters the target directory, checks the free space and runs LHARC.EXE from the source
 * drive to unpack an archive there. Results below 0 are set by this code, while 0 and above are
 * the extractor's exit code. Both the space check and the extraction work on the current drive, so
 * the target has to be selected first. For a set of two disks the caller calls again while
 * Disk2_Pending is set.
 */
#include "install/unpack.h"

#include <cctype>
#include <cstdint>
#include <cstdio>

#include "platform/dos/dos_attrib.h"
#include "platform/dos/dos_dirs.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_durable.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_exec.h"
#include "platform/dos/dos_file_id.h"
#include "platform/dos/dos_lzh.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/dos_stream.h"

// Picks the archive of the next call: set when KORVA.LZH is not on the source, cleared as the
// second disk's turn begins.
bool Disk2_Pending = false;

namespace {

void Tell(Inst_LoadError* why, Inst_LoadError what) {
  if (why) *why = what;
}

// A directory of that name, or attributes that cannot be read, count as no file.
bool FileExists(const std::string& path) {
  uint8_t attrib = 0;
  return Dos_GetAttr(path.c_str(), &attrib) == 0 && !(attrib & kDosAttrDirectory);
}

Inst_LoadError LoadError(int dos_error) {
  switch (dos_error) {
    case kDosFileNotFound:
    case kDosPathNotFound:
    case kDosInvalidDrive:
      return Inst_LoadError::kNotFound;
    case kDosBadFormat:
      return Inst_LoadError::kNotExecutable;
    case kDosNoMemory:
      return Inst_LoadError::kNoMemory;
    default:
      return Inst_LoadError::kOther;
  }
}

// A path DOS can hold: every part a valid name, no wildcard, no device at
// the end. The form's picture gives the drive and the root.
bool ValidDosPath(const std::string& path) {
  std::string full;
  int err = Dos_FullPath(path.c_str(), &full);
  if (err == kDosFileNotFound || err == kDosPathNotFound) return false;
  if (err) return true;  // a drive that is not there: found out below
  if (Dos_HasWildcard(path.c_str())) return false;
  // "C:\" has nothing after its last backslash and passes as a root; "C:\NUL" ends in a device
  // name and is refused.
  std::string last = full.substr(full.rfind('\\') + 1);
  return last.empty() || !Dos_IsDeviceName(last.c_str());
}

int Unpack(const std::string& root, Inst_LoadError* why) {
  std::string archive;
  if (Disk2_Pending) {
    archive = root + "KORVA2.LZH";
    Disk2_Pending = false;
  } else {
    archive = root + "KORVA.LZH";
    if (!FileExists(archive)) {
      archive = root + "KORVA1.LZH";
      Disk2_Pending = true;
    }
  }
  if (int result = Inst_Check_Space(archive.c_str(), why)) return result;

  int code = 0;
  std::string lharc = root + "LHARC.EXE";
  // err tells that the extractor did not start, which becomes -1 with a reason; code is its own
  // exit status once it ran.
  if (int err = Dos_Exec(lharc.c_str(), {"x", "/m+", archive}, &code)) {
    Tell(why, LoadError(err));
    return -1;
  }
  return code;
}

}  // namespace

int Inst_Check_Space(const char* archive, Inst_LoadError* why) {
  // Set first, so that the caller's variable holds no reason from an earlier call.
  Tell(why, Inst_LoadError::kNone);
  FILE* f = Dos_FOpen(archive, "rb");
  if (!f) {
    Tell(why, Inst_LoadError::kNotFound);
    return -1;
  }
  // What a damaged archive holds is the extractor's to refuse; the room
  // counted is that of the members read.
  uint64_t total = 0;
  Dos_WalkLzh(f, [&](const Dos_LzhMember& m) {
    total += m.size;
    return true;
  });
  std::fclose(f);
  Dos_DiskFree info{};
  // Stays 0 when the drive cannot be asked, so an archive with any content then gives -2. The
  // 64-bit first factor keeps large drives from overflowing: 200000 clusters of 64 sectors of 512
  // bytes are 6553600000 bytes.
  uint64_t free_bytes = 0;
  if (Dos_GetDiskFree(0, &info) == 0)
    free_bytes = uint64_t{info.avail_clusters} * info.sectors_per_cluster * info.bytes_per_sector;
  return total > free_bytes ? -2 : 0;
}

int Inst_Unpack(const char* source_drive, const char* target_path, Inst_LoadError* why) {
  Tell(why, Inst_LoadError::kNone);
  std::string target = target_path;
  if (!ValidDosPath(target)) return -5;
  if (!target.empty()) Dos_SelectDisk(std::toupper(static_cast<unsigned char>(target[0])) - 'A');
  std::string before;
  // Read after the drive change, so this is the directory to go back to on the target's own drive.
  Dos_GetCwd(-1, &before);
  // An existing directory is used as it is.
  Dos_FileId made;
  // `made` identifies the new directory, so the clean-up removes that one and not another of the
  // same name. Errors other than a missing path go on to Dos_ChDir, which decides whether the
  // target can be used.
  int mkdir = Dos_MkDirDurable(target.c_str(), &made);
  if (mkdir == kDosPathNotFound) return -4;
  // Made absolute before the change of directory, after which a relative target would name another
  // place.
  std::string full = target;
  Dos_FullPath(target.c_str(), &full);
  // The clean-up below leaves the new directory before removing it, as a current directory cannot
  // go. If it stays because files are in it, it is entered again, except after -3, when it could
  // not be entered at all.
  int result = Dos_ChDir(target.c_str()) != 0
                   ? -3
                   : Unpack(std::string(source_drive).substr(0, 2) + "\\", why);
  // A directory made for an installation that failed goes again while
  // nothing was unpacked into it (it is removed only when empty).
  if (mkdir == 0 && (result < 0 || result >= 2) && Dos_ChDir(before.c_str()) == 0 &&
      Dos_RmDirIfSame(full.c_str(), made) != 0 && result != -3)
    Dos_ChDir(target.c_str());
  return result;
}

// `why` counts for -1 alone; 2 and above share the last text.
const char* Inst_Unpack_Message(int result, Inst_LoadError why) {
  switch (result) {
    case 0:
      return "";
    case -5:
      return "The target path is not a valid DOS path; please correct it";
    case -4:
      return "Make sure that this path exists and repeat installation";
    case -3:
      return "Check for an existing file with the same name and reinstall";
    case -2:
      // The second \xC4 ends at the P, which is no hex digit; a letter from A to F there would be
      // read as part of the escape.
      return "Insufficient space on target drive\xC4\xC4Please make more room";
    case -1:
      switch (why) {
        case Inst_LoadError::kNotFound:
          return "Check that the source files are on the source drive and repeat";
        case Inst_LoadError::kNotExecutable:
          return "The distribution file appears to be corrupted, please check";
        case Inst_LoadError::kNoMemory:
          return "Please make more memory available and repeat installation";
        default:
          return "Unknown problem loading source files, please check your setup";
      }
    case 1:
      return "Files may be defective. Install again if problems arise";
    default:
      return "Error in copying files.  Please check target drive and repeat";
  }
}
