#include "print/printer_device.h"

#include <cstdio>

#include "platform/dos/dos_stream.h"

namespace {

class Dos_File_Out final : public PRN_Device_Out {
 public:
  explicit Dos_File_Out(FILE* file) : file_(file) {}
  ~Dos_File_Out() override { Close(); }
  Dos_File_Out(const Dos_File_Out&) = delete;
  Dos_File_Out& operator=(const Dos_File_Out&) = delete;
  bool Write(const void* data, size_t n) override {
    return file_ && std::fwrite(data, 1, n, file_) == n;
  }
  bool Flush() override { return file_ && std::fflush(file_) == 0; }
  bool Close() override {
    if (!file_) return false;
    bool ok = std::fclose(file_) == 0;
    file_ = nullptr;
    return ok;
  }

 private:
  FILE* file_;
};

std::unique_ptr<PRN_Device_Out> Open_Dos_File(const char* device) {
  FILE* file = Dos_FOpen(device, "wb");
  if (!file) return nullptr;
  return std::make_unique<Dos_File_Out>(file);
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
