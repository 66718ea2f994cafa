/*
 * Runs the protect operations on temporary drives and reads the resulting containers back for
 * comparison. SetUp prepares the global buffers, the drives and the scripted User_Io; Protect_Dir
 * and Protect_File then rescan the drives, build a selection, run the operation and free the
 * selection. Read takes the other direction: it opens a container with the test password and lets
 * a walker feed Collect, which turns each entry into a Stored_Item. Tree_Of captures the host
 * side, so a test can compare what is left with what was stored.
 */
#include "tests/protect/protect_fixture.h"

#include <fcntl.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <ctime>

#include "container/cipher.h"
#include "container/container_buffers.h"
#include "container/container_walk.h"
#include "container/container_writer.h"
#include "container/key_schedule.h"
#include "container/open_container.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_faults.h"
#include "platform/secret/secret_buffer.h"
#include "protect/protect_run.h"
#include "tree/file_list.h"
#include "tree/tree_paths.h"

namespace {

// Rebuilds full paths from a walk that reports only single names. It holds references to the
// stream and the name list, so the container must stay open while it is in use.
class Collect final : public CFS_Walk_Visitor {
 public:
  Collect(FILE* stream, const std::vector<std::string>& hosts, Read_Result* out)
      : stream_(stream), hosts_(hosts), out_(out) {}
  bool File(const CFS_File_Entry& e, int64_t pos, int) override {
    Stored_Item item = Item(e.name, e.attrib, e.date, e.time, false);
    // The content starts right behind the entry's header, so the header size is added to the
    // entry's position.
    if (fseeko(stream_, pos + kFileEntrySize, SEEK_SET) != 0) return false;
    CFS_Content content;
    if (!CFS_Content_Begin(stream_, &content)) return false;
    item.data.resize(static_cast<size_t>(e.size));
    // An empty file has nothing to read or decode, but its item is still recorded.
    if (e.size > 0) {
      if (fread(item.data.data(), 1, item.data.size(), stream_) != item.data.size()) return false;
      auto* bytes = reinterpret_cast<uint8_t*>(item.data.data());
      // Source and target are the same buffer: the data is decoded in place.
      if (!CFS_Content_Decode(&content, bytes, bytes, item.data.size())) return false;
    }
    out_->items.push_back(item);
    return true;
  }
  bool Dir(const CFS_Dir_Entry& e, int64_t, int) override {
    // The item is made before the name is pushed, so a directory's own path holds its parents and
    // its name just once.
    out_->items.push_back(Item(e.name, e.attrib, e.date, e.time, true));
    path_.push_back(e.name);
    host_path_.push_back(out_->items.back().host);
    return true;
  }
  bool Dir_End(int) override {
    if (!path_.empty()) path_.pop_back();
    if (!host_path_.empty()) host_path_.pop_back();
    return true;
  }

 private:
  // Joins the open directories and the name: B.TXT inside DOCS and SUB becomes "DOCS\SUB\B.TXT",
  // and its host path is joined the same way with '/'. It must run exactly once per entry, in walk
  // order, because index_ pairs entries with host names by position.
  Stored_Item Item(const char* name, uint8_t attrib, uint16_t date, uint16_t time, bool dir) {
    Stored_Item item;
    for (const std::string& p : path_) item.path += p + "\\";
    item.path += name;
    // When the name table is shorter than the walk, or empty, the host name stays "".
    item.host = index_ < hosts_.size() ? hosts_[index_] : "";
    for (const std::string& p : host_path_) item.host_path += p + "/";
    item.host_path += item.host;
    ++index_;
    item.is_dir = dir;
    item.attrib = attrib;
    item.date = date;
    item.time = time;
    return item;
  }
  FILE* stream_;
  const std::vector<std::string>& hosts_;
  Read_Result* out_;
  std::vector<std::string> path_;
  std::vector<std::string> host_path_;
  size_t index_ = 0;
};

Sel_List* Dir_Selection(const char* dos_dir) {
  DT_Node* node = DT_FindPath(dos_dir);
  EXPECT_NE(node, nullptr) << dos_dir << " is not in the tree model";
  return Sel_New(node);
}

}  // namespace

void Protect_Test::SetUp() {
  // The buffers are allocated by the first test and kept for the later ones; Pass_Block_Buffer
  // stands for all three.
  if (!Pass_Block_Buffer) {
    Container_Path = static_cast<char*>(Secret_Alloc(kPathSize));
    CFS_Pass_Buffer = static_cast<char*>(Secret_Alloc(kPassSize));
    Pass_Block_Buffer = static_cast<char*>(Secret_Alloc(kPassSize));
  }
  std::strcpy(CFS_Pass_Buffer, kTestPassword);
  CFS_New_Profile = kProfileFast;
  // A setting in the environment of the test run must not choose the format.
  unsetenv("CLF_FORMAT");
  std::string msg;
  std::string drives = "C=" + c.path() + ";D=" + d.path();
  ASSERT_EQ(Dos_InitFrom(drives.c_str(), SUITE_BUILD_DIR, c.path(), &msg), 0) << msg;
  Cur_Path[0] = 0;
  Home_Path[0] = 0;
  std::strcpy(Home_Path, "C:\\");
  // The tree model is global and would still describe the previous test's folders.
  DT_FreeAll();
  DT_InitDrives();
  // Messages and console share one sink, so sink.text holds both in the order they were written.
  io.messages = &sink;
  io.console = &sink;
  io.question = &question;
  io.abort = &poll;
  Set_Container("D:\\BOX.CLF");
}

void Protect_Test::TearDown() {
  // Faults go first, so one that has not fired yet cannot strike the cleanup below.
  Dos_ClearFaults();
  DT_FreeAll();
  CFS_Abandon_Container();
  CFS_Forget_Container();
  unsetenv("CLF_FORMAT");
}

// The model does not follow changes on the host, so it is dropped and read again to show files a
// test has just made.
void Protect_Test::Scan() {
  DT_FreeAll();
  DT_ScanDrive(DT_DriveOf('C'));
  DT_ScanDrive(DT_DriveOf('D'));
  DT_GoTo("C:\\");
}

void Protect_Test::Set_Container(const char* dos_path) {
  std::strcpy(Container_Path, dos_path);
}

Op_Outcome Protect_Test::Protect_Dir(const char* dos_dir, Protect_Options options, int* result) {
  // The scan must come before the selection, which points at a node of the model that Scan frees.
  Scan();
  Sel_List* sel = Dir_Selection(dos_dir);
  Op_Outcome outcome = Op_Outcome::kDone;
  int r = CFS_Protect_Dir(sel, io, options, &outcome);
  if (result) *result = r;
  CFS_FreeSel(sel);
  return outcome;
}

Op_Outcome Protect_Test::Protect_File(const char* dos_dir, const char* name,
                                      Protect_Options options, int* result) {
  Scan();
  Sel_List* sel = Dir_Selection(dos_dir);
  // With a null name the selection has no files, which is how a test asks for the case without a
  // choice.
  if (sel && name) {
    sel->files = new FT_Entry*[1];
    sel->files[0] = new FT_Entry{};
    // The entry starts zeroed and one byte less than its size is copied, so a long name is cut but
    // still ended by a zero.
    std::strncpy(sel->files[0]->name, name, sizeof sel->files[0]->name - 1);
    sel->count = 1;
  }
  Op_Outcome outcome = Op_Outcome::kDone;
  int r = CFS_Protect_File(sel, io, options, &outcome);
  if (result) *result = r;
  CFS_FreeSel(sel);
  return outcome;
}

// The result says opened only if the file exists, the password opens it and the whole walk
// succeeds. Items collected before a failed walk stay in the list.
Read_Result Protect_Test::Read(const std::string& host_path) {
  Read_Result r;
  FILE* f = fopen(host_path.c_str(), "rb");
  if (!f) return r;
  CFS_Container* box = CFS_Open_Stream(f, kTestPassword);
  if (!box) return r;
  r.opened = true;
  FILE* stream = CFS_Container_Stream(box);
  fseeko(stream, kPassBlockBytes, SEEK_SET);
  // The kind byte directly follows the password block. Reading it moves the stream, but the walker
  // gets its start offset separately.
  r.kind = static_cast<uint8_t>(fgetc(stream));
  Collect collect(stream, CFS_Container_Host_Names(box), &r);
  CFS_Walker walker = CFS_Container_Walker(box, kPassBlockBytes);
  walker.visitor = &collect;
  r.opened = CFS_Walk_Container(&walker);
  CFS_Close_Container(box);
  return r;
}

std::map<std::string, std::string> Protect_Test::Tree_Of(const TempDir& dir) {
  // The callback of nftw takes no user pointer, so the lambda reaches the result through statics.
  // That makes this function unfit for nested or parallel calls.
  static std::map<std::string, std::string>* out;
  static size_t skip;
  std::map<std::string, std::string> result;
  out = &result;
  // Covers the root path and the slash after it: with root "/tmp/x" it is 7, and
  // "/tmp/x/docs/a.txt" becomes "docs/a.txt". The root itself is shorter than that and is skipped.
  skip = dir.path().size() + 1;
  nftw(
      dir.path().c_str(),
      [](const char* p, const struct stat* st, int type, struct FTW*) {
        std::string path = p;
        if (path.size() < skip) return 0;
        std::string rel = path.substr(skip);
        // Only directories and regular files are recorded. With FTW_PHYS a symbolic link is
        // reported as itself, so it is left out.
        if (type == FTW_D) {
          (*out)[rel] = "<dir>";
        } else if (S_ISREG(st->st_mode)) {
          std::string data;
          if (FILE* f = fopen(p, "rb")) {
            char buf[65536];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
            fclose(f);
          }
          (*out)[rel] = data;
        }
        return 0;
      },
      16, FTW_PHYS);
  return result;
}

void Set_Local_Mtime(const std::string& host_path, int year, int month, int day, int hour,
                     int minute, int second) {
  struct tm t = {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // A negative value lets mktime work out whether daylight saving time applied on that date.
  t.tm_isdst = -1;
  struct timespec times[2] = {{mktime(&t), 0}, {mktime(&t), 0}};
  utimensat(AT_FDCWD, host_path.c_str(), times, 0);
}
