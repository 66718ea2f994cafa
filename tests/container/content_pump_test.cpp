// The bulk pump of one content: the same bytes as the 4096-byte chunk
// loop in both formats and both directions, on the caller's thread and on
// three; the stop question before every chunk; short sources, read and
// write faults, and what was written when it ended early.
#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>

#include "container_test_util.h"
#include "platform/dos/dos_faults.h"

namespace {

constexpr uint32_t kMiB = 1u << 20;
constexpr char kPassword[] = "pump";

struct Counted_Progress final : Progress_Sink {
  int64_t bytes = 0;
  void Total(int64_t) override {}
  void Advance(int64_t n) override { bytes += n; }
  void Finish() override {}
};

struct Outcome {
  Bytes container;  // the stream as it stands when the pump returns, or finished
  CFS_Pump_Status status = CFS_PUMP_OK;
  uint32_t done = 0;
  long polls = 0;
  int64_t progressed = 0;
  bool finished = false;
};

// Header, kind and entry of a one-file container, the content started.
void Begin_One_File(FILE* out, CFS_Format format, uint32_t size, CFS_Content* c) {
  ASSERT_TRUE(CFS_Begin_Container_With(out, kPassword, format, kProfileFast, kReferenceSalt));
  ASSERT_TRUE(CFS_Write_Kind(out, CFS_KIND_FILE));
  CFS_File_Entry e;
  std::strcpy(e.name, "DATA.BIN");
  e.size = static_cast<int32_t>(size);
  ASSERT_TRUE(CFS_Write_File_Entry(out, &e));
  ASSERT_TRUE(CFS_Content_Begin(out, c));
}

// The chunk loop the operations ran before the pump.
Bytes Protect_By_Chunks(CFS_Format format, const Bytes& data) {
  FILE* out = tmpfile();
  CFS_Content c;
  Begin_One_File(out, format, static_cast<uint32_t>(data.size()), &c);
  uint8_t coded[kChunkSize];
  for (size_t at = 0; at < data.size(); at += kChunkSize) {
    size_t n = std::min<size_t>(kChunkSize, data.size() - at);
    EXPECT_TRUE(CFS_Content_Encode(&c, data.data() + at, coded, n));
    EXPECT_TRUE(CFS_Write_Chunk(out, coded, static_cast<int32_t>(n)));
  }
  EXPECT_TRUE(CFS_Finish_Container(out));
  Bytes bytes = Bytes_Of(out);
  fclose(out);
  return bytes;
}

// The pump from a source holding `data` for an entry of `size` bytes;
// poll number `stop_at` says stop (0: none); `fault` is set just before.
Outcome Protect_By_Pump(CFS_Format format, const Bytes& data, uint32_t size, long stop_at = 0,
                        void (*fault)() = nullptr) {
  Outcome o;
  FILE* src = Stream_Of(data);
  FILE* out = tmpfile();
  CFS_Content c;
  Begin_One_File(out, format, size, &c);
  Counted_Progress progress;
  CFS_Pump p;
  p.from = src;
  p.to = out;
  p.content = &c;
  p.size = size;
  p.stop = [&] { return ++o.polls == stop_at; };
  p.progress = &progress;
  if (fault) fault();
  o.status = CFS_Content_Pump(p, &o.done);
  Dos_ClearFaults();
  o.progressed = progress.bytes;
  if (o.status == CFS_PUMP_OK)
    o.finished = CFS_Finish_Container(out);
  else
    fflush(out);
  o.container = Bytes_Of(out);
  CFS_Abandon_Container();
  fclose(out);
  fclose(src);
  return o;
}

// The content of a one-file container, restored by the pump.
Bytes Unprotect_By_Pump(const Bytes& container, CFS_Pump_Status* status) {
  CFS_Container* opened = CFS_Open_Stream(Stream_Of(container), kPassword);
  EXPECT_NE(opened, nullptr);
  if (!opened) return {};
  FILE* s = CFS_Container_Stream(opened);
  CFS_File_Entry e;
  EXPECT_TRUE(fseeko(s, kHeaderSize, SEEK_SET) == 0 && CFS_Read_File_Entry(s, &e));
  CFS_Content c;
  EXPECT_TRUE(CFS_Content_Begin(s, &c));
  FILE* target = tmpfile();
  CFS_Pump p;
  p.into_container = false;
  p.from = s;
  p.to = target;
  p.content = &c;
  p.size = static_cast<uint32_t>(e.size);
  *status = CFS_Content_Pump(p);
  fflush(target);
  Bytes restored = Bytes_Of(target);
  fclose(target);
  CFS_Close_Container(opened);
  return restored;
}

uint32_t Chunks(uint32_t bytes) {
  return (bytes + kChunkSize - 1) / kChunkSize;
}

struct Pump_Case {
  CFS_Format format;
  uint32_t size;
};

void PrintTo(const Pump_Case& k, std::ostream* os) {
  *os << (k.format == CFS_FORMAT_LEGACY ? "legacy " : "secure ") << k.size;
}

class Pump_Bytes : public Container_Test, public ::testing::WithParamInterface<Pump_Case> {};

TEST_P(Pump_Bytes, SameBytesAsTheChunkLoopAndRestoredByIt) {
  const Pump_Case& k = GetParam();
  Bytes data = Pattern(k.size, 7);
  Outcome pumped = Protect_By_Pump(k.format, data, k.size);
  ASSERT_EQ(pumped.status, CFS_PUMP_OK);
  EXPECT_TRUE(pumped.finished);
  EXPECT_EQ(pumped.done, k.size);
  EXPECT_EQ(pumped.polls, Chunks(k.size)) << "one question before every chunk";
  EXPECT_EQ(pumped.progressed, k.size);
  EXPECT_TRUE(pumped.container == Protect_By_Chunks(k.format, data)) << "bytes differ";

  CFS_Pump_Status status = CFS_PUMP_CIPHER_FAILED;
  Bytes restored = Unprotect_By_Pump(pumped.container, &status);
  EXPECT_EQ(status, CFS_PUMP_OK);
  EXPECT_TRUE(restored == data) << "restored " << restored.size() << " bytes";
}

const uint32_t kThreaded = kPumpThreadedFrom;

INSTANTIATE_TEST_SUITE_P(
    Sizes, Pump_Bytes,
    ::testing::Values(Pump_Case{CFS_FORMAT_SECURE, 0}, Pump_Case{CFS_FORMAT_SECURE, 1},
                      Pump_Case{CFS_FORMAT_SECURE, 4095}, Pump_Case{CFS_FORMAT_SECURE, 4097},
                      Pump_Case{CFS_FORMAT_SECURE, kMiB + 4097},
                      Pump_Case{CFS_FORMAT_SECURE, kThreaded},
                      Pump_Case{CFS_FORMAT_SECURE, kThreaded + 3 * kMiB + 100},
                      Pump_Case{CFS_FORMAT_LEGACY, 4097}, Pump_Case{CFS_FORMAT_LEGACY, kMiB - 1},
                      Pump_Case{CFS_FORMAT_LEGACY, kThreaded + kMiB + 129}),
    [](const ::testing::TestParamInfo<Pump_Case>& p) {
      return std::string(p.param.format == CFS_FORMAT_LEGACY ? "Legacy" : "Secure") +
             std::to_string(p.param.size);
    });

// How a pump ended early, and that the container then holds exactly the
// chunks that went through.
struct Early_Case {
  const char* name;
  uint32_t size;    // the entry's
  uint32_t source;  // bytes the source holds
  long stop_at;     // 0: never
  void (*fault)();  // set just before the pump
  CFS_Pump_Status status;
  uint32_t done;
  long polls;  // -1: the caller may have coded a few blocks ahead of the failed write
};

void Read_Fault_2() {
  Dos_InjectFault(Dos_Call::kRead, 2, EIO);
}
void Write_Fault_2() {
  Dos_InjectFault(Dos_Call::kWrite, 2, ENOSPC);
}

void PrintTo(const Early_Case& k, std::ostream* os) {
  *os << k.name;
}

class Pump_Early : public Container_Test, public ::testing::WithParamInterface<Early_Case> {};

TEST_P(Pump_Early, EndsWhereTheChunkLoopWould) {
  const Early_Case& k = GetParam();
  Outcome o = Protect_By_Pump(CFS_FORMAT_SECURE, Pattern(k.source, 3), k.size, k.stop_at, k.fault);
  EXPECT_EQ(o.status, k.status);
  EXPECT_EQ(o.done, k.done);
  if (k.polls >= 0) {
    EXPECT_EQ(o.polls, k.polls);
  }
  EXPECT_FALSE(o.finished);
  // Header, kind byte and entry, then the chunks that went through.
  if (k.status != CFS_PUMP_WRITE_FAILED) {
    EXPECT_EQ(o.container.size(), 34u + 22u + k.done);
    EXPECT_EQ(o.progressed, k.done);
  }
}

constexpr uint32_t kBig = kThreaded + 2 * kMiB;

INSTANTIATE_TEST_SUITE_P(
    Cases, Pump_Early,
    ::testing::Values(
        Early_Case{"StopBeforeTheFirstChunk", 10000, 10000, 1, nullptr, CFS_PUMP_STOPPED, 0, 1},
        Early_Case{"StopAtTheThirdChunk", 10000, 10000, 3, nullptr, CFS_PUMP_STOPPED, 8192, 3},
        Early_Case{"StopInsideTheSecondBlock", kBig, kBig, 300, nullptr, CFS_PUMP_STOPPED,
                   299 * 4096, 300},
        // The chunk loop stores the short last chunk, asks once more and
        // meets the end.
        Early_Case{"SourceShorter", 10000, 5000, 0, nullptr, CFS_PUMP_READ_FAILED, 5000, 3},
        Early_Case{"SourceShorterThreaded", kBig, kThreaded - 100, 0, nullptr, CFS_PUMP_READ_FAILED,
                   kThreaded - 100, Chunks(kThreaded - 100) + 1},
        Early_Case{"ReadFault", 3 * kMiB, 3 * kMiB, 0, Read_Fault_2, CFS_PUMP_READ_FAILED, kMiB,
                   257},
        Early_Case{"ReadFaultThreaded", kBig, kBig, 0, Read_Fault_2, CFS_PUMP_READ_FAILED, kMiB,
                   257},
        Early_Case{"WriteFault", 3 * kMiB, 3 * kMiB, 0, Write_Fault_2, CFS_PUMP_WRITE_FAILED, kMiB,
                   512},
        Early_Case{"WriteFaultThreaded", kBig, kBig, 0, Write_Fault_2, CFS_PUMP_WRITE_FAILED, kMiB,
                   -1}),
    [](const ::testing::TestParamInfo<Early_Case>& p) { return std::string(p.param.name); });

}  // namespace
