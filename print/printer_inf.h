#pragma once
#include <cstddef>
#include <cstdint>

// PRINTER.INF: the printer chosen in the menus, kept across runs. Two fixed
// text fields, each NUL-terminated, with whatever the buffer held behind the
// NUL: the folder of the .pd files (ending with a backslash) and the base
// name of the chosen definition.

constexpr size_t PRN_INF_DIR_SIZE = 260;
constexpr size_t PRN_INF_NAME_SIZE = 256;
constexpr size_t PRN_INF_SIZE = PRN_INF_DIR_SIZE + PRN_INF_NAME_SIZE;
constexpr size_t PRN_PATH_SIZE = 260;
constexpr size_t PRN_BASE_MAX = 8;

// The image of the two buffers (PRN_INF_DIR_SIZE and PRN_INF_NAME_SIZE bytes).
void PRN_Inf_Image(const char* pd_dir, const char* pd_name, uint8_t* image);

// Takes the two fields out of a file's bytes. Only an image that can name a
// definition is taken: exactly PRN_INF_SIZE bytes, a folder that ends with a
// backslash, a base name of 1 to 8 characters without path or wildcard
// characters, both NUL-terminated within their fields, and room for
// folder + name + ".pd" in a path. The buffers receive the whole fields, bytes
// behind the NULs included; they are untouched when the image is refused.
bool PRN_Inf_Parse(const uint8_t* data, size_t size, char* pd_dir, char* pd_name);
