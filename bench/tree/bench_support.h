#pragma once
#include <string>

// Pieces the tree benchmarks share.

// Monotonic seconds.
double Now();
// Seconds for one `find DIR -type d > /dev/null`, what a user would run
// instead; -1 when find cannot be started.
double TimeFind(const std::string& dir);
// Removes a generated tree (no links followed).
void RemoveTree(const std::string& root);
