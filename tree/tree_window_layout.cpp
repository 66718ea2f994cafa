#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/dos/dos_path.h"
#include "tree/tree_window.h"

namespace {

constexpr int kFirstConnectorCol = 4;
constexpr int kLevelWidth = 16;
constexpr int kNameField = 13;

const char* NameOf(const DT_Node* n) {
  return n->find->name;
}
const char* NameOf(const CT_Node* n) {
  return n->name;
}

// The level of an item drawn at column col (1 for the root's children).
int LevelAt(int col) {
  return (col - kFirstConnectorCol - 3) / kLevelWidth + 1;
}
int ConnectorCol(int level) {
  return kFirstConnectorCol + kLevelWidth * (level - 1);
}

template <class Node>
const char* Connector(const Node* n, int level) {
  if (!n->prev && !n->next) return level == 1 ? "\xC0\xC4\xC4" : "\xC4\xC4\xC4";
  if (!n->prev) return level == 1 ? "\xC3\xC4\xC4" : "\xC2\xC4\xC4";
  return n->next ? "\xC3\xC4\xC4" : "\xC0\xC4\xC4";
}

// What a tree window keeps beside its menu: the node of each item. The
// connectors, vertical lines and fills are painted from the nodes when a
// row is shown, so a tree of a million directories stores no picture.
template <class Node>
struct Picture {
  Menu menu = nullptr;
  uint8_t lines = 0x07;
  std::vector<Node*> nodes;  // by item
};

// Paints one row: the vertical lines of the levels whose lists go on (the
// ancestors with a next sibling), then each item's connector and, for a
// node with children, the ─ fill after its name.
template <class Node>
void Paint(void* ctx, int row, int col, int count, Cell* cells) {
  auto* pic = static_cast<Picture<Node>*>(ctx);
  auto put = [&](int at, const char* text, int len) {
    for (int k = 0; k < len; ++k)
      if (at + k >= col && at + k < col + count)
        cells[at + k - col] = Cell{static_cast<uint8_t>(text[k]), pic->lines};
  };
  MN_Line line = MN_RowItems(pic->menu, row);
  if (line.begin == line.end) return;
  const Node* first = pic->nodes[line[line.begin]];
  if (!first->parent) return;  // the root's row
  if (first->prev) {
    const Node* up = first->parent;
    for (int l = LevelAt(first->col) - 1; l >= 1 && up; --l, up = up->parent)
      if (up->next) put(ConnectorCol(l), "\xB3", 1);
  }
  char fill[kNameField];
  std::memset(fill, 0xC4, sizeof fill);
  for (int k = line.begin; k < line.end; ++k) {
    const Node* n = pic->nodes[line[k]];
    int level = LevelAt(n->col);
    put(ConnectorCol(level), Connector(n, level), 3);
    int len = static_cast<int>(std::strlen(NameOf(n)));
    if (n->child && len < kNameField) put(n->col + len, fill, kNameField - len);
  }
}

template <class Node>
void Release(void* ctx) {
  delete static_cast<Picture<Node>*>(ctx);
}

// Directories and bytes of names below a node, to size the menu's lists once.
template <class Node>
void Measure(const Node* first, size_t* nodes, size_t* bytes) {
  for (const Node* n = first; n; n = n->next) {
    ++*nodes;
    *bytes += std::strlen(NameOf(n));
    if (n->child) Measure(n->child, nodes, bytes);
  }
}

// Installs one item per directory: the root at (1, 1), each level 16
// columns to the right, a first child on its parent's row, further
// siblings below.
template <class Node>
class Layout {
 public:
  explicit Layout(Picture<Node>* pic) : m_(pic->menu), pic_(pic) {}

  bool Draw(Node* root, const char* root_text) {
    if (!mnitmkey(m_, 1, 1, 0, root_text, "", 0)) return false;
    pic_->nodes.push_back(root);
    root->row = 1;
    root->col = 1;
    row_ = 2;
    if (root->child) Siblings(root->child, 1);
    return ok_;
  }

 private:
  void Siblings(Node* first, int level) {
    int col = ConnectorCol(level) + 3;
    for (Node* n = first; n && ok_; n = n->next) {
      const char* name = NameOf(n);
      char keys[3] = {name[0], 0, 0};
      if (name[0] >= 'A' && name[0] <= 'Z') keys[1] = static_cast<char>(name[0] - 'A' + 'a');
      if (name[0] >= 'a' && name[0] <= 'z') keys[1] = static_cast<char>(name[0] - 'a' + 'A');
      if (!mnitmkey(m_, row_, col, 0, name, keys, 0)) {
        ok_ = false;
        return;
      }
      pic_->nodes.push_back(n);
      n->row = row_;
      n->col = col;
      if (n->child)
        Siblings(n->child, level + 1);
      else
        ++row_;
    }
  }

  Menu m_;
  Picture<Node>* pic_;
  int row_ = 2;
  bool ok_ = true;
};

template <class Node>
Menu LayoutTree(Node* root, const char* root_text, int rows, int cols, int view_rows, int view_cols,
                uint16_t normal, uint16_t highlight, uint16_t lines) {
  if (!root) {
    KT_SetError(kErrBadArgument);
    return nullptr;
  }
  rows = std::max(rows, view_rows);
  cols = std::max(cols, view_cols);
  auto n = static_cast<uint8_t>(normal);
  Menu m = MN_Create(rows, cols, n, static_cast<uint8_t>(highlight), n, n, 0);
  if (!m) return nullptr;
  auto* pic = new Picture<Node>;
  pic->menu = m;
  pic->lines = static_cast<uint8_t>(lines);
  m->backdrop = &Paint<Node>;
  m->backdrop_ctx = pic;
  m->release_backdrop = &Release<Node>;
  size_t nodes = 1, bytes = std::strlen(root_text);
  Measure(root->child, &nodes, &bytes);
  pic->nodes.reserve(nodes);
  MN_Reserve(m, nodes, 2 * nodes, bytes);
  Layout<Node> layout(pic);
  if (!layout.Draw(root, root_text)) {
    MN_Destroy(m);
    return nullptr;
  }
  WN_SetOption(m->win, kOptScrollLeft, 4);
  WN_SetOption(m->win, kOptScrollRight, 4);
  WN_SetOption(m->win, kOptScrollTop, 2);
  WN_SetOption(m->win, kOptScrollBottom, 2);
  return m;
}

template <class Node>
Node* ItemNode(Menu m, int row, int col) {
  if (!m || m->backdrop != &Paint<Node>) return nullptr;
  int i = MN_FindItem(m, row, col);
  return i < 0 ? nullptr : static_cast<Picture<Node>*>(m->backdrop_ctx)->nodes[i];
}

// The closing line of a tree that could not show every directory.
void WriteNote(Menu m, int32_t too_long, uint8_t attr) {
  if (too_long <= 0) return;
  char text[80];
  std::snprintf(text, sizeof text, "%ld director%s not shown: path longer than %d characters",
                static_cast<long>(too_long), too_long == 1 ? "y" : "ies", kPathSize - 1);
  KWindow& w = *m->win;
  int row = w.rows - 1;
  for (int k = 0; text[k] && kFirstConnectorCol + k < w.cols; ++k)
    w.at(row, kFirstConnectorCol + k) = Cell{static_cast<uint8_t>(text[k]), attr};
}

}  // namespace

Menu DT_LayoutTree(DT_Node* root, int rows, int cols, int view_rows, int view_cols, uint16_t normal,
                   uint16_t highlight, uint16_t lines) {
  return LayoutTree(root, kRootText, rows, cols, view_rows, view_cols, normal, highlight, lines);
}

Menu CT_LayoutTree(CT_Node* root, int rows, int cols, int view_rows, int view_cols, uint16_t normal,
                   uint16_t highlight, uint16_t lines) {
  return LayoutTree(root, root ? root->name : "", rows, cols, view_rows, view_cols, normal,
                    highlight, lines);
}

DT_Node* DT_ItemNode(Menu m, int row, int col) {
  return ItemNode<DT_Node>(m, row, col);
}

CT_Node* CT_ItemNode(Menu m, int row, int col) {
  return ItemNode<CT_Node>(m, row, col);
}

void DT_BuildTreeWindow(DT_Drive* drive, int view_rows, int view_cols, uint16_t normal,
                        uint16_t highlight, uint16_t lines) {
  if (!drive || !drive->root) return;
  Menu m = DT_LayoutTree(drive->root, drive->height, drive->width, view_rows, view_cols, normal,
                         highlight, lines);
  if (!m) return;
  WriteNote(m, drive->too_long, static_cast<uint8_t>(lines));
  if (drive->window) WN_Destroy(drive->window);
  // The drive keeps only the window; destroying it releases the menu.
  MN_Tie(m);
  drive->window = m->win;
}

Menu DT_TreeMenu(DT_Drive* drive) {
  return drive ? MN_OfWindow(drive->window) : nullptr;
}

bool CT_BuildWindow(CT_Tree* tree, int view_rows, int view_cols, uint16_t normal,
                    uint16_t highlight, uint16_t lines) {
  if (!tree || !tree->root) return false;
  MN_Destroy(tree->window);
  tree->window = CT_LayoutTree(tree->root, tree->height, tree->width, view_rows, view_cols, normal,
                               highlight, lines);
  return tree->window != nullptr;
}
