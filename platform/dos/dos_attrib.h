#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// DOS file attributes.
constexpr uint8_t kDosAttrReadOnly = 0x01;
constexpr uint8_t kDosAttrHidden = 0x02;
constexpr uint8_t kDosAttrSystem = 0x04;
constexpr uint8_t kDosAttrVolume = 0x08;
constexpr uint8_t kDosAttrDirectory = 0x10;
constexpr uint8_t kDosAttrArchive = 0x20;

// Hidden, system and archive live in the extended attribute user.DOSATTRIB.
constexpr const char* kDosAttrXattr = "user.DOSATTRIB";
// The bits kept in the extended attribute.
constexpr uint8_t kDosXattrBits = kDosAttrHidden | kDosAttrSystem | kDosAttrArchive;

// Attribute bits of a user.DOSATTRIB value: the text form "0x%x" (with or
// without a NUL) or Samba's binary form. false when the value is neither.
bool Dos_ParseAttrXattr(const unsigned char* value, size_t size, uint32_t* attrib);
// The text form written: "0x%x".
std::string Dos_FormatAttrXattr(uint32_t attrib);

// Attribute of a DOS path (file or directory); 0 or a DOS error number.
int Dos_GetAttr(const char* dos_path, uint8_t* attrib);
// Sets read-only (owner write bit; directories are never made read-only)
// and hidden, system, archive (extended attribute; lost quietly where the
// file system has none). Volume and directory bits are ignored.
int Dos_SetAttr(const char* dos_path, uint8_t attrib);
