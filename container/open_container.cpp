/*
 * Turns a file plus a password into a handle that readers use to walk a checked container body.
 * Both ways in load the header, try the password and then run Checked, which makes the handle; one
 * asks a password source repeatedly, the other tries a single given password. The order matters,
 * because the header and password steps set up the active cipher, which belongs to no handle and
 * which Checked consults. A handle owns its stream, and closing it or failing after the header
 * step also drops that shared state.
 */
#include "container/open_container.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "container/cipher.h"
#include "container/container_buffers.h"
#include "container/container_header.h"
#include "container/prefetch.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_stream.h"
#include "platform/secret/secret_buffer.h"

struct CFS_Container {
  FILE* stream = nullptr;
  int64_t body_end = 0;
  bool intact = false;
  std::vector<std::string> host_names;
  std::unique_ptr<char[]> buffer;  // the stream's; freed after it is closed
};

namespace {

// Runs the one check of the whole file for the container just unlocked.
// Null when a secure container fails it, or memory runs out.
CFS_Container* Checked(FILE* stream, CFS_Check_Result* r) {
  // On a null return the stream is still open and still the caller's to close; ownership passes to
  // the handle only on success.
  CFS_Check_Container(stream, r);
  CFS_Cipher* cipher = CFS_Active_Cipher();
  bool secure = cipher && cipher->Format() == CFS_FORMAT_SECURE;
  // A secure container gets past here only with CFS_CHECK_OK, while a legacy one may go on with a
  // failed check and is then marked not intact.
  if (!cipher || (secure && r->status != CFS_CHECK_OK)) return nullptr;
  int64_t end = r->body_end;
  // A damaged legacy body is walked as far as it goes, up to the file's end.
  if (r->status != CFS_CHECK_OK && r->status != CFS_CHECK_TRAILING) end = CFS_Stream_Size(stream);
  // The check has moved the stream, so it is put back just after the password block. An end that
  // falls inside the header leaves no body to walk.
  if (end < kHeaderSize || fseeko(stream, kPassBlockBytes, SEEK_SET) != 0) return nullptr;
  auto* c = new (std::nothrow) CFS_Container{};
  if (!c) return nullptr;
  c->stream = stream;
  c->body_end = end;
  c->intact = r->status == CFS_CHECK_OK;
  c->host_names = std::move(r->host_names);
  // A moved-from vector has unspecified contents; clearing it leaves the caller's result with a
  // definite empty list.
  r->host_names.clear();
  return c;
}

// What the console says when a container fails its check.
const char* Refusal(CFS_Check_Status status) {
  switch (status) {
    case CFS_CHECK_IO:
      return "The file cannot be read to its end: nothing of it is used.\n";
    default:
      return "Changed or damaged since it was protected: nothing of it is used.\n";
  }
}

}  // namespace

CFS_Container* CFS_Open_Stream(FILE* stream, const char* password, CFS_Check_Result* check) {
  CFS_Check_Result local;
  CFS_Check_Result* r = check ? check : &local;
  *r = CFS_Check_Result{};
  // Set before anything can fail, so a bad header or a password that does not fit reports this
  // status; only Checked replaces it.
  r->status = CFS_CHECK_NOT_OPEN;
  if (!stream) return nullptr;
  CFS_Container* c = nullptr;
  CFS_Header_Info info;
  if (fseeko(stream, 0, SEEK_SET) == 0 && CFS_Load_Header(stream, &info) == CFS_HEADER_OK) {
    CFS_Prefetch prefetch;
    // The check reads the whole file right after the key derivation.
    if (info.format == CFS_FORMAT_SECURE) prefetch.Start(stream);
    bool fits = CFS_Try_Password(password) == CFS_PASS_OK;
    // Joins the prefetch thread while its descriptor is still open, since the failure branch below
    // closes the stream. Stopping a prefetch that was never started does nothing.
    prefetch.Stop();
    if (fits) c = Checked(stream, r);
  }
  if (!c) {
    fclose(stream);
    CFS_Forget_Container();
  }
  return c;
}

void CFS_Close_Container(CFS_Container* c) {
  if (!c) return;
  // The stream goes first: it may be using the buffer that the handle owns, which delete frees.
  if (c->stream) fclose(c->stream);
  delete c;
  CFS_Forget_Container();
}

FILE* CFS_Container_Stream(const CFS_Container* c) {
  return c ? c->stream : nullptr;
}

int64_t CFS_Container_Body_End(const CFS_Container* c) {
  return c ? c->body_end : 0;
}

bool CFS_Container_Intact(const CFS_Container* c) {
  return c && c->intact;
}

const std::vector<std::string>& CFS_Container_Host_Names(const CFS_Container* c) {
  // Static, so the reference returned for a null handle stays valid after the call.
  static const std::vector<std::string> none;
  return c ? c->host_names : none;
}

CFS_Walker CFS_Container_Walker(const CFS_Container* c, int64_t from) {
  CFS_Walker w;
  // The walker borrows the container's stream: making one moves the shared position, and it must
  // not be used after the container is closed.
  w.stream = CFS_Container_Stream(c);
  // A walker that could not be placed reads nothing.
  w.end = w.stream && fseeko(w.stream, from, SEEK_SET) == 0 ? c->body_end : -1;
  return w;
}

CFS_Container* CFS_Open_Container(Password_Source& password, Message_Sink& report,
                                  CFS_Open_Failure* why) {
  CFS_Open_Failure local;
  CFS_Open_Failure& failed = why ? *why : local;
  // A reused struct loses its earlier failure here, and after a successful opening the cause is
  // still kNone.
  failed = CFS_Open_Failure{};
  const char* path = Container_Path ? Container_Path : "";
  int err = 0;
  FILE* stream = Dos_FOpen(path, "rb", &err);
  // A restore reads many small entries and contents: one read of the
  // file per MiB instead of a few for each stored file. Declared after the
  // stream, closed on every path below before it goes.
  constexpr size_t kStreamBuffer = 1u << 20;
  std::unique_ptr<char[]> buffer(stream ? new (std::nothrow) char[kStreamBuffer] : nullptr);
  // setvbuf has to come before the first read of the stream. If the allocation or setvbuf fails,
  // opening simply goes on with the stream's default buffering.
  if (buffer && setvbuf(stream, buffer.get(), _IOFBF, kStreamBuffer) != 0) buffer.reset();
  if (!stream) {
    failed.cause = CFS_Open_Cause::kCannotOpen;
    failed.dos_error = err;
    Sink_Printf(&report, "Error Opening: %s\n%s", path, Dos_Cause_Line(err, path).c_str());
    return nullptr;
  }
  CFS_Header_Info info;
  switch (CFS_Load_Header(stream, &info)) {
    case CFS_HEADER_OK:
      break;
    case CFS_HEADER_NO_BUFFER:
      failed.cause = CFS_Open_Cause::kNoMemory;
      fclose(stream);
      Sink_Printf(&report, "Memory Error\n");
      return nullptr;
    case CFS_HEADER_UNKNOWN_PROFILE:
      failed.cause = CFS_Open_Cause::kUnknownProfile;
      failed.profile = info.profile;
      fclose(stream);
      Sink_Printf(&report, "Error Opening: %s\n", path);
      Sink_Printf(&report, "Unknown key profile %u: made by a newer program?\n", info.profile);
      return nullptr;
    case CFS_HEADER_UNKNOWN_FORMAT:
      failed.cause = CFS_Open_Cause::kUnknownFormat;
      fclose(stream);
      Sink_Printf(&report, "Error Opening: %s\n", path);
      Sink_Printf(&report, "Not a Cofferlok file of a known format.\n");
      return nullptr;
    case CFS_HEADER_SHORT:
      failed.cause = CFS_Open_Cause::kTooShort;
      fclose(stream);
      Sink_Printf(&report, "Error Opening: %s\n", path);
      Sink_Printf(&report, "Not a Cofferlok file: too short.\n");
      return nullptr;
  }
  if (!CFS_Pass_Buffer) {
    failed.cause = CFS_Open_Cause::kNoMemory;
    fclose(stream);
    Sink_Printf(&report, "Memory Error\n");
    return nullptr;
  }
  // The check reads the whole file once the password fits; its front is
  // fetched while the password is typed and its key derived.
  CFS_Prefetch prefetch;
  if (info.format == CFS_FORMAT_SECURE) prefetch.Start(stream);
  for (;;) {
    // The password source expects a cleared buffer, so this is repeated for each attempt.
    std::memset(CFS_Pass_Buffer, 0, kPassSize);
    bool entered = password.Get_Password(CFS_Pass_Buffer, kReadPrompt);
    // When nothing was entered, CFS_PASS_WRONG is only a filler: the test of entered below ends
    // the loop before it could count as a wrong try.
    CFS_Pass_Result result = entered ? CFS_Try_Password(CFS_Pass_Buffer) : CFS_PASS_WRONG;
    // The typed password is not needed once it has been checked.
    Secret_Wipe(CFS_Pass_Buffer, kPassSize);
    if (!entered || result == CFS_PASS_ERROR) {
      password.Password_Done();
      prefetch.Stop();  // before its descriptor goes
      fclose(stream);
      CFS_Forget_Container();
      failed.cause = entered ? CFS_Open_Cause::kNoMemory : CFS_Open_Cause::kNoPassword;
      if (entered) Sink_Printf(&report, "Memory Error\n");
      return nullptr;
    }
    if (result == CFS_PASS_OK) break;
    // Only a wrong password gets here. The loop sets no limit on attempts; it ends when one fits,
    // the source gives up or an error occurs.
    password.Password_Wrong();
  }
  password.Password_Done();
  prefetch.Stop();
  CFS_Check_Result check;
  CFS_Container* c = Checked(stream, &check);
  if (c) {
    // Moving the pointer leaves the array where it is, so the stream's buffer stays valid. Left in
    // the local, it would be freed on return with the stream still open.
    c->buffer = std::move(buffer);
    return c;
  }
  CFS_Cipher* cipher = CFS_Active_Cipher();
  // Worked out before CFS_Forget_Container drops the cipher it looks at. A secure container with
  // CFS_CHECK_BAD_MAC gives kCheck; one whose check was CFS_CHECK_OK but whose handle could not be
  // allocated gives kNoMemory.
  bool refused = cipher && cipher->Format() == CFS_FORMAT_SECURE && check.status != CFS_CHECK_OK;
  fclose(stream);
  CFS_Forget_Container();
  failed.cause = refused ? CFS_Open_Cause::kCheck : CFS_Open_Cause::kNoMemory;
  failed.check = check.status;
  // Nothing is printed for a stopped check, but the failure struct is already filled in for the
  // caller.
  if (check.status == CFS_CHECK_STOPPED) return nullptr;  // the user knows
  if (refused) {
    Sink_Printf(&report, "Error Opening: %s\n", path);
    Sink_Printf(&report, "%s", Refusal(check.status));
  } else {
    Sink_Printf(&report, "Memory Error\n");
  }
  return nullptr;
}

std::string CFS_Open_Failure_Text(const CFS_Open_Failure& why) {
  switch (why.cause) {
    case CFS_Open_Cause::kNone:
      return "opened";
    case CFS_Open_Cause::kCannotOpen:
      return std::string("cannot be opened: ") + Dos_Cause(why.dos_error);
    case CFS_Open_Cause::kNoMemory:
      return "out of memory";
    case CFS_Open_Cause::kUnknownProfile:
      return "unknown key profile " + std::to_string(why.profile) + ": made by a newer program?";
    case CFS_Open_Cause::kUnknownFormat:
      return "not a Cofferlok file of a known format";
    case CFS_Open_Cause::kTooShort:
      return "not a Cofferlok file: too short";
    case CFS_Open_Cause::kNoPassword:
      return "no password was given";
    // The one cause that leaves this switch without a text; the check status picks the phrase
    // below.
    case CFS_Open_Cause::kCheck:
      break;
  }
  switch (why.check) {
    case CFS_CHECK_BAD_MAC:
      return "damaged: its check value does not match (changed, damaged, cut short or added to "
             "since it was protected)";
    case CFS_CHECK_TOO_SHORT:
      return "damaged: cut short (too short for its header and check value)";
    case CFS_CHECK_IO:
      return "cannot be read to its end";
    case CFS_CHECK_BAD_BODY:
      return "damaged: its stored tree does not hold together";
    case CFS_CHECK_BAD_NAMES:
      return "damaged: its name table does not match its entries";
    case CFS_CHECK_STOPPED:
      return "the check was stopped";
    default:
      return CFS_Check_Text(why.check);
  }
}
