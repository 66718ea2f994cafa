// Opening and walking the tree window of a drive with 30,000 directories,
// beside `find DIR -type d`, what a user would run to see the same tree.
#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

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

// 30 top directories, 40 below each, 24 below those: 30,030 in all, five
// levels at most (a few chains go deeper).
int MakeTree(const std::string& root) {
  int made = 0;
  char path[512];
  for (int a = 0; a < 30; ++a) {
    std::snprintf(path, sizeof path, "%s/top%02d", root.c_str(), a);
    mkdir(path, 0755);
    ++made;
    for (int b = 0; b < 40; ++b) {
      std::snprintf(path, sizeof path, "%s/top%02d/mid%02d", root.c_str(), a, b);
      mkdir(path, 0755);
      ++made;
      for (int c = 0; c < 24; ++c) {
        std::snprintf(path, sizeof path, "%s/top%02d/mid%02d/leaf%02d", root.c_str(), a, b, c);
        mkdir(path, 0755);
        ++made;
      }
    }
    std::snprintf(path, sizeof path, "%s/top%02d/mid00/leaf00/deep", root.c_str(), a);
    mkdir(path, 0755);
    ++made;
  }
  return made;
}

DT_Node* Run(DT_Drive* drive, Window strip) {
  Win_Loc view{1, 0, kTreeViewRow, kTreeViewCol}, strip_loc{1, 0, kStripRow, kStripCol};
  Win_Border none;
  return DT_RunTree(drive, strip, &view, &strip_loc, kTreeViewRows, kTreeViewCols, &none, 0x1E,
                    kGridReadOptions);
}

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

  TimeFind(root);  // warm the caches for both
  double find_s = 1e9, scan_s = 1e9, open_s = 1e9, keys_s = 1e9;
  const int kRounds = 3, kKeys = 400;
  const char* keys[4] = {"\x1b[6~", "\x1b[B", "\x1b[C", "\x1bOB"};
  for (int round = 0; round < kRounds; ++round) {
    double f = TimeFind(root);
    if (f >= 0 && f < find_s) find_s = f;

    DT_FreeAll();
    double t0 = Now();
    DT_ScanDrive(drive);
    DT_SortTree(drive->root);
    double t1 = Now();
    // Opening: the window is built, shown, and the first key is read.
    DT_BuildTreeWindow(drive, kTreeViewRows, kTreeViewCols, 0x17, 0x30, 0x1B);
    term.type("\x1b");
    Run(drive, strip);
    double t2 = Now();
    // Each key is typed when the reader waits, as a user would.
    for (int k = 0; k < kKeys; ++k) term.type(keys[k % 4]);
    term.type("\x1b");
    Run(drive, strip);
    double t3 = Now();
    if (t1 - t0 < scan_s) scan_s = t1 - t0;
    if (t2 - t1 < open_s) open_s = t2 - t1;
    if (t3 - t2 < keys_s) keys_s = t3 - t2;
    WN_Remove(drive->window);
    WN_Remove(strip);
  }
  WN_Destroy(strip);
  DT_FreeAll();
  Bios_Stop();
  Bios_Attach(nullptr);
  RemoveTree(root);

  std::printf("bench: tree-window-directories %d count\n", made);
  std::printf("bench: tree-window-open-30k %.2f ms\n", open_s * 1e3);
  std::printf("bench: tree-window-key-30k %.4f ms\n", keys_s * 1e3 / kKeys);
  std::printf("bench: tree-window-scan-and-open-30k %.2f ms\n", (scan_s + open_s) * 1e3);
  std::printf("bench: tree-window-find-30k %.2f ms\n", find_s * 1e3);
  std::printf("ratio: tree-window-scan-and-open-vs-find %.3f\n",
              find_s > 0 ? (scan_s + open_s) / find_s : 0.0);
  return 0;
}
