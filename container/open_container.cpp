#include "container/open_container.h"

#include <cstring>

#include "container/container_buffers.h"
#include "container/container_header.h"
#include "container/container_hooks.h"
#include "platform/secret/secret_buffer.h"

FILE* CFS_Open_Container() {
  const char* path = Container_Path ? Container_Path : "";
  FILE* stream = CFS_Hooks.open_read ? CFS_Hooks.open_read(path) : nullptr;
  if (!stream) {
    CFS_Console("Error Opening: %s\n", path);
    return nullptr;
  }
  CFS_Header_Info info;
  switch (CFS_Load_Header(stream, &info)) {
    case CFS_HEADER_OK:
      break;
    case CFS_HEADER_NO_BUFFER:
      fclose(stream);
      CFS_Console("Memory Error\n");
      return nullptr;
    case CFS_HEADER_UNKNOWN_PROFILE:
      fclose(stream);
      CFS_Console("Error Opening: %s\n", path);
      CFS_Console("Unknown key profile %u: made by a newer program?\n", info.profile);
      return nullptr;
    case CFS_HEADER_UNKNOWN_FORMAT:
      fclose(stream);
      CFS_Console("Error Opening: %s\n", path);
      CFS_Console("Not a Cofferlok file of a known format.\n");
      return nullptr;
    case CFS_HEADER_SHORT:
      fclose(stream);
      CFS_Console("Error Opening: %s\n", path);
      CFS_Console("Not a Cofferlok file: too short.\n");
      return nullptr;
  }
  if (!CFS_Pass_Buffer) {
    fclose(stream);
    CFS_Console("Memory Error\n");
    return nullptr;
  }
  bool showing = false;
  for (;;) {
    std::memset(CFS_Pass_Buffer, 0, kPassSize);
    bool entered = CFS_Hooks.get_pass && CFS_Hooks.get_pass(CFS_Pass_Buffer, kReadPrompt, -1, -1);
    CFS_Pass_Result result = entered ? CFS_Try_Password(CFS_Pass_Buffer) : CFS_PASS_WRONG;
    // The typed password is not needed once it has been checked.
    Secret_Wipe(CFS_Pass_Buffer, kPassSize);
    if (!entered || result == CFS_PASS_ERROR) {
      if (showing && CFS_Hooks.hide_wrong_pass) CFS_Hooks.hide_wrong_pass();
      fclose(stream);
      CFS_Forget_Container();
      if (entered) CFS_Console("Memory Error\n");
      return nullptr;
    }
    if (result == CFS_PASS_OK) {
      if (showing && CFS_Hooks.hide_wrong_pass) CFS_Hooks.hide_wrong_pass();
      return stream;
    }
    if (!showing) {
      if (CFS_Hooks.show_wrong_pass) CFS_Hooks.show_wrong_pass();
      showing = true;
    }
    if (CFS_Hooks.beep) CFS_Hooks.beep();
  }
}
