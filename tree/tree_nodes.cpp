#include <cstdlib>
#include <new>
#include <vector>

#include "tree/dir_tree.h"

// Nodes of the drive trees come from slabs: a node and its search record
// share one block, and a block costs no allocator header, so a drive of a
// million directories keeps its tree in about 96 MB. Freed blocks are
// reused; the slabs go back when the last node is freed.

namespace {

struct Block {
  union {
    DT_Node node;
    Block* next_free;
  };
  DT_Find find;
};

constexpr size_t kSlabBlocks = 4096;

struct Pool {
  std::vector<Block*> slabs;
  Block* free_list = nullptr;
  size_t live = 0;
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

bool Grow(Pool& pool) {
  auto* slab = static_cast<Block*>(std::malloc(sizeof(Block) * kSlabBlocks));
  if (!slab) return false;
  try {
    pool.slabs.push_back(slab);
  } catch (const std::bad_alloc&) {
    std::free(slab);
    return false;
  }
  for (size_t i = kSlabBlocks; i-- > 0;) {
    slab[i].next_free = pool.free_list;
    pool.free_list = &slab[i];
  }
  return true;
}

}  // namespace

DT_Node* DT_NewNode() {
  Pool& pool = ThePool();
  if (!pool.free_list && !Grow(pool)) return nullptr;
  Block* b = pool.free_list;
  pool.free_list = b->next_free;
  ++pool.live;
  new (&b->node) DT_Node{};
  new (&b->find) DT_Find{};
  b->node.find = &b->find;
  return &b->node;
}

void DT_DeleteNode(DT_Node* node) {
  if (!node) return;
  Pool& pool = ThePool();
  // The node is the block's first member.
  Block* b = reinterpret_cast<Block*>(node);
  b->next_free = pool.free_list;
  pool.free_list = b;
  if (--pool.live > 0) return;
  for (Block* slab : pool.slabs) std::free(slab);
  pool.slabs.clear();
  pool.free_list = nullptr;
}
