/*
 * Backs a stdio stream with a map of 64 KiB pages through fopencookie callbacks. Writing creates a
 * page only for nonzero data, and reading fills absent pages with zeros. The callbacks share one
 * Sparse, owned by the stream until it is closed.
 */
#include "tests/support/sparse_stream.h"

#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <new>

namespace {

constexpr int64_t kPage = 64 * 1024;
const uint8_t kZeros[kPage] = {};

struct Sparse {
  std::map<int64_t, std::unique_ptr<uint8_t[]>> pages;  // by page index
  int64_t size = 0;
  int64_t pos = 0;
};

ssize_t Sparse_Write(void* cookie, const char* buf, size_t n) {
  auto* s = static_cast<Sparse*>(cookie);
  const auto* in = reinterpret_cast<const uint8_t*>(buf);
  for (size_t done = 0; done < n;) {
    int64_t at = s->pos + static_cast<int64_t>(done);
    int64_t index = at / kPage, inner = at % kPage;
    // Cuts the piece at the page end: 10 bytes at 65530 become 6 in page 0 and 4 in page 1.
    size_t take = std::min(n - done, static_cast<size_t>(kPage - inner));
    auto it = s->pages.find(index);
    if (it == s->pages.end()) {
      // Zeros into a page that is not there read back as zeros anyway.
      if (std::memcmp(in + done, kZeros, take) != 0) {
        std::unique_ptr<uint8_t[]> page(new (std::nothrow) uint8_t[kPage]());
        if (!page) {
          errno = ENOSPC;
          return -1;
        }
        it = s->pages.emplace(index, std::move(page)).first;
      }
    }
    // Zeros are copied into an existing page too, as they must overwrite its old bytes.
    if (it != s->pages.end()) std::memcpy(it->second.get() + inner, in + done, take);
    done += take;
  }
  s->pos += static_cast<int64_t>(n);
  s->size = std::max(s->size, s->pos);
  return static_cast<ssize_t>(n);
}

ssize_t Sparse_Read(void* cookie, char* buf, size_t n) {
  auto* s = static_cast<Sparse*>(cookie);
  auto* out = reinterpret_cast<uint8_t*>(buf);
  // At or past the end nothing is left, and the 0 returned means end of file.
  size_t left = s->pos < s->size ? static_cast<size_t>(s->size - s->pos) : 0;
  n = std::min(n, left);
  for (size_t done = 0; done < n;) {
    int64_t at = s->pos + static_cast<int64_t>(done);
    int64_t index = at / kPage, inner = at % kPage;
    size_t take = std::min(n - done, static_cast<size_t>(kPage - inner));
    auto it = s->pages.find(index);
    if (it == s->pages.end())
      std::memset(out + done, 0, take);
    else
      std::memcpy(out + done, it->second.get() + inner, take);
    done += take;
  }
  s->pos += static_cast<int64_t>(n);
  return static_cast<ssize_t>(n);
}

// Moving past the end is allowed and leaves size alone; a later write extends it, and the gap
// reads as zeros. With size 10, SEEK_END and -4 give position 6.
int Sparse_Seek(void* cookie, off64_t* offset, int whence) {
  auto* s = static_cast<Sparse*>(cookie);
  int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->pos : s->size;
  if (base + *offset < 0) {
    errno = EINVAL;
    return -1;
  }
  s->pos = base + *offset;
  *offset = s->pos;
  return 0;
}

int Sparse_Close(void* cookie) {
  delete static_cast<Sparse*>(cookie);
  return 0;
}

}  // namespace

FILE* Sparse_Stream() {
  auto* s = new (std::nothrow) Sparse;
  if (!s) return nullptr;
  cookie_io_functions_t io = {Sparse_Read, Sparse_Write, Sparse_Seek, Sparse_Close};
  FILE* f = fopencookie(s, "w+b", io);
  // Without a stream Sparse_Close will never run, so the state is freed here.
  if (!f) delete s;
  return f;
}
