/*
 * Wraps the DOS layer's printer output in the engine's device interface. After
 * PRN_Use_Dos_Printers installs the opener, PRN_Open_Device returns such a wrapper, which owns the
 * output and forwards each call to it.
 */
#include "print/printer_setup_device.h"

#include <memory>

#include "platform/dos/dos_printer.h"
#include "print/printer_device.h"

namespace {

class Dos_Printer_Device final : public PRN_Device_Out {
 public:
  explicit Dos_Printer_Device(std::unique_ptr<Dos_Printer_Out> out) : out_(std::move(out)) {}
  bool Write(const void* data, size_t n) override { return out_->Write(data, n); }
  bool Flush() override { return out_->Flush(); }
  bool Close() override { return out_->Close(); }

 private:
  std::unique_ptr<Dos_Printer_Out> out_;
};

std::unique_ptr<PRN_Device_Out> Open_Dos_Printer(const char* device) {
  std::unique_ptr<Dos_Printer_Out> out = Dos_Open_Printer(device);
  // Null must pass through unwrapped, because the wrapper calls out_ without testing it.
  if (!out) return nullptr;
  return std::make_unique<Dos_Printer_Device>(std::move(out));
}

}  // namespace

void PRN_Use_Dos_Printers() {
  PRN_Set_Device_Opener(Open_Dos_Printer);
}
