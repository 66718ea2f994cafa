// A new container read back from the device for its check: in large
// blocks, and without a read for every stored file the walk passes over.
#include <cstdio>
#include <string>

#include "container_test_util.h"
#include "platform/dos/dos_faults.h"
#include "platform/dos/dos_stream_io.h"
#include "platform/dos/dos_temp_file.h"

namespace {

class Read_Back_Test : public Container_File_Test {
 protected:
  // Commits the container through a temporary file with the check of
  // protect; the reads the read-back made, or -1 when it failed.
  long Reads_Of_Check(const Bytes& container) {
    Dos_TempFile temp;
    if (temp.Create(Container_Path) != 0) return -1;
    FILE* s = temp.Stream();
    if (!s || Dos_FWrite(container.data(), container.size(), s) != container.size()) return -1;
    bool checked = false;
    Dos_CountCalls();
    int rc = temp.Commit(nullptr, [&](FILE* on_disk) {
      CFS_Check_Result r;
      checked =
          CFS_Unlock(on_disk, "pw") && CFS_Check_Container(on_disk, &r) && r.entries == Entries;
      return checked;
    });
    long reads = Dos_Calls(Dos_Call::kRead);
    Dos_ClearFaults();
    return rc == 0 && checked ? reads : -1;
  }
  uint32_t Entries = 0;
};

TEST_F(Read_Back_Test, LargeReadsAndNoneForEachStoredFile) {
  Stored_Dir big;
  big.name = "BIG";
  big.files.push_back({"BIG.BIN", "", Pattern(20u << 20, 5)});
  Stored_Dir many;
  many.name = "MANY";
  for (int i = 0; i < 500; ++i)
    many.files.push_back({"F" + std::to_string(i) + ".TXT", "", Pattern(1024, 1)});
  struct Case {
    const char* what;
    const Stored_Dir& tree;
    uint32_t entries;
    long most_reads;  // a stream buffer's worth per read would take thousands / hundreds
  };
  const Case cases[] = {{"one 20 MiB file", big, 2, 10}, {"500 small files", many, 501, 3}};
  for (const Case& k : cases) {
    std::remove(host_path().c_str());
    Entries = k.entries;
    long reads = Reads_Of_Check(Build_Container(CFS_FORMAT_SECURE, CFS_KIND_TREE, k.tree, "pw"));
    EXPECT_GT(reads, 0) << k.what;
    EXPECT_LE(reads, k.most_reads) << k.what;
  }
}

}  // namespace
