#pragma once
#include <cstddef>
#include <memory>

// Where the engine's bytes go. One small seam, so that the printer devices
// of the DOS layer plug in here and tests plug in a memory sink.
class PRN_Device_Out {
 public:
  virtual ~PRN_Device_Out() = default;
  virtual bool Write(const void* data, size_t n) = 0;
  virtual bool Flush() = 0;
  virtual bool Close() = 0;
};

// Opens a definition's Device ("lpt1", "PRN" or a DOS file name); null on
// failure.
using PRN_Device_Opener = std::unique_ptr<PRN_Device_Out> (*)(const char* device);

// The default writes to the DOS file the device names. Null restores it;
// returns the opener used before.
PRN_Device_Opener PRN_Set_Device_Opener(PRN_Device_Opener opener);
std::unique_ptr<PRN_Device_Out> PRN_Open_Device(const char* device);
