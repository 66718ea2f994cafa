#include "frame/menu_buffers.h"

#include <sodium.h>

#include <cstdlib>

#include "frame/settings.h"

namespace {

char* Secret(size_t size) {
  if (sodium_init() < 0) return nullptr;
  auto* p = static_cast<char*>(sodium_malloc(size));
  if (p) sodium_memzero(p, size);
  return p;
}

}  // namespace

bool Menu_Buffers_Alloc() {
  Container_Path = static_cast<char*>(calloc(kPathSize, 1));
  CFS_Pass_Buffer = Secret(kPassSize);
  Pass_Block_Buffer = Secret(kPassSize);
  if (Container_Path && CFS_Pass_Buffer && Pass_Block_Buffer) return true;
  Menu_Buffers_Release();
  return false;
}

void Menu_Buffers_Release() {
  free(Container_Path);
  sodium_free(CFS_Pass_Buffer);  // wipes before it frees
  sodium_free(Pass_Block_Buffer);
  Container_Path = CFS_Pass_Buffer = Pass_Block_Buffer = nullptr;
}
