/*
 * Decides whether stored names may be used on disk, and applies that test to the whole body before
 * anything is restored. Restore_Check_Names walks the container with Name_Check, which pairs
 * entries with host names by position and adds up the file sizes, then sets the stream to where
 * the restore begins reading.
 */
#include <cstring>

#include "container/entry_name.h"
#include "container/open_container.h"
#include "platform/dos/dos_host_leaf.h"
#include "protect/unprotect_walk.h"

// A host name with a zero byte inside is refused: "ab", a zero and "cd" have size 5 but strlen 2,
// so C calls would see only "ab". An empty one passes, as the restore then derives a name from the
// DOS name.
const char* Restore_Name_Refusal(const char* dos_name, const std::string& host) {
  if (!CFS_Entry_Name_Valid(dos_name))
    return "Error: %s is no valid DOS name: it is not restored.\n";
  if (CFS_Entry_Name_Reserved(dos_name)) return "Error: %s names a device: it is not restored.\n";
  // Its host name must stay in the directory it is restored to.
  if (!host.empty() &&
      (host.size() != std::strlen(host.c_str()) || !Dos_HostLeafValid(host.c_str())))
    return "Error: the host name of %s is not valid: it is not restored.\n";
  return nullptr;
}

namespace {

class Name_Check final : public CFS_Walk_Visitor {
 public:
  Name_Check(const std::vector<std::string>& hosts, Op_Context& ctx) : hosts_(hosts), ctx_(ctx) {}
  bool File(const CFS_File_Entry& e, int64_t, int) override {
    content_ += e.size;
    Check(e.name);
    // True even after a refusal, so that the walk goes on to the remaining names; refused_ keeps
    // the verdict.
    return true;
  }
  bool Dir(const CFS_Dir_Entry& e, int64_t, int) override {
    Check(e.name);
    return true;
  }
  bool refused() const { return refused_; }
  int64_t content() const { return content_; }

 private:
  void Check(const char* name) {
    // Files and directories share one counter, in step with Restore_Walk::Next_Host; past the end
    // of the list the host name is empty.
    std::string host = next_ < hosts_.size() ? hosts_[next_] : std::string();
    ++next_;
    if (const char* refusal = Restore_Name_Refusal(name, host)) {
      ctx_.Print(refusal, name);
      refused_ = true;
    }
  }
  const std::vector<std::string>& hosts_;
  Op_Context& ctx_;
  size_t next_ = 0;
  bool refused_ = false;
  int64_t content_ = 0;
};

}  // namespace

bool Restore_Check_Names(CFS_Container* container, Op_Context& ctx, int64_t* content) {
  Name_Check check(CFS_Container_Host_Names(container), ctx);
  CFS_Walker walker = CFS_Container_Walker(container, kPassBlockBytes);
  walker.visitor = &check;
  bool walked = CFS_Walk_Container(&walker);
  if (content) *content = check.content();
  FILE* stream = CFS_Container_Stream(container);
  // The restore reads the kind byte from this offset, so a failed seek fails the check.
  return walked && !check.refused() && stream && fseeko(stream, kPassBlockBytes, SEEK_SET) == 0;
}
