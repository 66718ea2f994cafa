/*
 * Prints a branch of a tree as connected lines, depth first. A node's first child continues on the
 * node's own line and later children start new lines beneath it, so a line of the tree ends at a
 * childless node. flags_ remembers per level whether a vertical line must be drawn through the
 * lines below, and Siblings keeps it current while it and Children_Or_End call each other.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "print/print_engine.h"
#include "print/print_listings.h"
#include "tree/container_tree.h"

namespace {

// Code page 437 line characters, as the printer receives them.
constexpr char kVertical = '\xB3';
// On a printer without graphics PRN_Putc turns the corner and the tees into '+', the horizontal
// into '-' and the vertical into '|'.
constexpr char kTee = '\xC3';
constexpr char kCorner = '\xC0';
constexpr char kDownTee = '\xC2';
constexpr char kHorizontal = '\xC4';
constexpr const char* kRootName = " \\(ROOT)";  // the root of a whole-drive container

class Branch_Printer {
 public:
  Branch_Printer(double left, double right) : left_(left), right_(right) {}

  void First_Line(const CT_Node* node) {
    char line[40];
    if (node->parent)
      std::snprintf(line, sizeof line, "  \\%.13s\n", node->name);
    else if (std::strncmp(node->name, kRootName, 8) != 0)
      std::snprintf(line, sizeof line, "  %.13s (ROOT)\n", node->name);
    else
      std::snprintf(line, sizeof line, "   \\(ROOT)\n");
    Part(line);
    if (node->child) {
      Flag(1) = '*';
      Siblings(node->child, 1);
    }
  }

 private:
  void Part(const std::string& text) { PRN_Print_Part(left_, right_, text.c_str()); }

  // The '*' of a level says that a vertical line runs down through it.
  char& Flag(int level) {
    // Levels count from 1, so index 0 stays unused; new levels start blank.
    if (flags_.size() <= static_cast<size_t>(level)) flags_.resize(level + 1, ' ');
    return flags_[level];
  }

  static std::string Connector(char first) { return std::string{first, kHorizontal, kHorizontal}; }

  static std::string Name(const CT_Node* node) {
    char name[32];
    // Padded and cut to 13 characters, so with connectors of 3 a node at level 3 begins 34 columns
    // in.
    std::snprintf(name, sizeof name, "%-13.13s", node->name);
    return name;
  }

  void End_Line() {
    PRN_Putc('\n');
    PRN_Flush();
  }

  // Every level takes 16 columns (connector and name), after two blanks.
  void Vertical_Lines(int level) {
    Part("  ");
    for (int l = 1; l < level; ++l)
      Part(Flag(l) == '*' ? std::string(1, kVertical) + std::string(15, ' ')
                          : std::string(16, ' '));
  }

  void Children_Or_End(const CT_Node* node, int level) {
    Part(Name(node));
    if (node->child)
      Siblings(node->child, level + 1);
    else
      End_Line();
  }

  void Siblings(const CT_Node* first, int level) {
    if (!first->next) {
      Part(level == 1 ? "  " + Connector(kCorner) : Connector(kHorizontal));
      // Only deeper levels read this flag, so it matters just when the node has children; a lone
      // node has no sibling to lead down to.
      if (first->child) Flag(level) = ' ';
      Children_Or_End(first, level);
      return;
    }
    for (const CT_Node* node = first; node; node = node->next) {
      if (node == first) {
        Part(level == 1 ? "  " + Connector(kTee) : Connector(kDownTee));
        if (node->child) Flag(level) = '*';
      } else {
        Vertical_Lines(level);
        Part(Connector(node->next ? kTee : kCorner));
        // The last sibling ends the vertical line; before it, the line runs on to the next one.
        if (node->child) Flag(level) = node->next ? '*' : ' ';
      }
      Children_Or_End(node, level);
    }
  }

  double left_;
  double right_;
  std::string flags_;
};

}  // namespace

bool CFS_Print_Branch(double left, double right, int copies, const CT_Node* node,
                      const Print_Job& job) {
  if (job.ready && !job.ready()) return false;
  // Asked after ready, which may be what opens the printer.
  if (PRN_Get(12) < 0 || !node) return false;
  PRN_Flush();
  PRN_Reset();
  PRN_Font_Select(0);
  for (int copy = 0; copy < copies; ++copy) {
    PRN_Center(left, right, "\002Directory Tree \002\n\n");
    // A new object for each copy starts with blank flags.
    Branch_Printer(left, right).First_Line(node);
    PRN_Form_Feed();
    PRN_Flush();
  }
  bool sent = !PRN_Output_Failed();
  PRN_Reset();
  return sent && !PRN_Output_Failed();
}
