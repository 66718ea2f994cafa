/*
 * Allocates and releases the three shared buffers as one set, so after a failure none of them
 * stays behind.
 */
#include "frame/menu_buffers.h"

#include <cstdlib>

#include "container/container_buffers.h"
#include "platform/dos/dos_path.h"
#include "platform/secret/secret_buffer.h"

bool Menu_Buffers_Alloc() {
  Container_Path = static_cast<char*>(calloc(kPathSize, 1));
  CFS_Pass_Buffer = static_cast<char*>(Secret_Alloc(kPassSize));
  Pass_Block_Buffer = static_cast<char*>(Secret_Alloc(kPassSize));
  if (Container_Path && CFS_Pass_Buffer && Pass_Block_Buffer) return true;
  Menu_Buffers_Release();
  return false;
}

void Menu_Buffers_Release() {
  free(Container_Path);
  Secret_Free(CFS_Pass_Buffer);
  Secret_Free(Pass_Block_Buffer);
  // Cleared pointers keep the freed memory from being used again; Container_Path_Of, for one,
  // refuses to write while Container_Path is null.
  Container_Path = CFS_Pass_Buffer = Pass_Block_Buffer = nullptr;
}
