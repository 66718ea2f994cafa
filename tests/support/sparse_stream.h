#pragma once
// A stream in memory that keeps only pages holding a byte other than zero,
// as a sparse file keeps only its written blocks: a container of several
// GiB whose contents are zeros costs a few pages and no disk.
#include <cstdio>

// Read and write ("w+b"), empty at first; fclose releases it.
FILE* Sparse_Stream();
