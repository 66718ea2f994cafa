// Speed of the container transforms, the check value, the protect path of
// one file (chunk loop against the pump), the key derivation, and the
// secure transform beside OpenSSL's ChaCha20.
#include <fcntl.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "container/container.h"
#include "container/container_buffers.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds_Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// 256 MiB is a whole number of chunks: 268435456 / 4096 = 65536 rounds, so the bytes encoded match
// the figure divided by the time.
constexpr size_t kBytes = 256u << 20;

// Bytes per second of encoding kBytes in 4096-byte chunks.
double Content_Speed() {
  // No format is passed in. The transform measured is the one set up by the latest
  // CFS_Begin_Container_With, so main has to begin a container of the wanted format just before
  // each call.
  std::vector<uint8_t> in(kChunkSize, 0x5A), out(kChunkSize);
  CFS_Content c;
  FILE* f = tmpfile();
  CFS_Content_Begin(f, &c);
  // Encoding takes only the content state and memory buffers, so the file can go before the clock
  // starts and no disk work enters the figure.
  fclose(f);
  auto start = Clock::now();
  for (size_t done = 0; done < kBytes; done += kChunkSize)
    CFS_Content_Encode(&c, in.data(), out.data(), kChunkSize);
  return kBytes / Seconds_Since(start);
}

// A container holding one file of size bytes, written through the writer.
FILE* Big_Container(size_t size, CFS_Mac_Kind mac) {
  // The writer calls have a fixed order: container header, kind, file entry, content state,
  // chunks, finish. The size must fit an int32_t and be a multiple of kChunkSize, since the loop
  // writes whole chunks; 128 MiB gives 32768 of them. The caller closes the returned stream, which
  // also deletes the temporary file.
  FILE* f = tmpfile();
  CFS_Begin_Container_With(f, "bench", CFS_FORMAT_SECURE, kProfileFast, nullptr, mac);
  CFS_Write_Kind(f, CFS_KIND_FILE);
  CFS_File_Entry e;
  std::strcpy(e.name, "BIG.BIN");
  e.size = static_cast<int32_t>(size);
  CFS_Write_File_Entry(f, &e);
  CFS_Content c;
  CFS_Content_Begin(f, &c);
  std::vector<uint8_t> in(kChunkSize, 1), out(kChunkSize);
  for (size_t done = 0; done < size; done += kChunkSize) {
    CFS_Content_Encode(&c, in.data(), out.data(), kChunkSize);
    CFS_Write_Chunk(f, out.data(), kChunkSize);
  }
  CFS_Finish_Container(f);
  return f;
}

// The protect path of one file of `size` bytes in the page cache: the
// container written (chunk by chunk as the operations did, or through the
// pump), made durable, its pages dropped and checked as the device holds
// it. Seconds, or 0 when something failed.
double Write_Path(FILE* source, size_t size, bool pump) {
  FILE* out = tmpfile();
  // Static because the stream uses the buffer until fclose, and a megabyte is a lot for the stack.
  // setvbuf has to come before any other operation on the stream.
  static char out_buffer[1 << 20];
  setvbuf(out, out_buffer, _IOFBF, sizeof out_buffer);  // a buffer of its own, or stdio takes 4 KiB
  // Each run leaves the source at its end; without the rewind the next run would find nothing to
  // read.
  rewind(source);
  auto start = Clock::now();
  bool ok = CFS_Begin_Container_With(out, "bench", CFS_FORMAT_SECURE, kProfileFast, nullptr) &&
            CFS_Write_Kind(out, CFS_KIND_FILE);
  CFS_File_Entry e;
  std::strcpy(e.name, "BIG.BIN");
  e.size = static_cast<int32_t>(size);
  CFS_Content c;
  ok = ok && CFS_Write_File_Entry(out, &e) && CFS_Content_Begin(out, &c);
  if (pump) {
    CFS_Pump p;
    p.from = source;
    p.to = out;
    p.content = &c;
    p.size = static_cast<uint32_t>(size);
    // The pump asks this whether to give up; here it is told to carry on every time.
    p.stop = [] { return false; };
    ok = ok && CFS_Content_Pump(p) == CFS_PUMP_OK;
  } else {
    uint8_t plain[kChunkSize], coded[kChunkSize];
    for (int32_t left = e.size; ok && left > 0;) {
      int32_t n = 0;
      // A read of zero bytes counts as failure. Otherwise a source shorter than e.size would leave
      // the count unchanged and the loop would not end.
      ok = CFS_Read_Chunk(source, plain, left, &n) && n > 0 &&
           CFS_Content_Encode(&c, plain, coded, static_cast<size_t>(n)) &&
           CFS_Write_Chunk(out, coded, n);
      left -= n;
    }
  }
  // Finishing stands first in the chain so that it runs even after an earlier step failed; fsync
  // is reached only when all went well.
  ok = CFS_Finish_Container(out) && ok && fsync(fileno(out)) == 0;
  // The kernel drops only clean pages, so this has to follow the fsync. The check after it then
  // reads from the device instead of from memory.
  posix_fadvise(fileno(out), 0, 0, POSIX_FADV_DONTNEED);
  ok = ok && CFS_Check_Container(out, nullptr);
  double seconds = Seconds_Since(start);
  fclose(out);
  return ok ? seconds : 0;
}

// OpenSSL's ChaCha20 in bytes per second from `openssl speed`, or 0.
double Openssl_Speed() {
  int pipe_fd[2];
  if (pipe(pipe_fd) != 0) return 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fd[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, pipe_fd[0]);
  const char* argv[] = {"openssl", "speed", "-seconds", "1",    "-bytes",
                        "16384",   "-evp",  "chacha20", nullptr};
  pid_t pid;
  int rc = posix_spawnp(&pid, "openssl", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its write end, or the read loop below would wait for an end of file
  // that never comes.
  close(pipe_fd[1]);
  std::string output;
  if (rc == 0) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipe_fd[0], buffer, sizeof buffer)) > 0) output.append(buffer, n);
    int status;
    // Waiting comes after the pipe is drained; a child blocked on a full pipe would never exit.
    waitpid(pid, &status, 0);
  }
  close(pipe_fd[0]);
  // "type  16384 bytes" (or the whole table), then "ChaCha20  3250880.51k".
  std::istringstream lines(output);
  std::string line;
  int column = -1;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    // Finds which figure belongs to 16384 bytes. In a full table with 16, 64, 256, 1024, 8192 and
    // 16384, the 8192 entry first sets column 4 and 16384 then replaces it with 5. The figure sits
    // one word further on, after the row's name, so it is w[6]. With only 16384 in the header,
    // column is 0 and the figure is w[1].
    if (!w.empty() && w[0] == "type") {
      int col = 0;
      for (size_t i = 1; i + 1 < w.size(); ++i)
        if (w[i + 1] == "bytes") {
          if (w[i] == "16384" || (w[i] == "8192" && column < 0)) column = col;
          ++col;
        }
    } else if (column >= 0 && !w.empty() && strcasecmp(w[0].c_str(), "chacha20") == 0 &&
               static_cast<int>(w.size()) > column + 1) {
      // atof stops at the trailing k, which stands for thousands: 3250880.51k becomes about 3.25e9
      // bytes per second.
      return atof(w[column + 1].c_str()) * 1000.0;
    }
  }
  return 0;
}

}  // namespace

int main() {
  // Both buffers are set up before the first container call and freed after the last one.
  Pass_Block_Buffer = static_cast<char*>(Secret_Alloc(kPassSize));
  CFS_Pass_Buffer = static_cast<char*>(Secret_Alloc(kPassSize));

  // This container is begun only to select the legacy format for Content_Speed; nothing more is
  // written to it.
  FILE* legacy = tmpfile();
  CFS_Begin_Container_With(legacy, "bench", CFS_FORMAT_LEGACY, 0, nullptr);
  fclose(legacy);
  printf("bench: legacy-transform %.1f MB/s\n", Content_Speed() / 1e6);

  FILE* secure = tmpfile();
  CFS_Begin_Container_With(secure, "bench", CFS_FORMAT_SECURE, kProfileFast, nullptr);
  fclose(secure);
  double ours = Content_Speed();
  printf("bench: secure-transform %.1f MB/s\n", ours / 1e6);

  // The whole check (MAC pass and walk) of a container in the page cache.
  const size_t mac_size = 128u << 20;
  const struct {
    const char* name;
    CFS_Mac_Kind mac;
  } checks[] = {{"container-mac", CFS_MAC_BLAKE2B}, {"container-mac-poly1305", CFS_MAC_POLY1305}};
  // Collects the container checks and the write paths for the exit code. A failed openssl run only
  // prints a message and leaves it alone.
  bool ok = true;
  for (const auto& check : checks) {
    FILE* big = Big_Container(mac_size, check.mac);
    CFS_Check_Result r;
    auto start = Clock::now();
    bool checked = CFS_Check_Container(big, &r);
    double mac_seconds = Seconds_Since(start);
    fclose(big);
    if (!checked)
      fprintf(stderr, "bench_container: %s: check failed: %s\n", check.name,
              CFS_Check_Text(r.status));
    ok = ok && checked;
    printf("bench: %s %.1f MB/s\n", check.name, mac_size / mac_seconds / 1e6);
  }

  // Best of three, taking turns: the disk is shared.
  const size_t path_size = 512u << 20;
  FILE* source = tmpfile();
  static char source_buffer[1 << 20];
  setvbuf(source, source_buffer, _IOFBF, sizeof source_buffer);
  {
    std::vector<uint8_t> block(1u << 20);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 131 + 7);
    for (size_t done = 0; done < path_size; done += block.size())
      fwrite(block.data(), 1, block.size(), source);
    // fflush hands the last buffered bytes to the kernel and fsync puts them on the device, so
    // that writing the source back does not overlap with the timed runs.
    fflush(source);
    fsync(fileno(source));
  }
  double loop_best = 0, pump_best = 0;
  for (int round = 0; round < 3; ++round) {
    sync();
    double loop = Write_Path(source, path_size, false);
    sync();
    double pump = Write_Path(source, path_size, true);
    // Zero means a failed run on the right and no result yet on the left. Times of 2.0, 0 and 1.8
    // give 1.8.
    if (loop > 0 && (loop_best == 0 || loop < loop_best)) loop_best = loop;
    if (pump > 0 && (pump_best == 0 || pump < pump_best)) pump_best = pump;
  }
  fclose(source);
  ok = ok && loop_best > 0 && pump_best > 0;
  if (loop_best > 0)
    printf("bench: write-path-chunk-loop %.0f MB/s\n", path_size / loop_best / 1e6);
  if (pump_best > 0) printf("bench: write-path-pump %.0f MB/s\n", path_size / pump_best / 1e6);

  const CFS_Kdf_Profile* profile = CFS_Kdf_Find(kProfileDefault);
  const uint8_t salt[kSaltSize] = {};
  const int rounds = 3;
  auto start = Clock::now();
  for (int i = 0; i < rounds; ++i) CFS_Free_Keys(CFS_Derive_Keys("bench", salt, *profile));
  printf("bench: key-derivation %.0f ms\n", Seconds_Since(start) * 1000.0 / rounds);

  double theirs = Openssl_Speed();
  // OpenSSL's speed over ours, so above 1 means OpenSSL is faster: 3000 against 2000 MB/s gives
  // 1.50, just within the goal.
  if (theirs > 0 && ours > 0)
    printf("ratio: secure-vs-openssl-chacha20 %.2f (goal <= 1.5)\n", theirs / ours);
  else
    fprintf(stderr, "bench_container: openssl speed gave no figure\n");

  CFS_Forget_Container();
  Secret_Free(Pass_Block_Buffer);
  Secret_Free(CFS_Pass_Buffer);
  Pass_Block_Buffer = CFS_Pass_Buffer = nullptr;
  return ok ? 0 : 1;
}
