/*
 * Builds and writes the one-line path under a file list. The number of marked files is reduced to
 * a class, the class picks what follows the directory path, and the result is cut or padded to the
 * strip's width.
 */
#include "tree/file_list_strip.h"

#include "platform/dos/dos_path.h"
#include "tree/file_list_parts.h"

FT_MarkClass FT_ClassOf(int marked, int count) {
  if (marked <= 0) return kFT_NoneMarked;
  // Tested before the comparison with count, so a list of one file shows that file's name when
  // marked, not "*.*".
  if (marked == 1) return kFT_OneMarked;
  return marked < count ? kFT_SomeMarked : kFT_AllMarked;
}

std::string FT_StripText(const FNode* list, int marked, int width) {
  std::string text;
  FT_MarkClass kind = FT_ClassOf(marked, list ? list->count : 0);
  if (kind == kFT_NoneMarked || !list) {
    text = " < NO Files Selected >";
  } else {
    char path[kPathSize];
    text = FT_DirPath(list, path) ? path : "";
    // A drive's root already ends in a backslash.
    if (text.empty() || text.back() != '\\') text += '\\';
    if (kind == kFT_OneMarked) {
      for (const FT_Entry* e = list->first; e; e = e->next)
        if (e->marked) {
          text += e->name;
          break;
        }
    } else {
      text += kind == kFT_SomeMarked ? "<Selected Files>" : "*.*";
    }
  }
  // A negative width means no cutting.
  if (width >= 0 && static_cast<int>(text.size()) > width) text.resize(width);
  return text;
}

void FT_WriteStrip(Window strip, const std::string& text) {
  if (!strip) return;
  // Text goes to the current window, so the strip is selected for the write and the caller's
  // window put back afterwards.
  Window before = WN_Current();
  WN_Select(strip);
  std::string line = text;
  if (static_cast<int>(line.size()) < strip->cols) line.append(strip->cols - line.size(), ' ');
  line.resize(strip->cols);
  WN_PutText(0, 0, static_cast<int>(line.size()), line.c_str(), -1, -1, 0);
  WN_Select(before);
}
