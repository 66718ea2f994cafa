#pragma once
// The data sets the protect and unprotect benchmarks measure, made from
// fixed seeds so that every run and every machine measures the same trees,
// and the checks that a restore gave them back.
#include <cstdint>
#include <string>

struct Data_Set {
  int64_t files = 0;
  int64_t dirs = 0;  // below the root
  int64_t bytes = 0;
};

// 20,000 files in 2,000 directories (50 at the top, 39 below each), 10 in
// every directory, 1 KiB to 100 KiB skewed to the small end: about 650 MB.
constexpr int kTreeFiles = 20000;
bool Make_Tree(const std::string& root, Data_Set* made);
// 100,000 files of 1 to 4 KiB, 1,000 in each of 100 directories: about 250 MB.
constexpr int kSmallFiles = 100000;
bool Make_Small_Files(const std::string& root, Data_Set* made);
// 1,000,000 empty files, 1,000 in each of 1,000 directories.
constexpr int kEmptyFiles = 1000000;
bool Make_Empty_Files(const std::string& root, Data_Set* made);

// Whether `copy` holds exactly the directories and files of `master`, each
// file with the same bytes. `why` gets the first difference.
bool Same_Tree(const std::string& master, const std::string& copy, std::string* why);
// Regular files below root (0 when it is missing).
int64_t Count_Files(const std::string& root);
// Reads every file below root once, so that the tree is in the page cache.
void Warm_Tree(const std::string& root);
