#include "container/open_container.h"

#include <cstring>

#include "container/container_buffers.h"
#include "container/container_header.h"
#include "platform/dos/dos_stream.h"
#include "platform/secret/secret_buffer.h"

FILE* CFS_Open_Container(Password_Source& password, Message_Sink& report) {
  const char* path = Container_Path ? Container_Path : "";
  FILE* stream = Dos_FOpen(path, "rb");
  if (!stream) {
    Sink_Printf(&report, "Error Opening: %s\n", path);
    return nullptr;
  }
  CFS_Header_Info info;
  switch (CFS_Load_Header(stream, &info)) {
    case CFS_HEADER_OK:
      break;
    case CFS_HEADER_NO_BUFFER:
      fclose(stream);
      Sink_Printf(&report, "Memory Error\n");
      return nullptr;
    case CFS_HEADER_UNKNOWN_PROFILE:
      fclose(stream);
      Sink_Printf(&report, "Error Opening: %s\n", path);
      Sink_Printf(&report, "Unknown key profile %u: made by a newer program?\n", info.profile);
      return nullptr;
    case CFS_HEADER_UNKNOWN_FORMAT:
      fclose(stream);
      Sink_Printf(&report, "Error Opening: %s\n", path);
      Sink_Printf(&report, "Not a Cofferlok file of a known format.\n");
      return nullptr;
    case CFS_HEADER_SHORT:
      fclose(stream);
      Sink_Printf(&report, "Error Opening: %s\n", path);
      Sink_Printf(&report, "Not a Cofferlok file: too short.\n");
      return nullptr;
  }
  if (!CFS_Pass_Buffer) {
    fclose(stream);
    Sink_Printf(&report, "Memory Error\n");
    return nullptr;
  }
  for (;;) {
    std::memset(CFS_Pass_Buffer, 0, kPassSize);
    bool entered = password.Get_Password(CFS_Pass_Buffer, kReadPrompt);
    CFS_Pass_Result result = entered ? CFS_Try_Password(CFS_Pass_Buffer) : CFS_PASS_WRONG;
    // The typed password is not needed once it has been checked.
    Secret_Wipe(CFS_Pass_Buffer, kPassSize);
    if (!entered || result == CFS_PASS_ERROR) {
      password.Password_Done();
      fclose(stream);
      CFS_Forget_Container();
      if (entered) Sink_Printf(&report, "Memory Error\n");
      return nullptr;
    }
    if (result == CFS_PASS_OK) {
      password.Password_Done();
      return stream;
    }
    password.Password_Wrong();
  }
}
