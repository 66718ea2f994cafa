#include <algorithm>
#include <cstring>
#include <vector>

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

// Draws one tree into a menu: the root at (1, 1), each level 16 columns to
// the right, a first child on its parent's row, further siblings below.
template <class Node>
class Layout {
 public:
  Layout(Menu m, uint8_t lines) : m_(m), lines_(lines) {}

  bool Draw(Node* root, const char* root_text) {
    if (!mnitmkey(m_, 1, 1, 0, root_text, "", 0)) return false;
    root->row = 1;
    root->col = 1;
    flags_.assign(2, ' ');
    flags_[1] = '*';
    row_ = 2;
    if (root->child) Siblings(root->child, 1);
    return ok_;
  }

 private:
  void Put(int row, int col, const char* text, int len) {
    KWindow& w = *m_->win;
    if (row < 0 || row >= w.rows) return;
    for (int i = 0; i < len && col + i < w.cols; ++i)
      w.at(row, col + i) = Cell{static_cast<uint8_t>(text[i]), lines_};
  }

  static const char* Connector(const Node* n, int level) {
    if (!n->prev && !n->next) return level == 1 ? "\xC0\xC4\xC4" : "\xC4\xC4\xC4";
    if (!n->prev) return level == 1 ? "\xC3\xC4\xC4" : "\xC2\xC4\xC4";
    return n->next ? "\xC3\xC4\xC4" : "\xC0\xC4\xC4";
  }

  void Siblings(Node* first, int level) {
    if (static_cast<int>(flags_.size()) <= level) flags_.resize(level + 1, ' ');
    int col = kFirstConnectorCol + kLevelWidth * (level - 1);
    for (Node* n = first; n && ok_; n = n->next) {
      if (n->prev) {
        // A new row: the vertical lines of the levels whose lists go on.
        for (int l = 1; l < level; ++l)
          if (flags_[l] == '*') Put(row_, kFirstConnectorCol + kLevelWidth * (l - 1), "\xB3", 1);
      }
      Put(row_, col, Connector(n, level), 3);
      const char* name = NameOf(n);
      char keys[3] = {name[0], 0, 0};
      if (name[0] >= 'A' && name[0] <= 'Z') keys[1] = static_cast<char>(name[0] - 'A' + 'a');
      if (name[0] >= 'a' && name[0] <= 'z') keys[1] = static_cast<char>(name[0] - 'a' + 'A');
      if (!mnitmkey(m_, row_, col + 3, 0, name, keys, 0)) {
        ok_ = false;
        return;
      }
      n->row = static_cast<int16_t>(row_);
      n->col = static_cast<int16_t>(col + 3);
      if (n->child) {
        flags_[level] = n->next ? '*' : ' ';
        int len = static_cast<int>(std::strlen(name));
        if (len < kNameField) {
          char fill[kNameField];
          std::memset(fill, 0xC4, sizeof fill);
          Put(row_, col + 3 + len, fill, kNameField - len);
        }
        Siblings(n->child, level + 1);
      } else {
        ++row_;
      }
    }
  }

  Menu m_;
  uint8_t lines_;
  std::vector<char> flags_;  // per level: '*' while its vertical line goes on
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
  Layout<Node> layout(m, static_cast<uint8_t>(lines));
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

void DT_BuildTreeWindow(DT_Drive* drive, int view_rows, int view_cols, uint16_t normal,
                        uint16_t highlight, uint16_t lines) {
  if (!drive || !drive->root) return;
  Menu m = DT_LayoutTree(drive->root, drive->height, drive->width, view_rows, view_cols, normal,
                         highlight, lines);
  if (!m) return;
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
