// Printer ports on a private CUPS server: raw jobs arrive byte for byte, the
// status byte follows the queue, and every job ends.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/lpt/lpt_port.h"
#include "platform/lpt/lpt_target.h"
#include "tests/support/cups_server.h"

namespace {

constexpr int kWaitMs = 10000;
constexpr int kJobCompleted = 9;

// gtest builds a new fixture for every test, so each one starts its own server, and disabled
// queues or finished jobs can't leak into the next.
class LptCups : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(server.Start(&why)) << why;
  }
  // An empty name gives "cups:", which stands for the server's default destination.
  static Lpt_Target Queue(const std::string& name = CupsServer::kQueue) {
    return Lpt_ParseTarget(("cups:" + name).c_str());
  }
  // 256 byte values, 5 bytes of printer control and 10000 letters make 10261 bytes. The escape
  // literal is split before "E" because "\x1bE" would be read as one hex escape.
  static std::string AllBytes() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    return bytes +
           "\r\n\f\x1b"
           "E" +
           std::string(10000, 'x');  // more than one buffer
  }
  CupsServer server;
};

TEST_F(LptCups, JobBytesAreWhatWasWritten) {
  for (const char* target : {"cups:testq", "cups:"}) {  // the queue, the default destination
    // Both passes share one server, so the wait below is for one job more than there were before.
    size_t before = server.DoneJobs().size();
    std::unique_ptr<Lpt_Out> out = Lpt_Open(Lpt_ParseTarget(target));
    ASSERT_NE(out, nullptr) << target;
    // The target at the end makes the bytes differ between passes, so the first job can't be
    // mistaken for the second.
    std::string bytes = AllBytes() + target;
    // Pieces of 700 bytes don't line up with the content: for "cups:testq" the 10271 bytes go out
    // as 14 full pieces and one of 471.
    for (size_t at = 0; at < bytes.size(); at += 700)
      ASSERT_TRUE(out->Write(bytes.data() + at, std::min<size_t>(700, bytes.size() - at)));
    ASSERT_TRUE(out->Close());
    ASSERT_TRUE(server.WaitJobs(before + 1, kWaitMs)) << target;
    EXPECT_EQ(server.JobBytes(server.DoneJobs().back()), bytes) << target;
    // Output is compared with this pass's bytes alone, so in the second pass it must not still
    // hold the first job.
    EXPECT_EQ(server.Output(), bytes) << target;
  }
}

TEST_F(LptCups, StatusFollowsTheQueue) {
  EXPECT_EQ(Lpt_Status(Queue()), 0x90);
  EXPECT_EQ(Lpt_Status(Queue("")), 0x90);
  ASSERT_TRUE(server.Tool({"cupsdisable", CupsServer::kQueue}));
  EXPECT_EQ(Lpt_Status(Queue()), 0x18);
  // The queue is enabled again before it is made to reject jobs, so the 0x80 below comes from the
  // refusal alone.
  ASSERT_TRUE(server.Tool({"cupsenable", CupsServer::kQueue}));
  EXPECT_EQ(Lpt_Status(Queue()), 0x90);
  ASSERT_TRUE(server.Tool({"cupsreject", CupsServer::kQueue}));
  EXPECT_EQ(Lpt_Status(Queue()), 0x80);
  EXPECT_EQ(Lpt_Status(Queue("nosuchqueue")), 0xC8);
  EXPECT_EQ(Lpt_Open(Queue("nosuchqueue")), nullptr);
  server.Stop();
  EXPECT_EQ(Lpt_Status(Queue()), 0xC8);
  EXPECT_EQ(Lpt_Status(Queue("")), 0xC8);
  EXPECT_EQ(Lpt_Open(Queue()), nullptr);
}

// The server keeps running here, so 0xC8 and the null port come from the missing destination, not
// from a lost connection.
TEST_F(LptCups, NoDefaultDestination) {
  ASSERT_TRUE(server.Tool({"lpadmin", "-x", CupsServer::kQueue}));
  EXPECT_EQ(Lpt_Status(Queue("")), 0xC8);
  EXPECT_EQ(Lpt_Open(Queue("")), nullptr);
}

TEST_F(LptCups, IdleOutputEndsTheJob) {
  Lpt_Options options;
  options.idle_ms = 300;
  std::unique_ptr<Lpt_Out> out = Lpt_Open(Queue(), options);
  ASSERT_NE(out, nullptr);
  ASSERT_TRUE(out->Write("first page\f", 11));
  // The job ends on its own while the port stays open.
  ASSERT_TRUE(server.WaitJobs(1, kWaitMs));
  EXPECT_EQ(server.JobState(server.DoneJobs()[0]), kJobCompleted);
  // These two writes must follow each other within the 300 ms idle limit, or they would end up in
  // separate jobs.
  ASSERT_TRUE(out->Write("second", 6));
  ASSERT_TRUE(out->Write(" page\f", 6));
  ASSERT_TRUE(out->Close());
  ASSERT_TRUE(server.WaitJobs(2, kWaitMs));
  std::vector<int> jobs = server.DoneJobs();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(server.JobBytes(jobs[0]), "first page\f");
  EXPECT_EQ(server.JobBytes(jobs[1]), "second page\f");
}

// The server drops a connection that stays idle; the port's next job
// connects again.
TEST(LptCupsIdle, JobAfterTheServerDroppedTheConnection) {
  CupsServer server;
  // The setting goes in before Start, which is why this test makes its own server: the fixture's
  // is already running when a test body begins.
  server.extra_conf = "Timeout 1\n";
  std::string why;
  ASSERT_TRUE(server.Start(&why)) << why;
  Lpt_Options options;
  options.idle_ms = 100;
  std::unique_ptr<Lpt_Out> out = Lpt_Open(Lpt_ParseTarget("cups:testq"), options);
  ASSERT_NE(out, nullptr);
  ASSERT_TRUE(out->Write("one", 3));
  ASSERT_TRUE(server.WaitJobs(1, kWaitMs));
  // The 100 ms idle limit has already ended the first job; 2.5 s then outlasts the server's 1 s
  // timeout with room to spare.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  ASSERT_TRUE(out->Write("two", 3));
  ASSERT_TRUE(out->Close());
  ASSERT_TRUE(server.WaitJobs(2, kWaitMs));
  EXPECT_EQ(server.JobBytes(server.DoneJobs()[1]), "two");
}

TEST_F(LptCups, GivenUpPrintEndsItsJob) {
  // Closed in the middle of a page, and dropped without Close: the bytes so
  // far print and no job is left waiting.
  for (bool close : {true, false}) {
    std::unique_ptr<Lpt_Out> out = Lpt_Open(Queue());
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(out->Write("half a li", 9));
    ASSERT_TRUE(out->Flush());
    if (close) {
      EXPECT_TRUE(out->Close());
      EXPECT_FALSE(out->Write("ne", 2));
    }
    out.reset();
  }
  ASSERT_TRUE(server.WaitJobs(2, kWaitMs));
  for (int job : server.DoneJobs()) {
    EXPECT_EQ(server.JobBytes(job), "half a li");
    // Polls the state for up to 100 times 20 ms, or 2 s, before the check below decides.
    for (int i = 0; i < 100 && server.JobState(job) != kJobCompleted; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(server.JobState(job), kJobCompleted) << job;
  }
}

TEST_F(LptCups, NothingWrittenMakesNoJob) {
  std::unique_ptr<Lpt_Out> out = Lpt_Open(Queue());
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(out->Flush());
  EXPECT_TRUE(out->Close());
  EXPECT_TRUE(server.DoneJobs().empty());
  EXPECT_EQ(server.JobState(1), 0);  // no job was made
}

TEST_F(LptCups, ServerGoneWhilePrinting) {
  std::unique_ptr<Lpt_Out> out = Lpt_Open(Queue());
  ASSERT_NE(out, nullptr);
  ASSERT_TRUE(out->Write("before", 6));
  ASSERT_TRUE(out->Flush());
  server.Stop();
  std::string more(100000, 'y');
  bool ok = out->Write(more.data(), more.size()) && out->Flush();
  // The loss may show in Write, Flush or Close, depending on what was buffered, so one failure
  // among them is enough. Close stands first in the condition so that it runs even when ok is
  // already false.
  EXPECT_FALSE(out->Close() && ok);
  EXPECT_FALSE(out->Write("after", 5));
}

}  // namespace
