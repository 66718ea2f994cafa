#include "platform/dos/dos_printer.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/dos/dos_attrib.h"
#include "platform/dos/dos_file_id.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/dos_stream_io.h"
#include "platform/dos/dos_temp_file.h"
#include "platform/lpt/lpt_port.h"
#include "platform/lpt/lpt_target.h"

namespace {

class PortOut : public Dos_Printer_Out {
 public:
  explicit PortOut(std::unique_ptr<Lpt_Out> out) : out_(std::move(out)) {}
  bool Write(const void* data, size_t n) override { return out_->Write(data, n); }
  bool Flush() override { return out_->Flush(); }
  bool Close() override { return out_->Close(); }

 private:
  std::unique_ptr<Lpt_Out> out_;
};

class NulOut : public Dos_Printer_Out {
 public:
  bool Write(const void*, size_t) override { return open_; }
  bool Flush() override { return open_; }
  bool Close() override { return std::exchange(open_, false); }

 private:
  bool open_ = true;
};

// FNV-1a, to read the file back against what was written.
uint64_t Mix(uint64_t h, const void* data, size_t n) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ULL;
  return h;
}
constexpr uint64_t kMixStart = 0xcbf29ce484222325ULL;

// Output to a file goes to a temporary beside it and replaces the file
// only once it is complete, so an earlier print there is never half lost.
class FileOut : public Dos_Printer_Out {
 public:
  bool Open(const char* path) {
    if (Dos_GetFileId(path, &id_) == 0) {
      uint8_t attrib = 0;
      if (Dos_GetAttr(path, &attrib) != 0 || (attrib & kDosAttrReadOnly)) return false;
      replace_ = true;
    }
    return tmp_.Create(path) == 0 && tmp_.Stream();
  }
  ~FileOut() override { Close(); }
  bool Write(const void* data, size_t n) override {
    if (!tmp_.active() || Dos_FWrite(data, n, tmp_.Stream()) != n) return false;
    hash_ = Mix(hash_, data, n);
    size_ += n;
    return true;
  }
  bool Flush() override { return tmp_.active() && Dos_FFlush(tmp_.Stream()) == 0; }
  bool Close() override {
    if (!tmp_.active()) return false;
    uint64_t want = hash_, size = size_;
    auto check = [want, size](FILE* f) {
      uint64_t h = kMixStart, got = 0;
      char buf[4096];
      size_t n;
      while ((n = Dos_FRead(buf, sizeof buf, f)) > 0) {
        h = Mix(h, buf, n);
        got += n;
      }
      return !Dos_FError(f) && h == want && got == size;
    };
    return tmp_.Commit(replace_ ? &id_ : nullptr, check) == 0;
  }

 private:
  Dos_TempFile tmp_;
  Dos_FileId id_;
  bool replace_ = false;
  uint64_t hash_ = kMixStart, size_ = 0;
};

// The last name of a DOS path, without a device's trailing colon.
std::string LastName(const std::string& path) {
  size_t cut = path.find_last_of("\\/");
  std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  if (cut == std::string::npos && name.size() >= 2 && name[1] == ':') name.erase(0, 2);
  if (!name.empty() && name.back() == ':') name.pop_back();
  return name;
}

// 1..9 for PRN and LPTn (with any extension, in any directory, as DOS
// takes device names), 0 for anything else.
int PortOf(const std::string& name) {
  std::string base = Dos_UpperName(name.substr(0, name.find('.')));
  if (base == "PRN") return 1;
  if (base.size() == 4 && base.compare(0, 3, "LPT") == 0 && base[3] >= '1' && base[3] <= '9')
    return base[3] - '0';
  return 0;
}

}  // namespace

std::unique_ptr<Dos_Printer_Out> Dos_Open_Printer(const char* device) {
  if (!device || !*device) return nullptr;
  std::string name = LastName(device);
  if (int port = PortOf(name)) {
    std::unique_ptr<Lpt_Out> out = Lpt_Open(Lpt_PortTarget(port));
    if (!out) return nullptr;
    return std::make_unique<PortOut>(std::move(out));
  }
  if (Dos_IsDeviceName(name.c_str())) {
    if (Dos_UpperName(name.substr(0, name.find('.'))) == "NUL") return std::make_unique<NulOut>();
    return nullptr;  // CON, AUX and COMn print nothing here
  }
  auto file = std::make_unique<FileOut>();
  if (!file->Open(device)) return nullptr;
  return file;
}
