#include "print/printer_device.h"

#include <cstdio>

#include "platform/dos/dos_file_id.h"
#include "platform/dos/dos_stream_io.h"
#include "platform/dos/dos_temp_file.h"

namespace {

// A printer that is a DOS file: the print goes to a temporary beside it and
// takes the file's place at the end of the job, so a failed job leaves the
// file as it was.
class Dos_File_Out final : public PRN_Device_Out {
 public:
  bool Open(const char* device) {
    replaces_ = Dos_GetFileId(device, &id_) == 0;
    return file_.Create(device) == 0 && file_.Stream();
  }
  bool Write(const void* data, size_t n) override {
    return file_.active() && Dos_FWrite(data, n, file_.Stream()) == n;
  }
  bool Flush() override { return file_.active() && Dos_FFlush(file_.Stream()) == 0; }
  bool Close() override { return file_.active() && file_.Commit(replaces_ ? &id_ : nullptr) == 0; }

 private:
  Dos_TempFile file_;  // removed unless committed
  Dos_FileId id_;
  bool replaces_ = false;
};

std::unique_ptr<PRN_Device_Out> Open_Dos_File(const char* device) {
  auto out = std::make_unique<Dos_File_Out>();
  if (!out->Open(device)) return nullptr;
  return out;
}

PRN_Device_Opener opener_in_use = Open_Dos_File;

}  // namespace

PRN_Device_Opener PRN_Set_Device_Opener(PRN_Device_Opener opener) {
  PRN_Device_Opener before = opener_in_use;
  opener_in_use = opener ? opener : Open_Dos_File;
  return before;
}

std::unique_ptr<PRN_Device_Out> PRN_Open_Device(const char* device) {
  return opener_in_use(device);
}
