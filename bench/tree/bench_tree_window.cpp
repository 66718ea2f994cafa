// Opening and walking the tree window of a drive with 300,000 directories,
// beside `find DIR -type d`, what a user would run to see the same tree;
// and what the tree (model and window) costs in memory per directory.
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/tree/bench_support.h"
#include "kit/machine.h"
#include "kit/window.h"
#include "platform/bios/bios.h"
#include "platform/bios/console.h"
#include "platform/dos/dos_drives.h"
#include "platform/term/headless_terminal.h"
#include "tree/tree_paths.h"
#include "tree/tree_window.h"
#include "ui/display.h"
#include "ui/grid_reader.h"

namespace {

// 30 top directories, 100 below each, 95 below those, and one directory of
// 12,000 subdirectories: 300,030 in all.
int MakeTree(const std::string& root) {
  int made = 0;
  char path[512];
  for (int a = 0; a < 30; ++a) {
    std::snprintf(path, sizeof path, "%s/top%02d", root.c_str(), a);
    made += mkdir(path, 0755) == 0;
    for (int b = 0; b < 100; ++b) {
      std::snprintf(path, sizeof path, "%s/top%02d/mid%03d", root.c_str(), a, b);
      made += mkdir(path, 0755) == 0;
      for (int c = 0; c < 95; ++c) {
        std::snprintf(path, sizeof path, "%s/top%02d/mid%03d/leaf%03d", root.c_str(), a, b, c);
        made += mkdir(path, 0755) == 0;
      }
    }
  }
  std::snprintf(path, sizeof path, "%s/flat", root.c_str());
  made += mkdir(path, 0755) == 0;
  for (int i = 0; i < 11999; ++i) {
    std::snprintf(path, sizeof path, "%s/flat/d%05d", root.c_str(), (i * 7919) % 11999);
    made += mkdir(path, 0755) == 0;
  }
  return made;
}

size_t HeapInUse() {
  struct mallinfo2 mi = mallinfo2();
  return mi.uordblks + mi.hblkhd;
}

DT_Node* Run(DT_Drive* drive, Window strip) {
  Win_Loc view{1, 0, kTreeViewRow, kTreeViewCol}, strip_loc{1, 0, kStripRow, kStripCol};
  Win_Border none;
  return DT_RunTree(drive, strip, &view, &strip_loc, kTreeViewRows, kTreeViewCols, &none, 0x1E,
                    kGridReadOptions);
}

struct Key_Case {
  const char* name;
  const char* first;  // typed once before the timed keys (not counted)
  std::vector<const char*> keys;
};

}  // namespace

int main() {
  char tmpl[] = "/tmp/benchtreewinXXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  std::string root = tmpl;
  int made = MakeTree(root);

  HeadlessTerminal term;
  Machine_Reset();
  Bios_Attach(&term);
  Bios_Start();
  std::string msg;
  std::string drive_list = "C=" + root;
  if (Dos_InitFrom(drive_list.c_str(), "", root, &msg) != 0) {
    std::fprintf(stderr, "bench_tree_window: %s\n", msg.c_str());
    RemoveTree(root);
    return 1;
  }
  DT_InitDrives();
  DT_GetCwd(Cur_Path);
  Tree_Attrs[kTA_Normal] = 0x17;
  Tree_Attrs[kTA_Highlight] = 0x30;
  Tree_Attrs[kTA_Lines] = 0x1B;
  DT_WireTreeWindow();
  DT_Drive* drive = DT_DriveOf('C');
  Window strip = WN_Create(1, kTreeViewCols, 0x30);

  const std::vector<Key_Case> kinds = {
      {"down", nullptr, {"\x1b[B"}},
      {"up", "\x1b[F", {"\x1b[A"}},
      {"pgdn", nullptr, {"\x1b[6~"}},
      {"pgup", "\x1b[F", {"\x1b[5~"}},
      {"end-home", nullptr, {"\x1b[F", "\x1b[H"}},
      {"right-left", nullptr, {"\x1b[C", "\x1b[C", "\x1b[D", "\x1b[D"}},
      {"letter", nullptr, {"l"}},
  };
  const int kKeys = 400, kRounds = 3;
  std::vector<double> per_key(kinds.size(), 1e9);
  double find_s = 1e9, scan_s = 1e9, open_s = 1e9;
  size_t bytes = 0;
  int dirs = 0;
  TimeFind(root);  // warm the caches for both
  for (int round = 0; round < kRounds; ++round) {
    double f = TimeFind(root);
    if (f >= 0 && f < find_s) find_s = f;

    DT_FreeAll();
    malloc_trim(0);
    size_t before = HeapInUse();
    double t0 = Now();
    DT_ScanDrive(drive);
    DT_SortTree(drive->root);
    double t1 = Now();
    // Opening: the window is built, shown, and the first key is read.
    DT_BuildTreeWindow(drive, kTreeViewRows, kTreeViewCols, 0x17, 0x30, 0x1B);
    term.type("\x1b");
    Run(drive, strip);
    double t2 = Now();
    bytes = HeapInUse() - before;
    dirs = drive->count;
    scan_s = std::min(scan_s, t1 - t0);
    open_s = std::min(open_s, t2 - t1);
    // Each key is typed when the reader waits, as a user would.
    for (size_t k = 0; k < kinds.size(); ++k) {
      if (kinds[k].first) term.type(kinds[k].first);
      for (int i = 0; i < kKeys; ++i) term.type(kinds[k].keys[i % kinds[k].keys.size()]);
      term.type("\x1b");
      double s = Now();
      Run(drive, strip);
      per_key[k] = std::min(per_key[k], (Now() - s) / kKeys);
    }
    WN_Remove(drive->window);
    WN_Remove(strip);
  }
  WN_Destroy(strip);
  DT_FreeAll();
  Bios_Stop();
  Bios_Attach(nullptr);
  RemoveTree(root);

  double worst = 0;
  std::printf("bench: tree-window-directories %d count\n", dirs > 0 ? dirs - 1 : made);
  std::printf("bench: tree-window-open-300k %.2f ms\n", open_s * 1e3);
  for (size_t k = 0; k < kinds.size(); ++k) {
    std::printf("bench: tree-window-key-300k-%s %.4f ms\n", kinds[k].name, per_key[k] * 1e3);
    worst = std::max(worst, per_key[k]);
  }
  // The slowest kind of key: the goal holds for every key.
  std::printf("bench: tree-window-key-300k %.4f ms\n", worst * 1e3);
  std::printf("bench: tree-memory-per-dir %.1f bytes\n", dirs > 0 ? double(bytes) / dirs : 0.0);
  std::printf("bench: tree-window-scan-300k %.2f ms\n", scan_s * 1e3);
  std::printf("bench: tree-window-find-300k %.2f ms\n", find_s * 1e3);
  std::printf("ratio: tree-window-scan-and-open-300k-vs-find %.3f\n",
              find_s > 0 ? (scan_s + open_s) / find_s : 0.0);
  return 0;
}
