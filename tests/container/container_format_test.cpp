/*
 * Pins the container format from both ends: containers are built, unlocked, checked and read back,
 * and some are compared byte for byte with stored references or recomputed with libsodium alone.
 * Unlocking has to come before a check or a read, because it sets up keys that the later calls use
 * without being handed them. Secure containers are judged by their check value and legacy ones by
 * their structure, so damage is tested separately for each. The parameterised suites run one test
 * body per format or per reference container.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <cstring>
#include <fstream>

#include "container_test_util.h"
#include "tests/support/container_fixture.h"

namespace {

using Container_Format = Container_Test;

class Both_Formats : public Container_Test, public ::testing::WithParamInterface<CFS_Format> {};

const auto kFormatName = [](const auto& info) {
  return info.param == CFS_FORMAT_LEGACY ? "Legacy" : "Secure";
};

TEST_P(Both_Formats, ContentsAroundBlockEdgesRoundTrip) {
  // Apart from 0 and 1, the sizes sit just below, on and just above 64, 128 and 4096, where an
  // encoder that works in blocks or chunks would slip by one.
  const size_t sizes[] = {0, 1, 63, 64, 65, 127, 128, 129, 4095, 4096, 4097};
  Stored_Dir top{"TOP", "", {}, {}};
  for (size_t i = 0; i < std::size(sizes); ++i)
    top.files.push_back({"F" + std::to_string(i) + ".DAT", "", Pattern(sizes[i], uint8_t(i))});
  for (size_t chunk : {size_t{kChunkSize}, size_t{128}}) {
    Bytes c = Build_Container(GetParam(), CFS_KIND_DRIVE, top, "pw", nullptr, chunk);
    FILE* f = Stream_Of(c);
    ASSERT_TRUE(CFS_Unlock(f, "pw"));
    CFS_Check_Result r;
    EXPECT_TRUE(CFS_Check_Container(f, &r)) << CFS_Check_Text(r.status);
    Read_Back back = Read_Container(f);
    ASSERT_TRUE(back.ok);
    for (const Stored_File& file : top.files)
      EXPECT_EQ(back.files[file.name], file.data) << file.name << " chunk " << chunk;
    fclose(f);
  }
}

// The salt is fixed because the builds are compared byte for byte. The file has 12365 bytes: one
// call at the 1 MiB chunk size, three full chunks of 4096 or 96 full chunks of 128, the last two
// each leaving a tail of 77 bytes.
TEST_P(Both_Formats, OneCall4096And128ChunkEncodingsAreIdentical) {
  Stored_Dir top{"TOP", "", {}, {}};
  top.files.push_back({"BIG.BIN", "", Pattern(3 * 4096 + 77, 9)});
  const uint8_t salt[16] = {1};
  Bytes whole = Build_Container(GetParam(), CFS_KIND_FILE, top, "pw", salt, 1 << 20);
  for (size_t chunk : {4096u, 128u})
    EXPECT_EQ(Build_Container(GetParam(), CFS_KIND_FILE, top, "pw", salt, chunk), whole) << chunk;
}

TEST_P(Both_Formats, ContentSeekStartsAtAnyBlock) {
  Bytes data = Pattern(5000, 2);
  Stored_Dir top{"TOP", "", {{"V.TXT", "", data}}, {}};
  Bytes c = Build_Container(GetParam(), CFS_KIND_FILE, top, "pw");
  FILE* f = Stream_Of(c);
  ASSERT_TRUE(CFS_Unlock(f, "pw"));
  ASSERT_TRUE(CFS_State_Prepare(static_cast<uint32_t>(data.size())));
  // Header and file entry take 34 + 22 bytes, so the content starts at 56.
  const int64_t content = kHeaderSize + kFileEntrySize;
  // The offsets jump back and forth, and each gets a fresh CFS_Content, so no result can lean on
  // the seek before it.
  for (uint32_t offset : {4999u, 0u, 300u, 128u, 4095u, 1000u}) {
    CFS_Content cs;
    // The stream must stand on the first content byte here, even when decoding is to start further
    // in.
    ASSERT_TRUE(fseeko(f, content, SEEK_SET) == 0 && CFS_Content_Begin(f, &cs));
    uint32_t start = 0;
    ASSERT_TRUE(CFS_Content_Seek(&cs, offset, &start));
    // A seek lands on the start of the 128-byte block that holds the offset: 300 gives 256, and
    // 4999 gives 4992 with 8 bytes left to decode.
    EXPECT_EQ(start, offset / 128 * 128);
    size_t n = data.size() - start;
    Bytes in(n), out(n);
    // The seek sets the cipher's position; the test itself moves the stream to the matching
    // encoded bytes and reads them.
    fseeko(f, content + start, SEEK_SET);
    ASSERT_EQ(fread(in.data(), 1, n, f), n);
    CFS_Content_Decode(&cs, in.data(), out.data(), n);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin() + start)) << offset;
  }
  fclose(f);
}

INSTANTIATE_TEST_SUITE_P(Formats, Both_Formats,
                         ::testing::Values(CFS_FORMAT_LEGACY, CFS_FORMAT_SECURE), kFormatName);

TEST_F(Container_Format, SecureStreamIsTheSameForAnyChunking) {
  // Readers may pass any chunk sizes, not only multiples of a block.
  Stored_Dir top{"TOP", "", {{"S.BIN", "", Pattern(1000, 5)}}, {}};
  const uint8_t salt[16] = {2};
  Bytes whole = Build_Container(CFS_FORMAT_SECURE, CFS_KIND_FILE, top, "pw", salt, 4096);
  // Chunks of 63 bytes begin at 0, 63, 126 and so on, so the cipher and the check value have to
  // carry their state across calls that end in the middle of a block. The test for both formats
  // above keeps to 4096 and 128.
  for (size_t chunk : {1u, 63u, 100u})
    EXPECT_EQ(Build_Container(CFS_FORMAT_SECURE, CFS_KIND_FILE, top, "pw", salt, chunk), whole);
}

// Reference containers: built from fixed salt, password and constants, they
// must match the checked-in bytes exactly.
std::string Fixture_Path(const char* name) {
  return std::string(CONTAINER_FIXTURE_DIR) + "/" + name;
}

// Yields the container's raw bytes, although the fixture files themselves hold hex text.
Bytes Read_Fixture(const char* name) {
  std::string bytes = Container_Fixture(name);
  return Bytes(bytes.begin(), bytes.end());
}

struct Reference_Case {
  // Becomes part of the test's name through kReferenceName, so it has to be unique and made of
  // letters and digits.
  const char* name;
  const char* fixture;
  CFS_Format format;
  CFS_Mac_Kind mac;
};

const Reference_Case kLegacyReference = {"Legacy", "reference_legacy.hex", CFS_FORMAT_LEGACY,
                                         CFS_MAC_NONE};
// Byte 32 = A0h: keyed BLAKE2b, what older containers carry.
const Reference_Case kBlake2bReference = {"SecureBlake2b", "reference_secure.hex",
                                          CFS_FORMAT_SECURE, CFS_MAC_BLAKE2B};
// Byte 32 = B0h: Poly1305, what new containers carry.
const Reference_Case kPoly1305Reference = {"SecurePoly1305", "reference_secure_poly1305.hex",
                                           CFS_FORMAT_SECURE, CFS_MAC_POLY1305};

const auto kReferenceName = [](const auto& info) { return info.param.name; };

class Reference : public Container_Test, public ::testing::WithParamInterface<Reference_Case> {};

TEST_P(Reference, BuildsTheCheckedInBytes) {
  const Reference_Case& k = GetParam();
  Bytes built = Build_Container(k.format, CFS_KIND_TREE, Reference_Tree(), kReferencePassword,
                                kReferenceSalt, kChunkSize, k.mac);
  // Only the presence of the variable counts, not its value. The temporary stream is closed at the
  // end of the statement, so the file is complete before the fixture is read below. Such a run
  // replaces the reference, which is right only after an intended change of format.
  if (getenv("CLF_WRITE_FIXTURES")) {
    std::ofstream(Fixture_Path(k.fixture)) << To_Hex(built);
  }
  Bytes expected = Read_Fixture(k.fixture);
  ASSERT_FALSE(expected.empty()) << "missing fixture " << k.fixture;
  EXPECT_EQ(built, expected) << To_Hex(built);
  // And the checked-in bytes read back to the tree.
  FILE* f = Stream_Of(expected);
  ASSERT_TRUE(CFS_Unlock(f, kReferencePassword));
  CFS_Check_Result r;
  ASSERT_TRUE(CFS_Check_Container(f, &r)) << CFS_Check_Text(r.status);
  Read_Back back = Read_Container(f);
  // Paths read back are made of DOS names. The host names live in a separate name table, which
  // only the secure format has.
  EXPECT_EQ(back.dirs, (std::vector<std::string>{"TOP", "TOP\\SUB~1"}));
  EXPECT_EQ(back.files["TOP\\A.TXT"], (Bytes{'h', 'e', 'l', 'l', 'o'}));
  EXPECT_EQ(back.files["TOP\\SUB~1\\B.BIN"], Pattern(130, 7));
  if (k.format == CFS_FORMAT_SECURE) {
    // The table follows the order of the walk: a directory, then its files, then its
    // subdirectories with their contents.
    EXPECT_EQ(r.host_names, (std::vector<std::string>{"Top", "a.txt", "Sub Directory", "b.bin"}));
  }
  fclose(f);
}

INSTANTIATE_TEST_SUITE_P(Formats, Reference,
                         ::testing::Values(kLegacyReference, kBlake2bReference, kPoly1305Reference),
                         kReferenceName);

using Secure_Reference = Reference;

// Offsets are written out as plain numbers so that a changed constant in the container code cannot
// hide a changed layout. The salt fills bytes 0 to 15, the verifier 16 to 31, the profile byte is
// 32, the kind byte 33, and the body starts at 34.
TEST_P(Secure_Reference, FollowsTheKeyScheduleByHand) {
  // Rebuilt from libsodium alone, without the container code or libcrypto.
  const Reference_Case& k = GetParam();
  Bytes c = Read_Fixture(k.fixture);
  // Guards the fixed offsets used below, the highest of which reaches byte 80.
  ASSERT_GT(c.size(), 100u);
  EXPECT_EQ(0, std::memcmp(c.data(), kReferenceSalt, 16));
  EXPECT_EQ(c[32], k.mac == CFS_MAC_BLAKE2B ? 0xA0 : 0xB0);
  EXPECT_EQ(c[33], CFS_KIND_TREE);
  uint8_t master[32], verifier[16], enc[32], mac_key[32];
  // One pass over 8 MiB must match the cost the fixture was built with; any other value gives
  // another master key, and every comparison below that depends on a key fails.
  ASSERT_EQ(0, crypto_pwhash(master, 32, kReferencePassword, strlen(kReferencePassword),
                             kReferenceSalt, 1, 8u << 20, crypto_pwhash_ALG_ARGON2ID13));
  // The master key is never used directly. Subkey 1 is the verifier stored in the header, 2
  // encrypts and 3 keys the check value; a changed number or context string makes existing
  // containers unreadable.
  crypto_kdf_derive_from_key(verifier, 16, 1, "CLFkeys1", master);
  crypto_kdf_derive_from_key(enc, 32, 2, "CLFkeys1", master);
  crypto_kdf_derive_from_key(mac_key, 32, 3, "CLFkeys1", master);
  EXPECT_EQ(0, std::memcmp(c.data() + 16, verifier, 16));
  // The top directory's entry at offset 34: nonce (LE64 34, 2, zeros).
  uint8_t nonce[24] = {34, 0, 0, 0, 0, 0, 0, 0, 2};
  uint8_t entry[18];
  crypto_stream_xchacha20_xor_ic(entry, c.data() + 34, 18, nonce, 0, enc);
  EXPECT_STREQ(reinterpret_cast<char*>(entry), "TOP");
  // The name field takes 13 bytes with its terminator, so the attribute byte comes at 13; 10h is
  // the DOS directory attribute.
  EXPECT_EQ(entry[13], 0x10);
  // Its file count is plain at 52; the first file's entry follows at 54.
  EXPECT_EQ(c[52] | c[53] << 8, 1);
  // The content of A.TXT at 76: nonce (LE64 76, 3, zeros), block 0.
  uint8_t content_nonce[24] = {76, 0, 0, 0, 0, 0, 0, 0, 3};
  uint8_t text[5];
  crypto_stream_xchacha20_xor_ic(text, c.data() + 76, 5, content_nonce, 0, enc);
  EXPECT_EQ(0, std::memcmp(text, "hello", 5));
  // The check value closes the file and covers every byte before it.
  uint8_t mac[32];
  // The two kinds differ in length as well, 32 bytes against 16, so the covered range ends at a
  // different distance from the end of the file.
  if (k.mac == CFS_MAC_BLAKE2B) {
    crypto_generichash(mac, 32, c.data(), c.size() - 32, mac_key, 32);
    EXPECT_EQ(0, std::memcmp(mac, c.data() + c.size() - 32, 32));
  } else {
    crypto_onetimeauth_poly1305(mac, c.data(), c.size() - 16, mac_key);
    EXPECT_EQ(0, std::memcmp(mac, c.data() + c.size() - 16, 16));
  }
}

TEST_P(Secure_Reference, CheckRefusesEveryChangedByteAndLength) {
  Bytes good = Read_Fixture(GetParam().fixture);
  ASSERT_TRUE(Accepts(good, kReferencePassword));
  // Header bytes change the keys or the profile: the password no longer fits.
  for (size_t i = 0; i < kPassBlockBytes; ++i) {
    Bytes bad = good;
    bad[i] ^= 0x01;
    EXPECT_FALSE(Accepts(bad, kReferencePassword)) << "header byte " << i;
  }
  // Kind byte, counts, entries, contents, name table and check value.
  FILE* keyed = Stream_Of(good);
  ASSERT_TRUE(CFS_Unlock(keyed, kReferencePassword));
  for (size_t i = kPassBlockBytes; i < good.size(); ++i) {
    Bytes bad = good;
    bad[i] ^= 0x01;
    FILE* f = Stream_Of(bad);
    CFS_Check_Result r;
    EXPECT_FALSE(CFS_Check_Container(f, &r)) << "byte " << i;
    // A flipped bit in a count or a size must also be reported as a bad check value, not as a
    // structural error.
    EXPECT_EQ(r.status, CFS_CHECK_BAD_MAC) << "byte " << i;
    fclose(f);
  }
  fclose(keyed);
  Bytes cut(good.begin(), good.end() - 1), longer = good;
  longer.push_back(0);
  EXPECT_FALSE(Accepts(cut, kReferencePassword));
  EXPECT_FALSE(Accepts(longer, kReferencePassword));
}

// The legacy reference is left out, as it has neither these derived keys nor a check value.
INSTANTIATE_TEST_SUITE_P(Formats, Secure_Reference,
                         ::testing::Values(kBlake2bReference, kPoly1305Reference), kReferenceName);

// Legacy containers carry no check value; the structural check must still
// refuse what cannot be walked safely.
struct Legacy_Damage {
  const char* what;
  CFS_Check_Status status;
  CFS_Walk_Error walk;
};

// Make wraps a body chosen by the test in a real header and finish, Raw_File_Entry supplies
// entries with arbitrary names and sizes, and Check unlocks the result and returns both the
// overall status and the walk error behind it.
class Legacy_Structure : public Container_Test {
 protected:
  // A legacy container whose body is written by body().
  template <typename Body>
  Bytes Make(Body body) {
    FILE* f = tmpfile();
    EXPECT_TRUE(CFS_Begin_Container_With(f, "pw", CFS_FORMAT_LEGACY, 0, nullptr));
    body(f);
    EXPECT_TRUE(CFS_Finish_Container(f));
    Bytes b = Bytes_Of(f);
    fclose(f);
    return b;
  }
  // An entry image encoded by hand, so that any name or size can be stored.
  static void Raw_File_Entry(FILE* f, const char* name, int32_t size) {
    CFS_File_Entry e;
    std::memcpy(e.name, name, std::min<size_t>(strlen(name), 12));
    e.size = size;
    uint8_t image[kFileEntrySize];
    CFS_Pack_File_Entry(e, image);
    // CFS_Pack_File_Entry has already laid out the image, so the name is overwritten there,
    // filling all 13 bytes and leaving no room for a zero. This has to happen before the image is
    // encoded.
    if (strlen(name) > 12) std::memcpy(image, name, 13);  // no terminator
    CFS_Active_Cipher()->Record(image, sizeof image, 0, kPieceFileEntry, true);
    // Goes through the writer and not straight to the stream, since the writer keeps track of what
    // was written.
    CFS_Writer_Emit(f, image, sizeof image);
  }
  CFS_Check_Result Check(const Bytes& b) {
    FILE* f = Stream_Of(b);
    EXPECT_TRUE(CFS_Unlock(f, "pw"));
    CFS_Check_Result r;
    // The return value can be dropped because r.status carries the outcome.
    CFS_Check_Container(f, &r);
    fclose(f);
    return r;
  }
};

TEST_F(Legacy_Structure, RefusesWhatCannotBeThere) {
  struct Case {
    const char* what;
    Bytes bytes;
    CFS_Check_Status status;
    CFS_Walk_Error walk;
  };
  // The declared size and the number of bytes that follow are separate arguments, so an entry can
  // claim 11 bytes with 10 present. The content is emitted without encoding, which is enough for a
  // check that looks only at structure.
  auto file_of = [&](const char* name, int32_t size, size_t data) {
    return Make([&](FILE* f) {
      CFS_Write_Kind(f, CFS_KIND_FILE);
      Raw_File_Entry(f, name, size);
      Bytes d(data, 0x41);
      CFS_Writer_Emit(f, d.data(), d.size());
    });
  };
  Bytes good = file_of("OK.TXT", 10, 10);
  Bytes extended = good;
  extended.push_back(0);
  // Trailing bytes are the one damage here with a clean walk: the body itself is well formed and
  // merely ends too early. The container cut to 40 bytes keeps the header and 6 of the entry's 22
  // bytes.
  std::vector<Case> cases = {
      {"good", good, CFS_CHECK_OK, CFS_WALK_OK},
      {"size past the end", file_of("OK.TXT", 11, 10), CFS_CHECK_BAD_BODY, CFS_WALK_BAD_SIZE},
      {"negative size", file_of("OK.TXT", -1, 0), CFS_CHECK_BAD_BODY, CFS_WALK_BAD_ENTRY},
      {"blank in name", file_of("BAD NAME", 0, 0), CFS_CHECK_BAD_BODY, CFS_WALK_BAD_ENTRY},
      {"name too long", file_of("TOOLONGNAME", 0, 0), CFS_CHECK_BAD_BODY, CFS_WALK_BAD_ENTRY},
      {"no terminator", file_of("ABCDEFGH.TXTX", 0, 0), CFS_CHECK_BAD_BODY, CFS_WALK_BAD_ENTRY},
      {"empty name", file_of("", 0, 0), CFS_CHECK_BAD_BODY, CFS_WALK_BAD_ENTRY},
      {"extended by one", extended, CFS_CHECK_TRAILING, CFS_WALK_OK},
      {"cut by one", Bytes(good.begin(), good.end() - 1), CFS_CHECK_BAD_BODY, CFS_WALK_BAD_SIZE},
      {"cut inside the entry", Bytes(good.begin(), good.begin() + 40), CFS_CHECK_BAD_BODY,
       CFS_WALK_SHORT},
      {"unknown kind", Make([](FILE* f) { CFS_Write_Kind(f, 3); }), CFS_CHECK_BAD_BODY,
       CFS_WALK_BAD_KIND},
      {"file count that cannot be there", Make([](FILE* f) {
         CFS_Write_Kind(f, CFS_KIND_DRIVE);
         // 65535 entries of 22 bytes would need about 1.4 MB, far more than what follows, so the
         // count is refused before any entry is read.
         CFS_Write_Count(f, 65535);
         CFS_Write_Count(f, 0);
       }),
       CFS_CHECK_BAD_BODY, CFS_WALK_BAD_COUNT},
      {"directory count that cannot be there", Make([](FILE* f) {
         CFS_Write_Kind(f, CFS_KIND_DRIVE);
         CFS_Write_Count(f, 0);
         // Two directory entries alone take 36 bytes, and none follow.
         CFS_Write_Count(f, 2);
       }),
       CFS_CHECK_BAD_BODY, CFS_WALK_BAD_COUNT},
      {"missing subdirectory count", Make([](FILE* f) {
         CFS_Write_Kind(f, CFS_KIND_DRIVE);
         // The body ends where the directory count should stand, so this is a short read and not a
         // bad count.
         CFS_Write_Count(f, 0);
       }),
       CFS_CHECK_BAD_BODY, CFS_WALK_SHORT},
      {"nesting deeper than a path can hold", Make([](FILE* f) {
         CFS_Write_Kind(f, CFS_KIND_DRIVE);
         CFS_Dir_Entry d;
         std::strcpy(d.name, "D");
         for (int i = 0; i < 200; ++i) {
           CFS_Write_Count(f, 0);
           CFS_Write_Count(f, 1);
           CFS_Write_Dir_Entry(f, &d);
         }
         // These zeros leave the walk enough bytes to go on reading, so that the depth stops it
         // and not the end of the file.
         for (int i = 0; i < 201; ++i) CFS_Write_Count(f, 0);
       }),
       CFS_CHECK_BAD_BODY, CFS_WALK_TOO_DEEP},
  };
  for (const Case& c : cases) {
    CFS_Check_Result r = Check(c.bytes);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.walk_error, c.walk) << c.what;
  }
}

TEST_F(Container_Format, EmptyTreeAndEmptyFileLayouts) {
  Stored_Dir empty{"EMPTY", "", {}, {}};
  for (CFS_Format format : {CFS_FORMAT_LEGACY, CFS_FORMAT_SECURE}) {
    Bytes tree = Build_Container(format, CFS_KIND_TREE, empty, "pw");
    Bytes file =
        Build_Container(format, CFS_KIND_FILE, Stored_Dir{"", "", {{"E.TXT", "", {}}}, {}}, "pw");
    // Secure containers add the name table (count and one name) and the
    // 16-byte Poly1305 tag.
    size_t extra = format == CFS_FORMAT_SECURE ? 4 + 2 + 5 + 16 : 0;
    EXPECT_EQ(tree.size(), 34u + 18 + 4 + extra);
    EXPECT_EQ(file.size(), 34u + 22 + extra);
    // Counts are plain: the file count of the top directory sits at 34 + 18.
    EXPECT_EQ(tree[52] | tree[53] << 8, 0);
    EXPECT_EQ(tree[33], CFS_KIND_TREE);
  }
}

TEST_F(Container_Format, WalkerPassesOverFilesAndDirectories) {
  Stored_Dir top = Reference_Tree();
  Bytes c = Build_Container(CFS_FORMAT_SECURE, CFS_KIND_DRIVE, top, "pw");
  FILE* f = Stream_Of(c);
  ASSERT_TRUE(CFS_Unlock(f, "pw"));
  uint16_t files = 0;
  // A drive container has no entry for its top directory, so the file count follows the header
  // directly.
  ASSERT_TRUE(fseeko(f, kHeaderSize, SEEK_SET) == 0 && CFS_Read_Count(f, &files));
  EXPECT_EQ(files, 1);
  CFS_File_Entry e;
  ASSERT_TRUE(CFS_Pass_File(f, &e));
  EXPECT_STREQ(e.name, "A.TXT");
  EXPECT_EQ(e.size, 5);
  uint16_t dirs = 0;
  // This read works only if CFS_Pass_File skipped the file's content as well as its entry and left
  // the stream on the next record.
  ASSERT_TRUE(CFS_Read_Count(f, &dirs));
  EXPECT_EQ(dirs, 1);
  CFS_Dir_Entry d;
  ASSERT_TRUE(CFS_Read_Dir_Entry(f, &d));
  EXPECT_STREQ(d.name, "SUB~1");
  ASSERT_TRUE(CFS_Pass_Dir_Content(f));
  // What follows the body is the name table.
  CFS_Check_Result r;
  // The check finds the body by itself, although the stream stands behind it here, and leaves the
  // stream at the end of the body.
  ASSERT_TRUE(CFS_Check_Container(f, &r));
  EXPECT_EQ(ftello(f), r.body_end);
  fclose(f);
}

TEST_F(Container_Format, WriterRefusesBytesWrittenBehindItsBack) {
  FILE* f = tmpfile();
  ASSERT_TRUE(CFS_Begin_Container_With(f, "pw", CFS_FORMAT_SECURE, kProfileFast, nullptr));
  ASSERT_TRUE(CFS_Write_Kind(f, CFS_KIND_FILE));
  fputc(0, f);  // not through the writer: the MAC would miss it
  CFS_File_Entry e;
  std::strcpy(e.name, "X");
  // The failure lasts: once the writer has found a foreign byte, finishing is refused too, so no
  // check value is written over content it does not cover.
  EXPECT_FALSE(CFS_Write_File_Entry(f, &e));
  EXPECT_FALSE(CFS_Finish_Container(f));
  fclose(f);
}

// No container was begun on the stream, so writing and reading both have to fail by return value.
// A null stream is refused in the same way, and the failed writes also leave messages in the
// report.
TEST_F(Container_Format, RecordsNeedAnOpenContainer) {
  FILE* f = tmpfile();
  CFS_File_Entry e;
  std::strcpy(e.name, "X");
  Collect_Sink messages;
  CFS_Report report{&messages, ""};
  EXPECT_FALSE(CFS_Write_File_Entry(f, &e, nullptr, &report));
  EXPECT_FALSE(CFS_Write_File_Entry(nullptr, &e, nullptr, &report));
  EXPECT_EQ(messages.text,
            "Error writing to : a read or write error.\nError with file or file info.\n");
  EXPECT_FALSE(CFS_Read_File_Entry(f, &e));
  fclose(f);
}

TEST_F(Container_Format, FileEntryReportsWithTheCurrentDirectory) {
  Collect_Sink messages;
  FILE* f = tmpfile();
  ASSERT_TRUE(CFS_Begin_Container_With(f, "pw", CFS_FORMAT_LEGACY, 0, nullptr));
  CFS_File_Entry e;
  std::strcpy(e.name, "A.TXT");
  CFS_Report report{&messages, "C:\\"};
  ASSERT_TRUE(CFS_Write_File_Entry(f, &e, nullptr, &report));
  report.dir = "C:\\WORK";
  ASSERT_TRUE(CFS_Write_File_Entry(f, &e, nullptr, &report));
  EXPECT_EQ(messages.text, "Protecting C:\\A.TXT. Protecting C:\\WORK\\A.TXT. ");
  fclose(f);
}

// Only the value legacy selects the old format; an unset variable or any other text means secure.
// The variable is read at each call, and it belongs to the whole process, so the test removes it
// again before it ends.
TEST_F(Container_Format, NewFormatFollowsTheEnvironment) {
  unsetenv("CLF_FORMAT");
  EXPECT_EQ(CFS_New_Format(), CFS_FORMAT_SECURE);
  setenv("CLF_FORMAT", "legacy", 1);
  EXPECT_EQ(CFS_New_Format(), CFS_FORMAT_LEGACY);
  FILE* f = tmpfile();
  ASSERT_TRUE(CFS_Begin_Container(f, "pw"));
  EXPECT_EQ(Bytes_Of(f)[32], 0);
  fclose(f);
  setenv("CLF_FORMAT", "anything else", 1);
  EXPECT_EQ(CFS_New_Format(), CFS_FORMAT_SECURE);
  unsetenv("CLF_FORMAT");
  f = tmpfile();
  ASSERT_TRUE(CFS_Begin_Container(f, "pw"));
  // The profile number is added to the B0h that marks Poly1305, so this one byte carries both.
  EXPECT_EQ(Bytes_Of(f)[32], 0xB0 + kProfileFast);
  fclose(f);
}

TEST(Entry_Name, DosRule) {
  struct Case {
    const char* name;
    bool valid;
  };
  // The base has one to eight characters and the extension at most three, with at most one dot,
  // which may stand last. Control characters, blanks and 7Fh are refused, while bytes from 80h up
  // pass as letters of the DOS character set.
  const Case cases[] = {
      {"README.TXT", true},    {"A", true},
      {"NAME.", true},         {"SUB~1", true},
      {"A+B[1].-_", true},     {"A+B[1]", true},
      {".PROFILE", false},     {"TOOLONGNAME", false},
      {"A.B.C", false},        {"FILE.TEXT", false},
      {"WITH BL", false},      {"", false},
      {"A*", false},           {"C:X", false},
      {"A\\B", false},         {"\x01X", false},
      {"\x90T\x90", true},     {"12345678.123", true},
      {"A\x7F", false},        {"\xFF\xE5.\xB0", true},
      {"123456789.12", false},
  };
  for (const Case& c : cases) EXPECT_EQ(CFS_Entry_Name_Valid(c.name), c.valid) << c.name;
  EXPECT_TRUE(CFS_Entry_Name_Reserved("NUL"));
  // Device names are compared without regard to case or extension, but as a whole base name:
  // CONFIG.SYS merely begins like CON and stays allowed.
  EXPECT_TRUE(CFS_Entry_Name_Reserved("con.txt"));
  EXPECT_TRUE(CFS_Entry_Name_Reserved("LPT9"));
  EXPECT_FALSE(CFS_Entry_Name_Reserved("LPT0"));
  EXPECT_FALSE(CFS_Entry_Name_Reserved("COM5"));
  EXPECT_FALSE(CFS_Entry_Name_Reserved("CONFIG.SYS"));
}

}  // namespace
