#include "pdefine/file_access.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/dos/dos_attrib.h"
#include "platform/dos/dos_file_id.h"
#include "platform/dos/dos_host_leaf.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/dos_stream.h"
#include "platform/dos/dos_temp_file.h"

namespace {

// A definition being written: the bytes go to a temporary beside the file,
// which takes the file's place at the close, read back first, and only
// when every write went through.
struct Pending_File {
  Dos_TempFile temp;
  Dos_FileId replace;
  bool replacing = false;
  bool failed = false;
  std::string bytes;  // what the read-back must find
};

ssize_t Put(void* cookie, const char* data, size_t n) {
  auto* file = static_cast<Pending_File*>(cookie);
  if (file->failed || file->temp.Write(data, n) != 0) {
    file->failed = true;
    errno = EIO;
    return -1;
  }
  file->bytes.append(data, n);
  return static_cast<ssize_t>(n);
}

int Close(void* cookie) {
  std::unique_ptr<Pending_File> file(static_cast<Pending_File*>(cookie));
  if (file->failed) return -1;  // the temporary goes with it
  const std::string& bytes = file->bytes;
  auto same = [&bytes](FILE* on_disk) {
    std::string back(bytes.size() + 1, '\0');
    return std::fread(back.data(), 1, back.size(), on_disk) == bytes.size() &&
           back.compare(0, bytes.size(), bytes) == 0;
  };
  if (file->temp.Commit(file->replacing ? &file->replace : nullptr, same) != 0) {
    errno = EIO;
    return -1;
  }
  return 0;
}

// The directory part of a typed name ("D:", "\PD\", "" for the current
// directory) and its last name.
void Split(const std::string& typed, std::string* dir, std::string* leaf) {
  size_t cut = typed.find_last_of("\\/");
  if (cut == std::string::npos) cut = typed.size() >= 2 && typed[1] == ':' ? 1 : std::string::npos;
  *dir = cut == std::string::npos ? "" : typed.substr(0, cut + 1);
  *leaf = cut == std::string::npos ? typed : typed.substr(cut + 1);
}

// Opens the definition for writing under the name as typed ("EPS.pd" makes
// EPS.pd, not eps.pd). The file it replaces is the one of that name or of
// a name DOS cannot tell from it; a name typed as another file's alias
// updates that file under its own host name.
FILE* Open_For_Writing(const std::string& typed) {
  std::string dir, leaf;
  Split(typed, &dir, &leaf);
  std::string dos_name;
  if (!Dos_NaturalName(leaf, &dos_name)) return nullptr;  // a DOS name is typed, in any case
  std::string dos_dir = dir.empty() ? "." : dir;
  auto file = std::make_unique<Pending_File>();
  Dos_LeafEntry in_the_way;
  if (Dos_FindHostLeaf(dos_dir.c_str(), leaf.c_str(), &in_the_way) != 0) return nullptr;
  uint8_t attrib = 0;
  if (in_the_way.kind == Dos_LeafKind::kNone) {
    Dos_FileId named;
    if (Dos_GetFileId(typed.c_str(), &named) == 0) {
      if (Dos_GetAttr(typed.c_str(), &attrib) != 0) return nullptr;
      leaf = named.host_name;
      file->replace = named;
      file->replacing = true;
    }
  } else if (in_the_way.kind == Dos_LeafKind::kFile) {
    attrib = in_the_way.attrib;
    file->replace = in_the_way.id;
    file->replacing = true;
  } else {
    return nullptr;  // a directory, a link: never written over
  }
  // DOS opens no read-only file for writing, and a directory is no file.
  if (attrib & (kDosAttrReadOnly | kDosAttrDirectory)) return nullptr;
  if (file->temp.Create(dos_dir.c_str(), leaf.c_str()) != 0) return nullptr;
  cookie_io_functions_t io = {nullptr, Put, nullptr, Close};
  FILE* stream = fopencookie(file.get(), "wb", io);
  if (stream) (void)file.release();  // the stream owns it now
  return stream;
}

}  // namespace

bool Pd_FilesInit(const std::string& prog_dir, std::string* message) {
  return Dos_Init(prog_dir, message) == 0;
}

FILE* Pd_OpenFile(const std::string& name, const char* mode) {
  if (mode[0] == 'w') return Open_For_Writing(name);
  return Dos_FOpen(name.c_str(), mode);
}
