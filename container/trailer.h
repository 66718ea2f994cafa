#pragma once
// The secure format's name table: the host names of the stored entries in
// the order of their entries. Plain form: LE32 count, then per name LE16
// length and the bytes. Enciphered as one record at its container offset.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kHostNameMax = 255;

// 1 to 255 bytes, no NUL and no '/', not "." or "..".
bool CFS_Host_Name_Valid(const char* name);
void CFS_Pack_Names(const std::vector<std::string>& names, std::vector<uint8_t>* out);
// False unless the table is exactly n bytes of valid names.
bool CFS_Unpack_Names(const uint8_t* table, size_t n, std::vector<std::string>* names);
