// Containers (.CLF) of both formats from damaged or hostile bytes: the
// header load and password check, the record readers, the walker with the
// contents read as restore and the viewer read them, the pass-over helpers,
// and the whole-container check.
#include <sodium.h>

#include <cstring>
#include <vector>

#include "container/container.h"
#include "container/container_buffers.h"
#include "container/trailer.h"
#include "platform/dos/dos_path.h"
#include "tests/fuzz/fuzz_container_keys.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Keys of kFuzzSalt with the fast profile, derived once.
CFS_Secure_Keys* g_keys = nullptr;

void Setup_Once() {
  static bool done = false;
  if (done) return;
  done = true;
  FUZZ_REQUIRE(sodium_init() >= 0);
  Container_Path = static_cast<char*>(Secret_Alloc(kPathSize));
  CFS_Pass_Buffer = static_cast<char*>(Secret_Alloc(kPassSize));
  Pass_Block_Buffer = static_cast<char*>(Secret_Alloc(kPassSize));
  FUZZ_REQUIRE(Container_Path && CFS_Pass_Buffer && Pass_Block_Buffer);
  g_keys = CFS_Derive_Keys(kFuzzPassword, kFuzzSalt, *CFS_Kdf_Find(kProfileFast));
  FUZZ_REQUIRE(g_keys != nullptr);
}

const uint8_t* Block() {
  return reinterpret_cast<const uint8_t*>(Pass_Block_Buffer);
}

// Makes the cipher a right password would give for the loaded header.
bool Open_Loaded(const CFS_Header_Info& info) {
  if (info.format == CFS_FORMAT_LEGACY) {
    // Anyone can make a legacy container with any password, so its body is
    // read whether or not the seeds' password fits.
    if (CFS_Try_Password(kFuzzPassword) != CFS_PASS_OK)
      CFS_Set_Active_Cipher(CFS_New_Legacy_Cipher());
    return CFS_Active_Cipher() != nullptr;
  }
  if (info.profile != kProfileFast || std::memcmp(Block(), kFuzzSalt, kSaltSize) != 0 ||
      sodium_memcmp(Block() + kSaltSize, g_keys->verifier, kVerifierSize) != 0)
    return false;
  auto* keys = static_cast<CFS_Secure_Keys*>(Secret_Alloc(sizeof(CFS_Secure_Keys)));
  FUZZ_REQUIRE(keys != nullptr);
  std::memcpy(keys, g_keys, sizeof *keys);
  CFS_Set_Active_Cipher(CFS_New_Secure_Cipher(keys, info.mac));
  return CFS_Active_Cipher() != nullptr;
}

// Reads every content the walker meets, as restore does (in chunks, up to
// a few of them) and as the viewer does (from the block of the last byte).
class Content_Reader final : public CFS_Walk_Visitor {
 public:
  Content_Reader(FILE* stream, int64_t end) : stream_(stream), end_(end) {}

  bool File(const CFS_File_Entry& entry, int64_t pos, int depth) override {
    FUZZ_REQUIRE(CFS_Entry_Name_Valid(entry.name) && entry.size >= 0);
    FUZZ_REQUIRE(pos + kFileEntrySize + entry.size <= end_);
    FUZZ_REQUIRE(depth == open_dirs_ && depth <= kMaxDirDepth);
    FUZZ_REQUIRE(ftello(stream_) == pos + kFileEntrySize);
    ++entries_;
    CFS_Content content;
    FUZZ_REQUIRE(CFS_Content_Begin(stream_, &content));
    int32_t left = entry.size < 3 * kChunkSize ? entry.size : 3 * kChunkSize;
    while (left > 0) {
      int32_t got = 0;
      FUZZ_REQUIRE(CFS_Read_Chunk(stream_, buffer_, left, &got));
      // The walker vouched for every byte of the content.
      FUZZ_REQUIRE(got == (left < kChunkSize ? left : kChunkSize));
      FUZZ_REQUIRE(CFS_Content_Decode(&content, buffer_, buffer_, static_cast<size_t>(got)));
      left -= got;
    }
    if (entry.size > 0) {
      uint32_t last = static_cast<uint32_t>(entry.size - 1), start = 0;
      FUZZ_REQUIRE(CFS_Content_Seek(&content, last, &start));
      FUZZ_REQUIRE(start <= last && last - start < kCfsBlock);
      size_t n = static_cast<size_t>(entry.size) - start;
      FUZZ_REQUIRE(fseeko(stream_, content.start + start, SEEK_SET) == 0);
      FUZZ_REQUIRE(fread(buffer_, 1, n, stream_) == n);
      FUZZ_REQUIRE(CFS_Content_Decode(&content, buffer_, buffer_, n));
    }
    return true;
  }

  // The top directory of a tree is depth 0 and comes first; every other
  // one lies one level below the directory whose content is being walked.
  bool Dir(const CFS_Dir_Entry& entry, int64_t pos, int depth) override {
    FUZZ_REQUIRE(CFS_Entry_Name_Valid(entry.name));
    FUZZ_REQUIRE(pos + kDirEntrySize <= end_);
    FUZZ_REQUIRE(depth == 0 ? entries_ == 0 : depth == open_dirs_ + 1);
    FUZZ_REQUIRE(depth <= kMaxDirDepth);
    ++entries_;
    open_dirs_ = depth;
    return true;
  }

  bool Dir_End(int depth) override {
    FUZZ_REQUIRE(depth == open_dirs_);
    --open_dirs_;
    return true;
  }

  uint32_t entries() const { return entries_; }

 private:
  FILE* stream_;
  int64_t end_;
  int open_dirs_ = 0;  // depth of the directory content being walked
  uint32_t entries_ = 0;
  uint8_t buffer_[kChunkSize];
};

struct Walk_Result {
  bool ok = false;
  int64_t end_pos = -1;
  uint32_t entries = 0;
};

Walk_Result Walk(FILE* f, int64_t end) {
  FUZZ_REQUIRE(fseeko(f, kPassBlockBytes, SEEK_SET) == 0);
  Content_Reader reader(f, end);
  CFS_Walker w;
  w.stream = f;
  w.end = end;
  w.visitor = &reader;
  Walk_Result r;
  r.ok = CFS_Walk_Container(&w);
  FUZZ_REQUIRE(r.ok == (w.error == CFS_WALK_OK));
  FUZZ_REQUIRE(CFS_Walk_Error_Text(w.error) != nullptr);
  FUZZ_REQUIRE(w.entries == reader.entries());
  r.entries = w.entries;
  if (r.ok) {
    r.end_pos = ftello(f);
    FUZZ_REQUIRE(r.end_pos > kPassBlockBytes && r.end_pos <= end);
  }
  // Without the counts checked first (the tree and the lists), the walk
  // stays inside the same bounds and gets through exactly when it does.
  FUZZ_REQUIRE(fseeko(f, kPassBlockBytes, SEEK_SET) == 0);
  Content_Reader lenient_reader(f, end);
  CFS_Walker lenient;
  lenient.stream = f;
  lenient.end = end;
  lenient.visitor = &lenient_reader;
  lenient.counts_first = false;
  FUZZ_REQUIRE(CFS_Walk_Container(&lenient) == r.ok);
  if (r.ok) FUZZ_REQUIRE(ftello(f) == r.end_pos && lenient.entries == r.entries);
  return r;
}

// The helpers that pass over what is not wanted, bounded by the file's size;
// where the bounded walk got through they must too, and end at its end.
void Pass_Over(FILE* f, const Walk_Result& walk) {
  FUZZ_REQUIRE(fseeko(f, kPassBlockBytes, SEEK_SET) == 0);
  uint8_t kind = 0;
  if (!CFS_Read_Kind(f, &kind)) return;
  bool ok = false;
  if (kind == CFS_KIND_FILE) {
    CFS_File_Entry entry;
    ok = CFS_Pass_File(f, &entry);
    if (ok) FUZZ_REQUIRE(CFS_Entry_Name_Valid(entry.name) && entry.size >= 0);
  } else if (kind == CFS_KIND_DRIVE) {
    ok = CFS_Pass_Dir_Content(f);
  } else if (kind == CFS_KIND_TREE) {
    CFS_Dir_Entry top;
    ok = CFS_Read_Dir_Entry(f, &top) && CFS_Pass_Dir_Content(f);
  }
  if (walk.ok) {
    FUZZ_REQUIRE(ok);
    FUZZ_REQUIRE(ftello(f) == walk.end_pos);
  }
}

CFS_Check_Result Check(FILE* f) {
  FUZZ_REQUIRE(fseeko(f, kPassBlockBytes, SEEK_SET) == 0);
  CFS_Check_Result r;
  bool ok = CFS_Check_Container(f, &r);
  FUZZ_REQUIRE(ok == (r.status == CFS_CHECK_OK));
  FUZZ_REQUIRE(CFS_Check_Text(r.status) != nullptr);
  FUZZ_REQUIRE(ftello(f) == kPassBlockBytes);
  if (!ok) FUZZ_REQUIRE(r.host_names.empty());
  for (const std::string& name : r.host_names) FUZZ_REQUIRE(CFS_Host_Name_Valid(name.c_str()));
  return r;
}

void Legacy(FILE* f, size_t size) {
  CFS_Check_Result check = Check(f);
  Walk_Result walk = Walk(f, static_cast<int64_t>(size));
  // The legacy check is the walk, ending exactly at the end of the file.
  bool whole = walk.ok && walk.end_pos == static_cast<int64_t>(size);
  FUZZ_REQUIRE((check.status == CFS_CHECK_OK) == whole);
  if (whole) FUZZ_REQUIRE(check.entries == walk.entries && check.host_names.empty());
  Pass_Over(f, walk);
}

void Secure(const uint8_t* data, size_t size, CFS_Mac_Kind kind) {
  // As given: a MAC the fuzzer cannot forge, so almost always refused.
  CFS_Check_Result as_given = Check(Fuzz_Stream(data, size));
  const size_t mac_size = CFS_Mac_Size(kind);
  const size_t kMinSize = kHeaderSize + 4 + mac_size;
  if (size < kMinSize) {
    FUZZ_REQUIRE(as_given.status == CFS_CHECK_TOO_SHORT);
    return;
  }
  // Signed again with the container's own MAC key, the body and the name
  // table get looked at, as in a container made with a hostile writer.
  std::vector<uint8_t> signed_copy(data, data + size);
  CFS_Mac mac;
  FUZZ_REQUIRE(mac.Begin(kind, g_keys->mac) && mac.Update(signed_copy.data(), size - mac_size) &&
               mac.Final(signed_copy.data() + size - mac_size));
  FILE* f = Fuzz_Stream(signed_copy.data(), size);
  CFS_Check_Result check = Check(f);
  FUZZ_REQUIRE(check.status != CFS_CHECK_BAD_MAC);
  Walk_Result walk = Walk(f, static_cast<int64_t>(size - mac_size - 4));
  if (check.status == CFS_CHECK_OK) {
    FUZZ_REQUIRE(walk.ok && check.entries == walk.entries);
    FUZZ_REQUIRE(check.host_names.size() == check.entries);
  }
  if (!walk.ok) FUZZ_REQUIRE(check.status == CFS_CHECK_BAD_BODY);
  Pass_Over(f, walk);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Setup_Once();
  FILE* f = Fuzz_Stream(data, size);
  CFS_Header_Info info;
  CFS_Header_Status status = CFS_Load_Header(f, &info);
  FUZZ_REQUIRE((status == CFS_HEADER_SHORT) == (size < static_cast<size_t>(kHeaderSize)));
  FUZZ_REQUIRE(CFS_Active_Cipher() == nullptr);
  if (status != CFS_HEADER_OK) return 0;
  FUZZ_REQUIRE(ftello(f) == kPassBlockBytes);
  FUZZ_REQUIRE(std::memcmp(Block(), data, kPassBlockBytes) == 0);
  if (Open_Loaded(info)) {
    if (info.format == CFS_FORMAT_LEGACY)
      Legacy(f, size);
    else
      Secure(data, size, info.mac);
  }
  CFS_Forget_Container();
  return 0;
}
