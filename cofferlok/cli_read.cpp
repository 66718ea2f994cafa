// list, cat and verify: readers of an opened container.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cofferlok/cli_open.h"
#include "cofferlok/cli_stored.h"
#include "cofferlok/cli_verbs.h"
#include "container/cipher.h"
#include "container/container_buffers.h"
#include "container/open_container.h"
#include "container/records.h"
#include "container/restorable.h"
#include "platform/dos/dos_path.h"
#include "platform/secret/secret_buffer.h"

namespace {

// Bytes of one read and one write of a stored file's content.
constexpr size_t kCatBlock = size_t{1} << 20;

// verify asks whether the tree can be restored at all: into a drive's root
// ("C:\\"), where its paths are shortest.
constexpr size_t kRootPathLength = 3;

// Asks for the state of standard output starting from kExitDone, so the result tells of the output
// alone. Callers use it where no earlier failure would be lost by taking its value.
int Output_Status(Cli_User_Io& cli) {
  cli.progress.Hide();
  return Cli_Stdout_Status(kExitDone, 0, false);
}

// Prints one line for each entry while the walk runs. Returning false once stdout has an error
// ends the walk, so a long listing is not carried on into a closed pipe.
class Lister final : public Stored_Walk {
 public:
  using Stored_Walk::Stored_Walk;

 private:
  bool On_File(const CFS_File_Entry& e, int64_t, const Stored_Path& path) override {
    printf("%10ld  %s  %s  %s\n", static_cast<long>(e.size), Stored_Stamp(e.date, e.time).c_str(),
           Stored_Attributes(e.attrib).c_str(), Stored_Path_Text(path).c_str());
    return !ferror(stdout);
  }
  bool On_Dir(const CFS_Dir_Entry& e, const Stored_Path& path) override {
    printf("%10s  %s  %s  %s/\n", "<DIR>", Stored_Stamp(e.date, e.time).c_str(),
           Stored_Attributes(e.attrib).c_str(), Stored_Path_Text(path).c_str());
    return !ferror(stdout);
  }
};

// The content of the file found, decoded, to standard output.
int Write_Content(const CFS_Container* container, const Stored_Finder& finder, Cli_User_Io& cli) {
  // The content begins right behind the fixed-size entry header, hence entry_pos + kFileEntrySize.
  // CFS_Content_Begin has to run at that position before the first block is decoded.
  FILE* stream = CFS_Container_Stream(container);
  CFS_Content content;
  if (fseeko(stream, finder.entry_pos + kFileEntrySize, SEEK_SET) != 0 ||
      !CFS_Content_Begin(stream, &content)) {
    Sink_Printf(&cli.errors, "cofferlok: cannot read the container\n");
    return kExitFailed;
  }
  std::vector<uint8_t> block(kCatBlock);
  int status = kExitDone;
  // Blocks are decoded in place and in stored order. A size of 2,621,440 goes out as 1,048,576
  // twice and then 524,288; a size of 0 skips the loop and leaves only the output check. A break
  // is polled before each block, so output ends between blocks.
  for (int64_t left = finder.entry.size; left > 0 && status == kExitDone;) {
    size_t n = left < static_cast<int64_t>(block.size()) ? static_cast<size_t>(left) : block.size();
    if (Cli_Interrupted()) {
      status = kExitInterrupted;
    } else if (fread(block.data(), 1, n, stream) != n ||
               !CFS_Content_Decode(&content, block.data(), block.data(), n)) {
      Sink_Printf(&cli.errors, "cofferlok: cannot read the container\n");
      status = kExitFailed;
    } else if (fwrite(block.data(), 1, n, stdout) != n) {
      // A short write takes its status from the output check, but it must not end as kExitDone
      // even if that check finds nothing to report.
      status = Output_Status(cli);
      if (status == kExitDone) status = kExitFailed;
    }
    left -= static_cast<int64_t>(n);
  }
  // The block still holds decoded content; every way out of the loop passes here before the vector
  // gives its memory back.
  Secret_Wipe(block.data(), block.size());
  if (status == kExitDone) status = Output_Status(cli);
  return status;
}

// Adds up what the closing line of verify shows. The callbacks never stop the walk themselves, so
// a walk that is not whole ended for another reason.
class Counter final : public Stored_Walk {
 public:
  using Stored_Walk::Stored_Walk;
  long files = 0, dirs = 0;
  int64_t bytes = 0;

 private:
  bool On_File(const CFS_File_Entry& e, int64_t, const Stored_Path&) override {
    ++files;
    bytes += e.size;
    return true;
  }
  bool On_Dir(const CFS_Dir_Entry&, const Stored_Path&) override {
    ++dirs;
    return true;
  }
};

}  // namespace

int Cli_List(const Cli_Command& command, Cli_User_Io& cli) {
  Cli_Open_End end;
  CFS_Container* container = Cli_Open(command, cli, &end);
  if (!container) return Cli_Open_Status(command, cli, end);
  Lister lister(container);
  bool whole = lister.Run();
  // Output comes first: a Lister that stopped on a write error also leaves the walk unfinished,
  // and that should be told as an output failure, not as a fault of the container. The walk and
  // then the end of the tree are looked at only while the status is still kExitDone.
  int status = Output_Status(cli);
  if (status == kExitDone && !whole) status = Cli_Walk_Status(command, cli, lister.walker());
  if (status == kExitDone && !CFS_Container_Intact(container)) {
    Sink_Printf(&cli.errors, "cofferlok: %s: damaged: the stored tree does not end as it should\n",
                command.operands[0].c_str());
    status = kExitFailed;
  }
  CFS_Close_Container(container);
  return status;
}

int Cli_Cat(const Cli_Command& command, Cli_User_Io& cli) {
  Cli_Open_End end;
  CFS_Container* container = Cli_Open(command, cli, &end);
  if (!container) return Cli_Open_Status(command, cli, end);
  const std::string& wanted = command.operands[1];
  Stored_Finder finder(container, wanted);
  bool whole = finder.Run();
  int status = kExitFailed;
  // found is tested before whole, because a walk that ends at its match need not reach the end of
  // the body. Only a whole walk without a match proves that the path is not stored.
  if (finder.found && finder.is_dir) {
    Sink_Printf(&cli.errors, "cofferlok: %s is a stored directory, not a file\n", wanted.c_str());
  } else if (finder.found) {
    status = Write_Content(container, finder, cli);
  } else if (!whole) {
    status = Cli_Walk_Status(command, cli, finder.walker());
  } else {
    Sink_Printf(&cli.errors, "cofferlok: %s holds no file %s (cofferlok list shows its paths)\n",
                command.operands[0].c_str(), wanted.c_str());
  }
  CFS_Close_Container(container);
  return status;
}

namespace {

// A refused container: the verdict on standard output, and why on standard
// error in the program's own form.
int Refuse(Cli_User_Io& cli, const char* name, const std::string& verdict,
           const std::string& cause) {
  printf("%s: %s\n", name, verdict.c_str());
  // Flushed so that the verdict leaves the stdio buffer before the cause is sent to the error
  // sink.
  fflush(stdout);
  Sink_Printf(&cli.errors, "cofferlok: %s: %s\n", name, cause.c_str());
  return kExitFailed;
}

}  // namespace

// Checks in stages, each relying on the one before: the container opens, the walk reaches an
// intact end, and the tree could be restored. The first stage that fails gives the verdict, and
// "sound" is printed only after all of them.
int Cli_Verify(const Cli_Command& command, Cli_User_Io& cli) {
  const char* name = command.operands[0].c_str();
  Cli_Open_End end;
  CFS_Open_Failure why;
  CFS_Container* container = Cli_Open(command, cli, &end, &why);
  if (!container) {
    if (end == Cli_Open_End::kInterrupted) return kExitInterrupted;
    if (end == Cli_Open_End::kWrongPassword)
      return Refuse(cli, name, "wrong password", "wrong password");
    // Without fitted() nothing is claimed about the bytes, so the verdict is "not verified" rather
    // than "damaged".
    const char* verdict = cli.password.fitted() ? "damaged" : "not verified";
    // A path that names no container, or a password not had, was told
    // already.
    if (why.cause == CFS_Open_Cause::kNone || why.cause == CFS_Open_Cause::kNoPassword) {
      printf("%s: %s\n", name, verdict);
      fflush(stdout);
      return kExitFailed;
    }
    return Refuse(cli, name, verdict, CFS_Open_Failure_Text(why));
  }
  CFS_Cipher* cipher = CFS_Active_Cipher();
  // Without an active cipher the container does not count as legacy, and the closing line carries
  // no note.
  bool legacy = cipher && cipher->Format() == CFS_FORMAT_LEGACY;
  Counter counter(container);
  bool whole = counter.Run();
  int status = kExitDone;
  CFS_Restore_Check restore;
  // Tested before the walk result, since a break also leaves the walk unfinished and would
  // otherwise be reported as damage.
  if (Cli_Interrupted()) {
    status = kExitInterrupted;
  } else if (!whole || !CFS_Container_Intact(container)) {
    std::string cause =
        std::string("damaged: ") + (whole ? "the stored tree does not end where the file ends"
                                          : CFS_Walk_Error_Text(counter.walker().error));
    status = Refuse(cli, name, cause, cause);
  } else if (!CFS_Check_Restorable(container, kRootPathLength, &restore)) {
    // Sound bytes, but not a tree unprotect could rebuild.
    std::string first = restore.refusals.empty()
                            ? CFS_Walk_Error_Text(restore.walk_error)
                            : CFS_Restore_Refusal_Text(restore.refusals.front());
    // Standard output gets one verdict line with the first reason, and the error sink gets them
    // all: three refusals make one line here and three there. With no refusals the reason is the
    // walk error, which the last branch sends once.
    printf("%s: cannot be restored: %s\n", name, first.c_str());
    fflush(stdout);
    for (const CFS_Restore_Refusal& refusal : restore.refusals)
      Sink_Printf(&cli.errors, "cofferlok: %s: cannot be restored: %s\n", name,
                  CFS_Restore_Refusal_Text(refusal).c_str());
    if (restore.refusals.empty())
      Sink_Printf(&cli.errors, "cofferlok: %s: cannot be restored: %s\n", name, first.c_str());
    status = kExitFailed;
  } else {
    printf("%s: sound: %ld files, %ld directories, %lld bytes%s\n", name, counter.files,
           counter.dirs, static_cast<long long>(counter.bytes),
           legacy ? " (legacy format: no check value, only its structure was checked)" : "");
  }
  CFS_Close_Container(container);
  // Only a good result is replaced by the output status; a failure or a break keeps its own.
  if (status == kExitDone) status = Output_Status(cli);
  return status;
}
