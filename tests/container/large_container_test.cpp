// Containers beyond 2^31 and 2^32 bytes: written, checked, walked and read
// back in both formats, in a sparse stream so that no test writes gigabytes.
#include "tests/support/large_container.h"

#include <sodium.h>

#include <cstring>
#include <string>
#include <vector>

#include "container_test_util.h"

namespace {

// The 1 is widened to int64_t before the shift, since shifting a 32-bit int by 32 is undefined.
// The value is 4294967296.
constexpr int64_t k4GiB = int64_t{1} << 32;

// Both callbacks append a name and its position together, so names[i] belongs to at[i] and the
// order is that of the walk. Returning true lets the walk go on to the next entry.
struct Seen final : CFS_Walk_Visitor {
  std::vector<std::string> names;
  std::vector<int64_t> at;
  bool File(const CFS_File_Entry& e, int64_t pos, int) override {
    names.push_back(e.name);
    at.push_back(pos);
    return true;
  }
  bool Dir(const CFS_Dir_Entry& e, int64_t pos, int) override {
    names.push_back(e.name);
    at.push_back(pos);
    return true;
  }
};

class Large_Container_Test : public Container_Test,
                             public ::testing::WithParamInterface<CFS_Format> {};

TEST_P(Large_Container_Test, WrittenCheckedWalkedAndReadBeyond4GiB) {
  Large_Container big = Write_Large_Container(GetParam(), kReferenceSalt);
  ASSERT_NE(big.stream, nullptr);
  EXPECT_GT(big.sub_at, k4GiB);
  // SUB's directory entry takes 18 bytes and its file count 2, so the note's entry starts 20 bytes
  // after SUB's.
  EXPECT_EQ(big.note_at, big.sub_at + 18 + 2);

  CFS_Check_Result check;
  CFS_Container* c = CFS_Open_Stream(big.stream, kLargePassword, &check);
  ASSERT_NE(c, nullptr) << CFS_Check_Text(check.status);
  EXPECT_EQ(check.status, CFS_CHECK_OK);
  // Two directories and three files.
  EXPECT_EQ(check.entries, 5u);
  const int64_t note_end = big.note_at + 22 + static_cast<int64_t>(std::strlen(kLargeNote));
  // SUB's and TOP's subdirectory counts close the body.
  EXPECT_EQ(CFS_Container_Body_End(c), note_end + 2);
  if (GetParam() == CFS_FORMAT_SECURE) {
    EXPECT_EQ(CFS_Container_Host_Names(c),
              (std::vector<std::string>{"Top", "BIG1.BIN", "BIG2.BIN", "Sub folder",
                                        "Note past 4 GiB.txt"}));
  }

  Seen seen;
  CFS_Walker w = CFS_Container_Walker(c, kPassBlockBytes);
  w.visitor = &seen;
  ASSERT_TRUE(CFS_Walk_Container(&w)) << CFS_Walk_Error_Text(w.error);
  EXPECT_EQ(seen.names,
            (std::vector<std::string>{"TOP", "BIG1.BIN", "BIG2.BIN", "SUB", "NOTE.TXT"}));
  // With the kind byte at 33, TOP starts at 34 and its first file at 34 + 18 + 2 = 54. BIG2.BIN
  // follows one 22-byte entry and one whole content; the sum is taken in 64 bits.
  EXPECT_EQ(seen.at, (std::vector<int64_t>{34, 54, 54 + 22 + int64_t{kLargeFileSize}, big.sub_at,
                                           big.note_at}));

  FILE* s = CFS_Container_Stream(c);
  // The seek must come before CFS_Content_Begin, which is handed the stream but no offset. The
  // note's content starts right after its 22-byte entry.
  ASSERT_EQ(fseeko(s, big.note_at + 22, SEEK_SET), 0);
  CFS_Content content;
  ASSERT_TRUE(CFS_Content_Begin(s, &content));
  std::string text(std::strlen(kLargeNote), '\0');
  ASSERT_EQ(fread(text.data(), 1, text.size(), s), text.size());
  auto* bytes = reinterpret_cast<uint8_t*>(text.data());
  ASSERT_TRUE(CFS_Content_Decode(&content, bytes, bytes, text.size()));
  EXPECT_EQ(text, kLargeNote);
  CFS_Close_Container(c);
}

TEST_F(Container_Test, EntriesBeyond4GiBTakeTheWholeOffsetIntoTheirNonce) {
  // By hand from libsodium: a nonce cut to 32 bits would give other bytes.
  Large_Container big = Write_Large_Container(CFS_FORMAT_SECURE, kReferenceSalt);
  ASSERT_NE(big.stream, nullptr);
  uint8_t master[32], enc[32];
  // One pass over 8 MiB (8u << 20 = 8388608 bytes). These must match what the writer used, or no
  // later byte agrees.
  ASSERT_EQ(0, crypto_pwhash(master, 32, kLargePassword, std::strlen(kLargePassword),
                             kReferenceSalt, 1, 8u << 20, crypto_pwhash_ALG_ARGON2ID13));
  crypto_kdf_derive_from_key(enc, 32, 2, "CLFkeys1", master);
  uint8_t stored[22 + sizeof kLargeNote] = {};
  const size_t n = 22 + std::strlen(kLargeNote);
  ASSERT_EQ(fseeko(big.stream, big.note_at, SEEK_SET), 0);
  ASSERT_EQ(fread(stored, 1, n, big.stream), n);
  std::fclose(big.stream);

  uint8_t nonce[24] = {};
  // The offset goes in low byte first. For 0x100000010 the bytes are 10 00 00 00 01, so byte 4 is
  // where an offset past 4 GiB shows.
  for (int i = 0; i < 8; ++i) nonce[i] = static_cast<uint8_t>(big.note_at >> (8 * i));
  nonce[8] = 1;  // a file entry
  uint8_t entry[22];
  crypto_stream_xchacha20_xor_ic(entry, stored, 22, nonce, 0, enc);
  EXPECT_STREQ(reinterpret_cast<char*>(entry), "NOTE.TXT");
  const int64_t content_at = big.note_at + 22;
  // The content has its own nonce, made from its own offset, and its block counter starts again at
  // 0.
  for (int i = 0; i < 8; ++i) nonce[i] = static_cast<uint8_t>(content_at >> (8 * i));
  nonce[8] = 3;  // a content
  // The zero fill supplies the NUL that EXPECT_STREQ needs, because n - 22 leaves the terminator
  // out.
  char text[sizeof kLargeNote] = {};
  crypto_stream_xchacha20_xor_ic(reinterpret_cast<uint8_t*>(text), stored + 22, n - 22, nonce, 0,
                                 enc);
  EXPECT_STREQ(text, kLargeNote);
  sodium_memzero(master, sizeof master);
  sodium_memzero(enc, sizeof enc);
}

INSTANTIATE_TEST_SUITE_P(Formats, Large_Container_Test,
                         ::testing::Values(CFS_FORMAT_LEGACY, CFS_FORMAT_SECURE),
                         [](const ::testing::TestParamInfo<CFS_Format>& p) {
                           return p.param == CFS_FORMAT_LEGACY ? "Legacy" : "Secure";
                         });

}  // namespace
