/*
 * Builds real containers with the container writer, runs the restore on them as a scripted user,
 * and compares what lands on the host disk with the description it was built from. A Stored tree
 * goes through the entry writers into a file on drive C:, Run restores it into D:\X, and the
 * Expect checks read the result back through both the host and the DOS layer. The path and
 * password buffers, the key profile and the DOS drive table are process-wide, so SetUp has to come
 * before anything here and TearDown resets state after each test.
 */
#include "tests/protect/unprotect_fixture.h"

#include <ftw.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "container/container.h"
#include "container/container_buffers.h"
#include "platform/dos/dos_attrib.h"
#include "platform/dos/dos_dirs.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_faults.h"
#include "platform/dos/dos_file_time.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_stream.h"
#include "platform/dos/dos_temp_file.h"

const char* const kPassword = "Open Sesame";

// Returns 1 for Esc and leaves *answer unset; returns 0 with 1 or 0 in *answer otherwise. Running
// out of answers does not advance next, so next counts answers used, not questions asked.
int Scripted_Question::Ask_YesNo(int16_t* answer) {
  if (on_ask) on_ask();
  char a = next < answers.size() ? answers[next++] : 'e';
  if (a == 'e') return 1;
  *answer = a == 'y' ? 1 : 0;
  return 0;
}

// The buffer must hold kPassSize bytes; a longer password is cut to fit, terminator included.
// Giving up leaves the buffer untouched.
bool Scripted_Password::Get_Password(char* buffer, const char*) {
  if (next >= given.size()) return false;
  std::snprintf(buffer, kPassSize, "%s", given[next++].c_str());
  return true;
}

Stored File_Of(const std::string& dos, const std::string& host, const std::string& data,
               uint8_t attrib) {
  Stored s;
  s.dos = dos;
  s.host = host;
  s.data = data;
  s.attrib = attrib;
  return s;
}

Stored Dir_Of(const std::string& dos, const std::string& host, std::vector<Stored> entries) {
  Stored s;
  s.dos = dos;
  s.host = host;
  s.dir = true;
  s.attrib = kDosAttrDirectory;
  s.entries = std::move(entries);
  return s;
}

std::string Pattern_Text(size_t n, unsigned seed) {
  std::string s(n, '\0');
  // Unsigned arithmetic wraps, so a seed gives the same bytes on each run. With seed 0, x goes
  // from 1 to 0x41C67EA6 and the first byte is 0xC6; the low bits are passed over because they
  // repeat soonest in such a generator.
  uint32_t x = seed * 2654435761u + 1;
  for (char& ch : s) {
    x = x * 1103515245u + 12345u;
    ch = static_cast<char>(x >> 16);
  }
  return s;
}

namespace {

// Entries without a host name are handed to the writers as null, not as an empty string.
const char* Host_Or_Null(const Stored& s) {
  return s.host.empty() ? nullptr : s.host.c_str();
}

// The entry record must come first, then the start of the content, then the encoded bytes. A
// failed ASSERT leaves only this function; the caller carries on with the test already marked
// failed.
void Write_File(FILE* out, const Stored& s) {
  CFS_File_Entry e;
  std::strncpy(e.name, s.dos.c_str(), sizeof e.name - 1);
  e.attrib = s.attrib;
  e.time = s.time;
  e.date = s.date;
  e.size = static_cast<int32_t>(s.data.size());
  ASSERT_TRUE(CFS_Write_File_Entry(out, &e, Host_Or_Null(s))) << s.dos;
  CFS_Content content;
  ASSERT_TRUE(CFS_Content_Begin(out, &content));
  std::string coded(s.data.size(), '\0');
  auto* plain = reinterpret_cast<const uint8_t*>(s.data.data());
  auto* code = reinterpret_cast<uint8_t*>(coded.data());
  ASSERT_TRUE(CFS_Content_Encode(&content, plain, code, s.data.size()));
  // An empty file gets its record and content start but no chunk.
  if (!coded.empty()) {
    ASSERT_TRUE(CFS_Write_Chunk(out, code, static_cast<int32_t>(coded.size())));
  }
}

void Write_Dir_Entry(FILE* out, const Stored& s) {
  CFS_Dir_Entry e;
  std::strncpy(e.name, s.dos.c_str(), sizeof e.name - 1);
  e.attrib = s.attrib;
  e.time = s.time;
  e.date = s.date;
  ASSERT_TRUE(CFS_Write_Dir_Entry(out, &e, Host_Or_Null(s))) << s.dos;
}

// Writes the file count, the files, the directory count, then each directory's record followed at
// once by its own content. A directory with two files and an empty subdirectory gives 2, both
// files, 1, the record, 0, 0.
void Write_Content(FILE* out, const Stored& dir) {
  uint16_t files = 0, dirs = 0;
  for (const Stored& s : dir.entries) ++(s.dir ? dirs : files);
  ASSERT_TRUE(CFS_Write_Count(out, files));
  for (const Stored& s : dir.entries)
    if (!s.dir) Write_File(out, s);
  ASSERT_TRUE(CFS_Write_Count(out, dirs));
  for (const Stored& s : dir.entries) {
    if (!s.dir) continue;
    Write_Dir_Entry(out, s);
    Write_Content(out, s);
  }
}

std::string Lower(const std::string& s) {
  std::string out = s;
  // tolower is undefined for negative values, hence the step through unsigned char.
  for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

}  // namespace

void Unprotect_Test::SetUp() {
  // The buffers are made once and shared by later tests. Only the pointer assigned last is
  // checked, so it stands for all three.
  if (!Pass_Block_Buffer) {
    Container_Path = static_cast<char*>(Secret_Alloc(kPathSize));
    CFS_Pass_Buffer = static_cast<char*>(Secret_Alloc(kPassSize));
    Pass_Block_Buffer = static_cast<char*>(Secret_Alloc(kPassSize));
  }
  CFS_New_Profile = kProfileFast;
  std::string message;
  std::string drives = "C=" + c.path() + ";D=" + d.path();
  ASSERT_EQ(Dos_InitFrom(drives.c_str(), "", d.path(), &message), 0) << message;
  password.given = {kPassword};
}

// Runs even when SetUp or the test body failed, so the global settings do not reach the next test.
void Unprotect_Test::TearDown() {
  Dos_ClearFaults();
  g_dos_temp_named = false;
  CFS_Forget_Container();
  CFS_Abandon_Container();
}

std::string Unprotect_Test::container_host() const {
  return c / Lower(container_name);
}

// FTW_DEPTH hands over a directory after its contents, when remove can delete it, and FTW_PHYS
// keeps links from being followed. The result is ignored, so a missing X does no harm.
void Unprotect_Test::Clear_Target() const {
  nftw((d / "X").c_str(),
       [](const char* p, const struct stat*, int, struct FTW*) { return remove(p); }, 16,
       FTW_DEPTH | FTW_PHYS);
}

void Unprotect_Test::Make_Container(CFS_Format format, uint8_t kind, const Stored& top,
                                    const std::string& name) {
  container_name = name;
  FILE* out = std::fopen(container_host().c_str(), "w+b");
  ASSERT_NE(out, nullptr);
  ASSERT_TRUE(CFS_Begin_Container_With(out, kPassword, format, kProfileFast, nullptr));
  ASSERT_TRUE(CFS_Write_Kind(out, kind));
  // A file container holds one entry without counts. A drive starts straight with the counts, so
  // the name of `top` is dropped; a tree puts the directory's record before them.
  if (kind == CFS_KIND_FILE) {
    Write_File(out, top);
  } else {
    if (kind == CFS_KIND_TREE) Write_Dir_Entry(out, top);
    Write_Content(out, top);
  }
  ASSERT_TRUE(CFS_Finish_Container(out));
  std::fclose(out);
  CFS_Forget_Container();
  std::snprintf(Container_Path, kPathSize, "C:\\%s", name.c_str());
}

void Unprotect_Test::Put_Container(const std::string& bytes, const std::string& name) {
  container_name = name;
  // The temporary stream is closed at the end of this statement, so the bytes are on disk before a
  // run opens them.
  std::ofstream(container_host(), std::ios::binary) << bytes;
  std::snprintf(Container_Path, kPathSize, "C:\\%s", name.c_str());
}

std::string Unprotect_Test::Container_Bytes() const {
  std::ifstream in(container_host(), std::ios::binary);
  if (!in) return "<missing>";
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Rewinds the scripts but not the recorded messages or counters, which a test running twice must
// clear itself.
int Unprotect_Test::Run(Op_Outcome* outcome, bool with_progress) {
  if (!d.Exists("X")) d.Dir("X");
  // Drives count from 0 for A:, so 3 is D:.
  Dos_SelectDisk(3);
  EXPECT_EQ(Dos_ChDir("D:\\X"), 0);
  password.next = 0;
  question.next = 0;
  User_Io io;
  io.console = &console;
  io.messages = &messages;
  io.question = &question;
  io.password = &password;
  io.abort = abort;
  io.progress = with_progress ? &progress : nullptr;
  if (before_run) before_run();
  return CFS_Unprotect(io, outcome);
}

std::string Unprotect_Test::Host_Name_Of(const Stored& s, bool kept_hosts) {
  return kept_hosts && !s.host.empty() ? s.host : Dos_NameToHost(Dos_LowerName(s.dos));
}

void Unprotect_Test::Expect_File(const std::string& path, const Stored& spec) const {
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  std::stringstream got;
  got << in.rdbuf();
  // Compared inside EXPECT_TRUE so that a mismatch prints a size rather than pages of binary data.
  EXPECT_TRUE(got.str() == spec.data) << path << " holds " << got.str().size() << " bytes";
  std::string dos;
  ASSERT_TRUE(Dos_FromHostPath(path, &dos)) << path;
  uint8_t attrib = 0;
  ASSERT_EQ(Dos_GetAttr(dos.c_str(), &attrib), 0) << dos;
  // The archive bit is left out of the comparison.
  const uint8_t kept = kDosAttrReadOnly | kDosAttrHidden | kDosAttrSystem;
  EXPECT_EQ(attrib & kept, spec.attrib & kept) << path;
  FILE* f = Dos_FOpen(dos.c_str(), "rb");
  ASSERT_NE(f, nullptr) << dos;
  uint16_t date = 0, time = 0;
  EXPECT_EQ(Dos_GetFileTime(f, &date, &time), 0);
  std::fclose(f);
  EXPECT_EQ(date, spec.date) << path;
  EXPECT_EQ(time, spec.time) << path;
}

void Unprotect_Test::Expect_Tree(const std::string& dir, const Stored& spec, bool kept_hosts,
                                 bool exactly) const {
  std::vector<std::string> names;
  for (const Stored& s : spec.entries) {
    std::string path = dir + "/" + Host_Name_Of(s, kept_hosts);
    names.push_back(Host_Name_Of(s, kept_hosts));
    struct stat st;
    // lstat, so that a symbolic link cannot pass for the file or directory it points to.
    ASSERT_EQ(lstat(path.c_str(), &st), 0) << path;
    if (s.dir) {
      EXPECT_TRUE(S_ISDIR(st.st_mode)) << path;
      Expect_Tree(path, s, kept_hosts, exactly);
    } else {
      EXPECT_TRUE(S_ISREG(st.st_mode)) << path;
      Expect_File(path, s);
    }
  }
  if (!exactly) return;
  std::sort(names.begin(), names.end());
  // `dir` must lie below the root of D:, since the root and its slash are cut off here.
  std::string rel = dir.substr(d.path().size() + 1);
  EXPECT_EQ(d.Names(rel), names) << dir;
}
