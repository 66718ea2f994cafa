/*
 * Carries out an LHARC unpack command on one archive. Dos_Lharc picks the command and the archive
 * out of the arguments, has Dos_LzhReader check the archive, and hands the reader to an Unpacker
 * for the current directory. That takes the members in archive order, makes their directories, and
 * decodes each file into a temporary that is committed only after its bytes on disk match the
 * header. Results travel two ways: a refused archive is the return value, everything else goes
 * into *exit_code.
 */
#include "platform/dos/dos_lharc.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/dos/dos_attrib.h"
#include "platform/dos/dos_dirs.h"
#include "platform/dos/dos_durable.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_file_id.h"
#include "platform/dos/dos_lzh.h"
#include "platform/dos/dos_lzh_reader.h"
#include "platform/dos/dos_stream.h"
#include "platform/dos/dos_temp_file.h"
#include "platform/dos/dos_time.h"

namespace {

// Ordered by severity: Run keeps the highest code it meets and stops at kLharcError, so a
// defective member does not end the run.
constexpr int kLharcOk = 0;
constexpr int kLharcDefective = 1;
constexpr int kLharcError = 2;

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool IsSwitch(const std::string& arg) {
  return !arg.empty() && (arg[0] == '/' || arg[0] == '-');
}

// The parts of a checked member name (Dos_LzhNameSafe: none empty but a
// closing one, which is dropped).
std::vector<std::string> Parts(const std::string& name) {
  std::vector<std::string> parts = Dos_LzhNameParts(name);
  // `A\B\` splits into A, B and an empty part, and becomes A, B. At least one part is left for a
  // checked name, which Run needs for its size() - 1.
  if (parts.back().empty()) parts.pop_back();
  return parts;
}

class Unpacker {
 public:
  Unpacker(Dos_LzhReader* reader, std::string cwd) : reader_(reader), cwd_(std::move(cwd)) {
    // Path appends the first part directly, so the closing separator must be there; a root such as
    // `C:\` has it already.
    if (cwd_.empty() || cwd_.back() != '\\') cwd_ += '\\';
  }

  int Run() {
    int code = kLharcOk;
    const std::vector<Dos_LzhEntry>& entries = reader_->entries();
    for (size_t i = 0; i < entries.size() && code < kLharcError; ++i) {
      std::vector<std::string> parts = Parts(entries[i].header.name);
      // For a directory member every part is a directory, for a file all but the last: `A\B\C.TXT`
      // needs A and A\B.
      size_t dirs = entries[i].dir ? parts.size() : parts.size() - 1;
      int got = MakeDirs(parts, dirs) ? (entries[i].dir ? kLharcOk : File(i, parts)) : kLharcError;
      if (got > code) code = got;
    }
    // Once a file is in place the directories stay, as it may lie in one of them.
    if (code >= kLharcError && placed_ == 0) RemoveMadeDirs();
    return code;
  }

 private:
  std::string Path(const std::vector<std::string>& parts, size_t count) const {
    std::string path = cwd_;
    for (size_t k = 0; k < count; ++k) path += (k ? "\\" : "") + parts[k];
    return path;
  }

  // Each missing directory of parts[0..count), made durably. An entry DOS
  // does not show (a link above all) is never gone through: making a
  // directory over it fails.
  bool MakeDirs(const std::vector<std::string>& parts, size_t count) {
    // Outermost first, since each directory must exist before the next is made in it.
    // RemoveMadeDirs relies on this order too.
    for (size_t k = 1; k <= count; ++k) {
      std::string path = Path(parts, k);
      uint8_t attrib = 0;
      if (Dos_GetAttr(path.c_str(), &attrib) == 0) {
        if (!(attrib & kDosAttrDirectory)) return false;
        continue;
      }
      Dos_FileId id;
      if (Dos_MkDirDurable(path.c_str(), &id) != 0) return false;
      // Only directories made by this run are noted, so the clean-up does not touch those that
      // were there before.
      made_.push_back({path, id});
    }
    return true;
  }

  int File(size_t index, const std::vector<std::string>& parts) {
    const Dos_LzhEntry& entry = reader_->entries()[index];
    std::string path = Path(parts, parts.size());
    // A file of that name is replaced, as LHARC overwrites; only that very
    // file, and never a read-only one or a directory.
    Dos_FileStamp old;
    bool replace = false;
    uint8_t attrib = 0;
    if (Dos_GetAttr(path.c_str(), &attrib) == 0) {
      if (attrib & (kDosAttrDirectory | kDosAttrReadOnly)) return kLharcError;
      // The identity taken here goes to Commit below, which ties the replacement to the file whose
      // attributes were just checked.
      if (Dos_GetFileStamp(path.c_str(), &old) != 0) return kLharcError;
      replace = true;
    }
    Dos_TempFile temp;
    if (temp.Create(path.c_str()) != 0) return kLharcError;
    Dos_LzhData data = reader_->Read(
        index, [&temp](const void* bytes, size_t n) { return temp.Write(bytes, n) == 0; });
    if (data == Dos_LzhData::kDefective) return kLharcDefective;  // the temporary goes
    if (data != Dos_LzhData::kGood) return kLharcError;
    uint16_t date = 0, time = 0;
    Dos_PackTime(entry.mtime, &date, &time);
    // Set before Commit, so the file has its archived time when it appears under its name.
    temp.SetTime(date, time);
    const Dos_LzhMember& m = entry.header;
    auto check = [&m](FILE* on_disk) {
      char buf[64 * 1024];
      uint64_t total = 0;
      uint16_t crc = 0;
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, on_disk)) > 0) {
        crc = Dos_LzhCrc(crc, buf, n);
        total += n;
      }
      // fread gives 0 at the end and on an error alike; ferror tells them apart.
      return !std::ferror(on_disk) && total == m.size && crc == m.crc;
    };
    if (temp.Commit(replace ? &old.id : nullptr, check) != 0) return kLharcError;
    ++placed_;
    return kLharcOk;
  }

  // Innermost first; each only while it is still the one made, and empty.
  void RemoveMadeDirs() {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it)
      Dos_RmDirIfSame(it->path.c_str(), it->id);
  }

  struct Made {
    std::string path;
    Dos_FileId id;
  };
  Dos_LzhReader* reader_;
  std::string cwd_;
  std::vector<Made> made_;
  int placed_ = 0;
};

}  // namespace

int Dos_Lharc(const std::vector<std::string>& args, int* exit_code) {
  std::vector<std::string> rest;
  for (const std::string& a : args)
    if (!IsSwitch(a)) rest.push_back(a);
  // Only unpacking of a whole archive is carried out.
  std::string command = rest.empty() ? "" : Upper(rest[0]);
  // Member names after the archive make more than two arguments and so end in exit code 2, with
  // nothing opened.
  if (rest.size() != 2 || (command != "X" && command != "E")) {
    *exit_code = kLharcError;
    return 0;
  }
  int err = 0;
  FILE* archive = Dos_FOpen(rest[1].c_str(), "rb", &err);
  if (!archive) {
    *exit_code = kLharcError;
    return 0;
  }
  Dos_LzhReader reader;
  int result = reader.Open(archive);
  if (result == 0) {
    std::string cwd;
    if (Dos_GetCwd(-1, &cwd) != 0) {
      *exit_code = kLharcError;
    } else {
      *exit_code = Unpacker(&reader, cwd).Run();
    }
  }
  // Closed only after Run, as the reader reads through this file's descriptor. The reader itself
  // is destroyed later, which needs no open file: libarchive was given no close callback.
  std::fclose(archive);
  return result;
}
