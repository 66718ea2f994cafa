// A secure container is opened whole or not at all: one changed byte
// anywhere, or names edited without the password, gives no handle, so no
// reader sees anything of it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "container_test_util.h"
#include "platform/dos/dos_faults.h"
#include "tests/support/container_fixture.h"

namespace {

const char* const kChanged = "Changed or damaged since it was protected: nothing of it is used.\n";

// The scripted user: passwords in turn (null = Esc), and what is reported.
struct Session final : Password_Source, Message_Sink {
  std::vector<const char*> typed;
  size_t next = 0;
  int asks = 0;
  std::string console;

  bool Get_Password(char* buffer, const char*) override {
    ++asks;
    if (next >= typed.size() || !typed[next]) return false;
    std::strcpy(buffer, typed[next++]);
    return true;
  }
  void Put(const char* text) override { console += text; }
};

Bytes Fixture(const char* name) {
  std::string bytes = Container_Fixture(name);
  return Bytes(bytes.begin(), bytes.end());
}

Bytes Reference_Secure() {
  return Fixture("reference_secure.hex");
}

// The same tree under both check values: byte 32 = A0h + profile (keyed
// BLAKE2b, 32 bytes) and B0h + profile (Poly1305, 16 bytes).
struct Secure_Fixture {
  const char* name;
  size_t mac_size;
};
const Secure_Fixture kSecureFixtures[] = {
    {"reference_secure.hex", 32},
    {"reference_secure_poly1305.hex", 16},
};

// XORs the bytes at pos so that the plain text `was` reads `now`: what
// anyone can do to a stream cipher without the key.
void Rewrite(Bytes* c, size_t pos, const char* was, const char* now) {
  for (size_t i = 0; i < strlen(was); ++i) (*c)[pos + i] ^= static_cast<uint8_t>(was[i] ^ now[i]);
}

class Open_Check : public Container_File_Test {
 protected:
  CFS_Container* Open() { return CFS_Open_Container(session, session); }
  static std::string Refusal() { return std::string("Error Opening: C:\\TEST.CLF\n") + kChanged; }
  Session session;
};

TEST_F(Open_Check, OneFlippedByteOpensInNoReader) {
  for (const Secure_Fixture& fixture : kSecureFixtures) {
    SCOPED_TRACE(fixture.name);
    const Bytes good = Fixture(fixture.name);
    CFS_Check_Result intact;
    CFS_Container* c = CFS_Open_Stream(Stream_Of(good), kReferencePassword, &intact);
    ASSERT_NE(c, nullptr) << CFS_Check_Text(intact.status);
    const size_t body_end = static_cast<size_t>(CFS_Container_Body_End(c));
    CFS_Close_Container(c);
    const size_t mac_at = good.size() - fixture.mac_size;
    ASSERT_LT(body_end + 6, mac_at);
    enum Outcome { kWrongPassword, kUnknownProfile, kRefused };
    struct Case {
      const char* what;
      size_t pos;
      uint8_t flip;
      Outcome outcome;
    };
    const Case cases[] = {
        {"salt", 5, 0x01, kWrongPassword},
        {"verifier", 20, 0x01, kWrongPassword},
        {"profile byte", 32, 0x01, kUnknownProfile},
        // A0h and B0h swapped: the password fits, the check value cannot.
        {"kind of check value", 32, 0x10, kRefused},
        {"kind byte", 33, 0x01, kRefused},
        {"top directory entry", 34 + 1, 0x01, kRefused},
        {"file count", 52, 0x01, kRefused},
        {"file entry", 54 + 3, 0x01, kRefused},
        {"file content", 76 + 2, 0x01, kRefused},
        {"last body byte", body_end - 1, 0x01, kRefused},
        {"name table", body_end + 6, 0x01, kRefused},
        {"last name table byte", mac_at - 1, 0x01, kRefused},
        {"first check value byte", mac_at, 0x01, kRefused},
        {"last check value byte", good.size() - 1, 0x01, kRefused},
    };
    for (const Case& k : cases) {
      SCOPED_TRACE(k.what);
      Bytes bad = good;
      bad[k.pos] ^= k.flip;
      Save(bad);
      session = Session();
      session.typed = {kReferencePassword, nullptr};
      EXPECT_EQ(Open(), nullptr);
      EXPECT_EQ(CFS_Active_Cipher(), nullptr) << "keys left behind";
      switch (k.outcome) {
        case kWrongPassword:
          EXPECT_EQ(session.asks, 2);
          EXPECT_EQ(session.console, "");
          break;
        case kUnknownProfile:
          EXPECT_EQ(session.asks, 0);
          EXPECT_NE(session.console.find("Unknown key profile 1"), std::string::npos);
          break;
        case kRefused:
          EXPECT_EQ(session.asks, 1) << "the password fitted";
          EXPECT_EQ(session.console, Refusal());
          break;
      }
      CFS_Check_Result r;
      EXPECT_EQ(CFS_Open_Stream(Stream_Of(bad), kReferencePassword, &r), nullptr);
      EXPECT_EQ(r.status, k.outcome == kRefused ? CFS_CHECK_BAD_MAC : CFS_CHECK_NOT_OPEN);
    }
  }
}

TEST_F(Open_Check, NamesRewrittenWithoutThePasswordAreRefused) {
  Stored_Dir top{"SECRET", "", {{"PAYROLL.XLS", "", Bytes{'1', '0', '0', '0'}}}, {}};
  Bytes c = Build_Container(CFS_FORMAT_SECURE, CFS_KIND_TREE, top, "pw");
  // The top directory's entry at 34, the file's entry after the count at 52.
  Rewrite(&c, 34, "SECRET", "PUBLIC");
  Rewrite(&c, 54, "PAYROLL.XLS", "NOTHING.TXT");
  // Decoded without the check, the edit reads as a different container.
  FILE* raw = Stream_Of(c);
  ASSERT_TRUE(CFS_Unlock(raw, "pw"));
  CFS_Dir_Entry dir;
  CFS_File_Entry file;
  ASSERT_TRUE(fseeko(raw, 34, SEEK_SET) == 0 && CFS_Read_Dir_Entry(raw, &dir));
  ASSERT_TRUE(fseeko(raw, 54, SEEK_SET) == 0 && CFS_Read_File_Entry(raw, &file));
  EXPECT_STREQ(dir.name, "PUBLIC");
  EXPECT_STREQ(file.name, "NOTHING.TXT");
  fclose(raw);

  CFS_Check_Result r;
  EXPECT_EQ(CFS_Open_Stream(Stream_Of(c), "pw", &r), nullptr);
  EXPECT_EQ(r.status, CFS_CHECK_BAD_MAC);
  Save(c);
  session.typed = {"pw"};
  EXPECT_EQ(Open(), nullptr);
  EXPECT_EQ(session.console, Refusal());
}

TEST_F(Open_Check, AnOpenedContainerKnowsItsBodyAndNames) {
  const Bytes good = Reference_Secure();
  CFS_Container* c = CFS_Open_Stream(Stream_Of(good), kReferencePassword);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(CFS_Container_Intact(c));
  EXPECT_EQ(ftello(CFS_Container_Stream(c)), kPassBlockBytes) << "at the kind byte";
  EXPECT_EQ(CFS_Container_Host_Names(c),
            (std::vector<std::string>{"Top", "a.txt", "Sub Directory", "b.bin"}));
  // The body ends where the name table starts: the walk from the kind byte.
  Read_Back back = Read_Container(CFS_Container_Stream(c));
  ASSERT_TRUE(back.ok);
  EXPECT_EQ(CFS_Container_Body_End(c), ftello(CFS_Container_Stream(c)));
  CFS_Close_Container(c);
  EXPECT_EQ(CFS_Active_Cipher(), nullptr);
}

TEST_F(Open_Check, LegacyContainersAreOpenedAsTheyAlwaysWere) {
  // No check value: a damaged or extended legacy body still opens, and the
  // handle says whether it is whole; its body ends before any extra bytes.
  Bytes whole = Build_Container(CFS_FORMAT_LEGACY, CFS_KIND_TREE, Reference_Tree(), "pw");
  Bytes cut(whole.begin(), whole.end() - 3), longer = whole;
  longer.insert(longer.end(), {0, 0, 0, 0});
  struct Case {
    const char* what;
    const Bytes& bytes;
    bool intact;
    size_t body_end;
  };
  const Case cases[] = {
      {"whole", whole, true, whole.size()},
      {"cut", cut, false, cut.size()},
      {"extended", longer, false, whole.size()},
  };
  for (const Case& k : cases) {
    CFS_Container* c = CFS_Open_Stream(Stream_Of(k.bytes), "pw");
    ASSERT_NE(c, nullptr) << k.what;
    EXPECT_EQ(CFS_Container_Intact(c), k.intact) << k.what;
    EXPECT_EQ(CFS_Container_Body_End(c), static_cast<int64_t>(k.body_end)) << k.what;
    CFS_Close_Container(c);
  }
  EXPECT_EQ(CFS_Open_Stream(Stream_Of(whole), "PW"), nullptr) << "wrong password";
}

TEST_F(Open_Check, AReadThatFailsAnywhereInTheCheckOpensNothing) {
  // Large enough for the check value to take in one block while the next
  // is read.
  Stored_Dir top;
  top.files.push_back({"BIG.BIN", "", Pattern(20u << 20, 9)});
  Bytes big = Build_Container(CFS_FORMAT_SECURE, CFS_KIND_FILE, top, "pw");
  FILE* f = Stream_Of(big);
  ASSERT_TRUE(CFS_Unlock(f, "pw"));
  Dos_CountCalls();
  EXPECT_TRUE(CFS_Check_Container(f, nullptr));
  const long reads = Dos_Calls(Dos_Call::kRead);
  Dos_ClearFaults();
  EXPECT_GE(reads, 3);
  for (long nth = 1; nth <= reads; ++nth) {
    Dos_InjectFault(Dos_Call::kRead, nth, EIO);
    CFS_Check_Result r;
    EXPECT_FALSE(CFS_Check_Container(f, &r)) << "read " << nth;
    EXPECT_EQ(r.status, CFS_CHECK_IO) << "read " << nth;
    EXPECT_TRUE(Dos_FaultFired()) << "read " << nth;
    Dos_ClearFaults();
  }
  EXPECT_TRUE(CFS_Check_Container(f, nullptr)) << "the stream itself is sound";
  fclose(f);
}

}  // namespace
