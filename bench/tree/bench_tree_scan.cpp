// Scanning a drive into the tree model against `find DIR -type d`, on a
// generated tree of 20,000 directories and on /usr.
#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/tree/bench_support.h"
#include "platform/dos/dos_drives.h"
#include "tree/dir_tree.h"

namespace {

// Loops along siblings and recurses only into children, so the stack grows with the depth of the
// tree and not with its width. A null node counts 0.
int CountNodes(const DT_Node* n) {
  int count = 0;
  for (; n; n = n->next) count += 1 + CountNodes(n->child);
  return count;
}

// Seconds for one scan of drive `letter` into the tree model (sorted, as
// the program prepares it), and the number of directories.
double TimeScan(char letter, int* nodes) {
  DT_Drive* drive = DT_DriveOf(letter);
  double start = Now();
  DT_ScanDrive(drive);
  DT_SortTree(drive->root);
  // The clock stops before the counting and freeing, so neither is charged to the scan.
  double took = Now() - start;
  *nodes = drive->root ? CountNodes(drive->root->child) : 0;
  // The count has to be taken before this, since it walks the nodes.
  DT_FreeAll();
  return took;
}

// Full loops would give 20 * (1 + 20 * 50) = 20,020 directories. The cap on `made` shortens only
// the very last group, to 29 leaves, so the total is exactly 20,000.
void MakeTree(const std::string& root) {
  int made = 0;
  char name[256];
  for (int a = 0; a < 20; ++a) {
    std::snprintf(name, sizeof name, "%s/top%02d", root.c_str(), a);
    mkdir(name, 0755);
    ++made;
    for (int b = 0; b < 20; ++b) {
      // Every fifth name is longer and has a blank in it, so the scan meets both kinds of name.
      std::string mid =
          std::string(name) + "/" +
          (b % 5 == 0 ? "Long Directory " + std::to_string(b) : "mid" + std::to_string(b));
      mkdir(mid.c_str(), 0755);
      ++made;
      std::string file = mid + "/readme.txt";
      if (FILE* f = std::fopen(file.c_str(), "w")) std::fclose(f);
      for (int c = 0; c < 49 && made < 20000; ++c) {
        std::string leaf =
            mid + "/" + (c % 7 == 0 ? "leaf directory " : "leaf") + std::to_string(c);
        mkdir(leaf.c_str(), 0755);
        ++made;
      }
    }
  }
}

struct Result {
  double ours, theirs;
  int nodes;
};

Result Compare(char letter, const std::string& host, int rounds) {
  // The huge start values lose to the first real time. The best round is kept because other load
  // on the machine can only make a run slower.
  Result r{1e9, 1e9, 0};
  TimeFind(host);  // warm the caches for both
  for (int i = 0; i < rounds; ++i) {
    // Both sides run in each round, so a slow spell of the machine tends to hit them alike.
    double f = TimeFind(host);
    if (f >= 0 && f < r.theirs) r.theirs = f;
    double s = TimeScan(letter, &r.nodes);
    if (s < r.ours) r.ours = s;
  }
  return r;
}

void Report(const char* name, const Result& r) {
  std::printf("bench: %s-ours %.4f s\n", name, r.ours);
  std::printf("bench: %s-find %.4f s\n", name, r.theirs);
  std::printf("bench: %s-directories %d count\n", name, r.nodes);
  std::printf("ratio: %s %.3f\n", name, r.theirs > 0 ? r.ours / r.theirs : 0.0);
}

}  // namespace

int main() {
  char tmpl[] = "/tmp/bench_treeXXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  std::string gen = tmpl;
  MakeTree(gen);
  std::string drive_list = "T=" + gen;
  struct stat st;
  bool usr = stat("/usr", &st) == 0 && S_ISDIR(st.st_mode);
  if (usr) drive_list += ";U=/usr";
  std::string msg;
  if (Dos_InitFrom(drive_list.c_str(), "", gen, &msg) != 0) {
    std::fprintf(stderr, "%s\n", msg.c_str());
    RemoveTree(gen);
    return 1;
  }
  DT_InitDrives();
  // The letter and the host path must name the same directory: the scan gets the one and find the
  // other.
  Report("scan-20k", Compare('T', gen, 5));
  if (usr) Report("scan-usr", Compare('U', "/usr", 3));
  RemoveTree(gen);
  return 0;
}
