/*
 * Turns a tree held in memory into a complete container in a temporary stream, and reads such a
 * stream back into a map of paths to plain bytes. Building runs strictly in order: begin, kind
 * byte, entries with their encoded content, finish. Reading hands a visitor to the walker, which
 * decodes each file as it is met. The fixtures prepare the global buffers and release container
 * state after each test.
 */
#include "container_test_util.h"

#include <cstring>

#include "platform/dos/dos_drives.h"

void Container_Test::SetUp() {
  // One pointer stands for all three buffers: they are allocated together by the first test and
  // reused by later ones.
  if (!Pass_Block_Buffer) {
    Container_Path = static_cast<char*>(Secret_Alloc(kPathSize));
    CFS_Pass_Buffer = static_cast<char*>(Secret_Alloc(kPassSize));
    Pass_Block_Buffer = static_cast<char*>(Secret_Alloc(kPassSize));
  }
  CFS_New_Profile = kProfileFast;
}

void Container_Test::TearDown() {
  CFS_Forget_Container();
  CFS_Abandon_Container();
  CFS_State_Release();
}

void Container_File_Test::SetUp() {
  Container_Test::SetUp();
  std::string message;
  std::string drives = "C=" + dir_.path();
  ASSERT_EQ(Dos_InitFrom(drives.c_str(), "", dir_.path(), &message), 0) << message;
  std::strcpy(Container_Path, "C:\\TEST.CLF");
}

void Container_File_Test::Save(const Bytes& bytes) const {
  FILE* f = fopen(host_path().c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

FILE* Stream_Of(const Bytes& bytes) {
  FILE* f = tmpfile();
  // An empty vector may return a null data(), so the write is skipped. The caller closes the
  // stream.
  if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
  rewind(f);
  return f;
}

// Returns the whole stream whatever its position was, and leaves it open, positioned at the end.
Bytes Bytes_Of(FILE* stream) {
  Bytes out;
  rewind(stream);
  uint8_t buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, stream)) > 0)
    out.insert(out.end(), buffer, buffer + n);
  return out;
}

// Repeatable filler: the same seed gives the same bytes, and a shorter run is a prefix of a longer
// one. Bits 16 to 23 are used because the low bits of such a generator repeat quickly. With seed
// 0, x goes from 1 to 0x41C67EA6, so the first byte is 0xC6.
Bytes Pattern(size_t n, uint8_t seed) {
  Bytes b(n);
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    b[i] = static_cast<uint8_t>(x >> 16);
  }
  return b;
}

void Write_Stored_File(FILE* out, const Stored_File& file, size_t chunk) {
  CFS_File_Entry e;
  std::strncpy(e.name, file.name.c_str(), sizeof e.name - 1);
  e.attrib = 0x20;
  e.time = 0x6000;
  e.date = 0x5A21;
  e.size = static_cast<int32_t>(file.data.size());
  ASSERT_TRUE(CFS_Write_File_Entry(out, &e, file.host.empty() ? nullptr : file.host.c_str()));
  CFS_Content c;
  ASSERT_TRUE(CFS_Content_Begin(out, &c));
  Bytes coded(chunk);
  // chunk must not be 0, or `at` would never advance. 130 bytes in chunks of 64 go out as 64, 64
  // and 2; an empty file gets no chunk at all.
  for (size_t at = 0; at < file.data.size(); at += chunk) {
    size_t n = std::min(chunk, file.data.size() - at);
    ASSERT_TRUE(CFS_Content_Encode(&c, file.data.data() + at, coded.data(), n));
    ASSERT_TRUE(CFS_Write_Chunk(out, coded.data(), static_cast<int32_t>(n)));
  }
}

// Each list is preceded by its 16-bit count, and a directory's entry is followed at once by its
// own content, recursively.
void Write_Dir_Content(FILE* out, const Stored_Dir& dir, size_t chunk) {
  ASSERT_TRUE(CFS_Write_Count(out, static_cast<uint16_t>(dir.files.size())));
  for (const Stored_File& f : dir.files) Write_Stored_File(out, f, chunk);
  ASSERT_TRUE(CFS_Write_Count(out, static_cast<uint16_t>(dir.dirs.size())));
  for (const Stored_Dir& d : dir.dirs) {
    CFS_Dir_Entry e;
    std::strncpy(e.name, d.name.c_str(), sizeof e.name - 1);
    e.attrib = 0x10;
    e.time = 0x6000;
    e.date = 0x5A21;
    ASSERT_TRUE(CFS_Write_Dir_Entry(out, &e, d.host.empty() ? nullptr : d.host.c_str()));
    Write_Dir_Content(out, d, chunk);
  }
}

namespace {

// Returns void because the ASSERT macros need it. A failed one leaves only the current function,
// so callers carry on with a partial stream.
void Build(FILE* out, CFS_Format format, uint8_t kind, const Stored_Dir& top, const char* password,
           const uint8_t* salt, size_t chunk, CFS_Mac_Kind mac) {
  ASSERT_TRUE(CFS_Begin_Container_With(out, password, format, kProfileFast, salt, mac));
  ASSERT_TRUE(CFS_Write_Kind(out, kind));
  if (kind == CFS_KIND_FILE) {
    ASSERT_FALSE(top.files.empty());
    Write_Stored_File(out, top.files[0], chunk);
  } else {
    // Only a tree stores the top directory's own entry; otherwise its content follows the kind
    // byte directly.
    if (kind == CFS_KIND_TREE) {
      CFS_Dir_Entry e;
      std::strncpy(e.name, top.name.c_str(), sizeof e.name - 1);
      e.attrib = 0x10;
      ASSERT_TRUE(CFS_Write_Dir_Entry(out, &e, top.host.empty() ? nullptr : top.host.c_str()));
    }
    Write_Dir_Content(out, top, chunk);
  }
  ASSERT_TRUE(CFS_Finish_Container(out));
}

class Collect final : public CFS_Walk_Visitor {
 public:
  explicit Collect(FILE* stream, Read_Back* out) : stream_(stream), out_(out) {}
  bool File(const CFS_File_Entry& e, int64_t pos, int) override {
    // pos is where the entry starts, so the content begins one fixed-size entry later.
    if (fseeko(stream_, pos + kFileEntrySize, SEEK_SET) != 0) return false;
    CFS_Content c;
    if (!CFS_Content_Begin(stream_, &c)) return false;
    Bytes data;
    uint8_t in[kChunkSize], plain[kChunkSize];
    int32_t left = e.size;
    while (left > 0) {
      int32_t n = 0;
      // A read of no bytes counts as failure; otherwise a truncated stream would loop forever.
      if (!CFS_Read_Chunk(stream_, in, left, &n) || n == 0) return false;
      CFS_Content_Decode(&c, in, plain, static_cast<size_t>(n));
      data.insert(data.end(), plain, plain + n);
      left -= n;
    }
    out_->files[Path(e.name)] = data;
    return true;
  }
  bool Dir(const CFS_Dir_Entry& e, int64_t, int) override {
    // Pushed before Path is called, so the recorded path includes this directory; Dir_End pops it.
    path_.push_back(e.name);
    out_->dirs.push_back(Path(""));
    return true;
  }
  bool Dir_End(int) override {
    path_.pop_back();
    return true;
  }

 private:
  // Inside TOP and SUB~1, leaf B.BIN gives TOP\SUB~1\B.BIN; an empty leaf gives TOP\SUB~1 without
  // the trailing separator.
  std::string Path(const std::string& leaf) {
    std::string p;
    for (const std::string& d : path_) p += d + "\\";
    return leaf.empty() && !p.empty() ? p.substr(0, p.size() - 1) : p + leaf;
  }
  FILE* stream_;
  Read_Back* out_;
  std::vector<std::string> path_;
};

}  // namespace

Bytes Build_Container(CFS_Format format, uint8_t kind, const Stored_Dir& top, const char* password,
                      const uint8_t* salt, size_t chunk, CFS_Mac_Kind mac) {
  FILE* out = tmpfile();
  Build(out, format, kind, top, password, salt, chunk, mac);
  Bytes bytes = Bytes_Of(out);
  fclose(out);
  return bytes;
}

Read_Back Read_Container(FILE* stream) {
  Read_Back r;
  Collect collect(stream, &r);
  CFS_Walker w;
  w.stream = stream;
  w.end = CFS_Stream_Size(stream);
  w.visitor = &collect;
  // The walk starts after the password block. If it fails midway, ok is false but files gathered
  // so far remain.
  if (fseeko(stream, kPassBlockBytes, SEEK_SET) != 0) return r;
  r.ok = CFS_Walk_Container(&w);
  return r;
}

bool Accepts(const Bytes& container, const char* password) {
  FILE* f = Stream_Of(container);
  bool ok = CFS_Unlock(f, password) && CFS_Check_Container(f, nullptr);
  fclose(f);
  return ok;
}

std::string To_Hex(const Bytes& bytes) {
  std::string out;
  char b[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    snprintf(b, sizeof b, "%02x", bytes[i]);
    out += b;
    out += (i % 32 == 31) ? '\n' : ' ';
  }
  // A full row of 32 already ends in a newline; a shorter last row has its trailing space
  // replaced.
  if (!out.empty() && out.back() == ' ') out.back() = '\n';
  return out;
}

Bytes From_Hex(const std::string& text) {
  Bytes out;
  int hi = -1;
  for (char ch : text) {
    int v = (ch >= '0' && ch <= '9') ? ch - '0' : (ch >= 'a' && ch <= 'f') ? ch - 'a' + 10 : -1;
    // Anything but 0-9 and a-f is skipped, uppercase included, and a pending high digit survives
    // the gap: "4 f" yields 0x4F. A lone last digit is dropped.
    if (v < 0) continue;
    if (hi < 0) {
      hi = v;
    } else {
      out.push_back(static_cast<uint8_t>(hi << 4 | v));
      hi = -1;
    }
  }
  return out;
}

// Passing a fixed salt keeps it from varying between builds. The header's extern declaration gives
// these constants external linkage.
const uint8_t kReferenceSalt[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                    0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
const char* const kReferencePassword = "Open Sesame";

Stored_Dir Reference_Tree() {
  Stored_Dir top{"TOP", "Top", {}, {}};
  top.files.push_back({"A.TXT", "a.txt", Bytes{'h', 'e', 'l', 'l', 'o'}});
  Stored_Dir sub{"SUB~1", "Sub Directory", {}, {}};
  sub.files.push_back({"B.BIN", "b.bin", Pattern(130, 7)});
  top.dirs.push_back(sub);
  return top;
}
