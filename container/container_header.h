#pragma once
// The first 33 bytes of a container and the password check. Byte 32 tells
// the formats apart: 0 is the legacy scramble, B0h + profile (Poly1305) or
// A0h + profile (keyed BLAKE2b) the secure format (salt in bytes 0-15,
// password verifier in bytes 16-31).
#include <cstdint>
#include <cstdio>

#include "container/cipher.h"

enum CFS_Header_Status {
  CFS_HEADER_OK = 0,
  CFS_HEADER_SHORT,            // fewer than 34 bytes: no container
  CFS_HEADER_UNKNOWN_PROFILE,  // secure format, key profile this build does not know
  CFS_HEADER_UNKNOWN_FORMAT,   // byte 32 neither 0 nor A0h-AFh nor B0h-BFh
  CFS_HEADER_NO_BUFFER,        // Pass_Block_Buffer not allocated
};

struct CFS_Header_Info {
  CFS_Format format = CFS_FORMAT_LEGACY;
  uint8_t profile = 0;              // secure format only
  CFS_Mac_Kind mac = CFS_MAC_NONE;  // secure format only
  uint8_t mark = 0;                 // byte 32 as stored
};

// Reads bytes 0-32 into Pass_Block_Buffer (the stream is then at the kind
// byte) and forgets the keys of the previous container.
CFS_Header_Status CFS_Load_Header(FILE* stream, CFS_Header_Info* info = nullptr);

enum CFS_Pass_Result { CFS_PASS_OK, CFS_PASS_WRONG, CFS_PASS_ERROR };

// Checks a typed password against the loaded header in constant time; for
// the secure format each call costs one key derivation. CFS_PASS_OK makes
// the container's cipher the active one. CFS_PASS_ERROR: out of memory.
CFS_Pass_Result CFS_Try_Password(const char* password);

// Non-interactive opening: load the header and check one password.
bool CFS_Unlock(FILE* stream, const char* password);
