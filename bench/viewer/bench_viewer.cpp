// The viewer's End on a 1 GiB stored text file against what a user would
// do otherwise to see its end: `age -d` of the same file piped to
// `tail -n 15` (the peer must decrypt from the start, as our scan must
// decode it). Then Home after End, which must not scan again. The
// container is made with the real program's protect; the viewer runs
// in-process on the container the way View File opens it.
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/protect/bench_run.h"
#include "container/container.h"
#include "container/container_buffers.h"
#include "container/container_walk.h"
#include "container/open_container.h"
#include "platform/secret/secret_buffer.h"
#include "viewer/view_model.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int64_t kGiB = int64_t{1} << 30;
constexpr char kPassword[] = "Open Sesame";
constexpr int kRounds = 3;

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string Program_Dir() {
  char buf[PATH_MAX];
  // readlink adds no terminator, so the string is built from the returned length. On failure the
  // current directory stands in.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  return fs::path(std::string(buf, static_cast<size_t>(n))).parent_path();
}

// Text of `bytes` bytes: numbered lines of 20 to 120 characters, LF ends.
bool Write_Text(const std::string& path, int64_t bytes) {
  std::ofstream out(path, std::ios::binary);
  std::string block;
  const std::string words = "the quick brown fox jumps over the lazy dog while the cat sleeps ";
  // The fixed seed gives the same text on every run. It must not be zero, because the shifts and
  // XORs below would then yield zero for ever.
  uint64_t x = 0x9E3779B97F4A7C15ull;
  for (int64_t written = 0, line = 0; written < bytes; ++line) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    char number[24];
    snprintf(number, sizeof number, "%08lld ", static_cast<long long>(line));
    std::string text = number;
    // x % 101 is 0 to 100, which makes 20 to 120 characters before the line end. The nine
    // characters of the number count towards them.
    size_t length = 20 + x % 101;
    while (text.size() < length) text += words.substr(0, length - text.size());
    text += '\n';
    // The last line is cut so that the file has exactly the size asked for, even if it then lacks
    // its line end.
    if (written + static_cast<int64_t>(text.size()) > bytes)
      text.resize(static_cast<size_t>(bytes - written));
    block += text;
    written += static_cast<int64_t>(text.size());
    // Lines are gathered to about 1 MiB before they are written, which keeps the number of stream
    // writes low.
    if (block.size() >= (1u << 20)) {
      out << block;
      block.clear();
    }
  }
  out << block;
  // A failed write leaves its mark on the stream, so one test here also covers the blocks written
  // in the loop.
  return static_cast<bool>(out);
}

// Takes the first stored file and returns false to end the walk there. The content begins right
// after the file's entry, hence pos + kFileEntrySize; a content still at -1 means that no file was
// met.
struct First_File final : CFS_Walk_Visitor {
  CFS_File_Entry entry;
  int64_t content = -1;
  bool File(const CFS_File_Entry& e, int64_t pos, int) override {
    entry = e;
    content = pos + kFileEntrySize;
    return false;
  }
};

// Zero and negative times are passed over, so {0, 3, 2} gives 2. The result is 0 when nothing
// usable was measured, which callers must test before dividing.
double Best(const std::vector<double>& times) {
  double best = 0;
  for (double t : times)
    if (t > 0 && (best == 0 || t < best)) best = t;
  return best;
}

int Bench(const std::string& dir) {
  const std::string text = dir + "/notes.txt", clf = dir + "/notes.clf", log = dir + "/bench.log";
  const std::string key = dir + "/key.txt", aged = dir + "/notes.age";
  const std::string password_file = dir + "/password";
  // The unnamed stream is destroyed at the end of the statement, so the file is complete before
  // the program reads it.
  std::ofstream(password_file) << kPassword << "\n";
  if (!Write_Text(text, kGiB)) {
    fprintf(stderr, "bench_viewer: cannot write %s\n", text.c_str());
    return 1;
  }
  // --keep matters here: age encrypts the same text file afterwards.
  Timed made = Run_Program({Program_Dir() + "/../cofferlok", "protect", "--keep", "--password-file",
                            password_file, text, clf},
                           log);
  if (!made.ok) {
    fprintf(stderr, "bench_viewer: protect failed:\n%s", Tail(log, 8).c_str());
    return 1;
  }
  // The peer is optional. Without it the viewer is still timed and only the ratio is left out.
  bool peer = In_Path("age") && In_Path("age-keygen") && In_Path("tail");
  if (peer) {
    // The shell is needed for the inner command, which derives the public key from the key file.
    // Quote keeps a temporary folder with blanks or quotes in its path in one piece.
    peer = Run_Program({"age-keygen", "-o", key}, log).ok &&
           Run_Program({"sh", "-c",
                        "age -e -r \"$(age-keygen -y " + Quote(key) + ")\" -o " + Quote(aged) +
                            " " + Quote(text)},
                       log)
               .ok;
    if (!peer) fprintf(stderr, "bench_viewer: age could not encrypt:\n%s", Tail(log, 4).c_str());
  }

  // These two globals are set before the container is opened, and freed only after it is closed
  // and the last model is gone.
  CFS_Pass_Buffer = static_cast<char*>(Secret_Alloc(kPassSize));
  Pass_Block_Buffer = static_cast<char*>(Secret_Alloc(kPassSize));
  // With the file in the page cache, the opening time shows the work on the container and not the
  // speed of the disk.
  Warm(clf);
  auto opening = Clock::now();
  CFS_Container* container = CFS_Open_Stream(fopen(clf.c_str(), "rb"), kPassword);
  double open_s = Since(opening);
  if (!container) {
    fprintf(stderr, "bench_viewer: the container does not open\n");
    return 1;
  }
  First_File found;
  CFS_Walker walker = CFS_Container_Walker(container, kPassBlockBytes);
  // The walker holds only a pointer, so `found` has to outlive the walk.
  walker.visitor = &found;
  CFS_Walk_Container(&walker);
  if (found.content < 0) {
    fprintf(stderr, "bench_viewer: no stored file\n");
    return 1;
  }

  std::vector<double> end, home, age;
  bool right = true;
  for (int round = 0; round < kRounds; ++round) {
    Warm(clf);
    {
      // A new model for each round, so that End cannot profit from what an earlier round's model
      // had learned.
      View_Model model(container, found.content, found.entry);
      // Showing the first page is done before the clock starts, so End is charged only for its own
      // work.
      model.Command(kViewHome);
      auto start = Clock::now();
      int result = model.Command(kViewEnd);
      end.push_back(Since(start));
      // The checks come after the time is taken. One wrong round clears `right` for good, and the
      // benchmark then fails instead of printing times for a page that was not reached.
      right = right && result == kPageAtEnd && (model.Page(1).flags & kPageLast);
      start = Clock::now();
      result = model.Command(kViewHome);
      home.push_back(Since(start));
      // Write_Text numbers its lines from 0, so the top row after Home must begin with "00000000
      // ".
      right =
          right && (model.Page(1).flags & kPageFirst) && model.Shown(0).rfind("00000000 ", 0) == 0;
    }
    if (peer) {
      Warm(aged);
      Timed t = Run_Program(
          {"sh", "-c", "age -d -i " + Quote(key) + " " + Quote(aged) + " | tail -n 15 >/dev/null"},
          log);
      if (t.ok) age.push_back(t.seconds);
    }
  }
  CFS_Close_Container(container);
  Secret_Free(CFS_Pass_Buffer);
  Secret_Free(Pass_Block_Buffer);
  CFS_Pass_Buffer = Pass_Block_Buffer = nullptr;
  if (!right) {
    fprintf(stderr, "bench_viewer: End or Home did not reach the file's last or first page\n");
    return 1;
  }
  printf("bench: viewer-open-1g %.3f s (the check of the whole container, before anything shows)\n",
         open_s);
  printf("bench: viewer-end-1g %.3f s\n", Best(end));
  printf("bench: viewer-home-after-end %.3f ms (goal <= 10)\n", Best(home) * 1e3);
  if (peer && Best(age) > 0) {
    printf("bench: viewer-end-1g-age-tail %.3f s\n", Best(age));
    // Below 1 the viewer is faster: 1.2 s against 3.0 s prints 0.40, which meets the goal.
    printf("ratio: viewer-end-1g %.2f (goal <= 0.5)\n", Best(end) / Best(age));
  } else {
    printf("bench: viewer-end-1g ratio skipped (age, age-keygen or tail missing)\n");
  }
  return 0;
}

}  // namespace

int main() {
  std::string base = getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp";
  // The text and the age file take about 1 GiB each and the container lies beside them; the rest
  // is margin. Too little room counts as a skip, with status 0, and not as a failure.
  if (Free_Bytes(base) < 4 * kGiB) {
    printf("bench: viewer skipped (less than 4 GiB free in %s)\n", base.c_str());
    return 0;
  }
  std::string pattern = base + "/cofferlok-bench-viewer-XXXXXX";
  // mkdtemp replaces the X's inside the string itself, so `pattern` is the real folder name from
  // here on.
  if (!mkdtemp(pattern.data())) {
    fprintf(stderr, "bench_viewer: cannot make a folder in %s\n", base.c_str());
    return 1;
  }
  int rc = Bench(pattern);
  std::error_code ec;
  // The overload with an error code does not throw for a file system error, so a failed cleanup
  // cannot hide the benchmark's own status.
  fs::remove_all(pattern, ec);
  return rc;
}
