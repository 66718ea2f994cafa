// mkscreens OUT.nvw SOURCE...
// Builds the screen file from readable screen sources (docs/screens.md). The
// sources may come in any order; together they must hold screens 0 to N-1.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/screen_source.h"
#include "tools/text_file.h"
#include "ui/screen_file.h"

namespace {

// Encodes both planes and checks that they decode to the source again.
bool Encode(const Screen_Source& src, NVW_Screen* e) {
  // Parse_Screen_Source limits both sides to 1-255, so there are at most 65025 cells, and the
  // narrowing casts below lose nothing.
  const long cells = static_cast<long>(src.width) * src.height;
  std::vector<Cell> image(cells);
  for (long i = 0; i < cells; ++i) image[i] = Cell{src.chars[i], src.attrs[i]};
  e->row = static_cast<uint8_t>(src.row);
  e->col = static_cast<uint8_t>(src.col);
  e->width = static_cast<uint8_t>(src.width);
  e->height = static_cast<uint8_t>(src.height);
  e->attr = src.attr;
  if (!NVW_krumble(image.data(), cells, e, kPlaneChars) ||
      !NVW_krumble(image.data(), cells, e, kPlaneAttrs)) {
    return false;
  }
  // Both planes are unpacked into one buffer, so the single comparison covers characters and
  // attributes together.
  std::vector<Cell> back(cells, Cell{0, 0});
  NVW_NEW_un_krumble(back.data(), cells, e, kPlaneChars);
  NVW_NEW_un_krumble(back.data(), cells, e, kPlaneAttrs);
  return back == image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: mkscreens OUT.nvw SOURCE...\n");
    return 2;
  }
  // One slot per source, indexed by the screen's own number and not by its place on the command
  // line.
  std::vector<Screen_Source> screens(argc - 2);
  std::vector<const char*> from(argc - 2, nullptr);
  for (int i = 2; i < argc; ++i) {
    std::string text, error;
    Screen_Source s;
    if (!ReadText(argv[i], &text)) {
      std::fprintf(stderr, "mkscreens: cannot read %s\n", argv[i]);
      return 1;
    }
    if (!Parse_Screen_Source(text, &s, &error)) {
      std::fprintf(stderr, "%s: %s\n", argv[i], error.c_str());
      return 1;
    }
    // This test and the duplicate test below together prove that 0 to N-1 are all present: N
    // different numbers below N fill every slot. Sources numbered 0, 1, 3 fail here; 0, 1, 1 fail
    // below.
    if (s.number >= static_cast<int>(screens.size())) {
      std::fprintf(stderr, "%s: screen %d, but only %zu sources are given\n", argv[i], s.number,
                   screens.size());
      return 1;
    }
    // A non-null name also marks the slot as taken. The pointers are into argv, which lasts as
    // long as main.
    if (from[s.number]) {
      std::fprintf(stderr, "%s: screen %d is also in %s\n", argv[i], s.number, from[s.number]);
      return 1;
    }
    from[s.number] = argv[i];
    screens[s.number] = std::move(s);
  }

  Screen_Table table;
  table.screens.resize(screens.size());
  std::vector<NVW_Screen>& entries = table.screens;
  int status = 0;
  // Stops at the first screen that fails; status then keeps the output file from being opened at
  // all.
  for (size_t i = 0; i < screens.size() && status == 0; ++i) {
    if (!Encode(screens[i], &entries[i])) {
      std::fprintf(stderr, "%s: screen %zu does not encode\n", from[i], i);
      status = 1;
    }
  }
  if (status == 0) {
    const std::string tmp = std::string(argv[1]) + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    const bool written = f && NVW_WriteScreens(f, &table);
    if (f && std::fclose(f) != 0) status = 1;
    // The order matters: the rename runs only after both the write and the close have succeeded,
    // so an earlier failure leaves the old output in place.
    if (!written || status != 0 || std::rename(tmp.c_str(), argv[1]) != 0) {
      std::fprintf(stderr, "mkscreens: cannot write %s\n", argv[1]);
      std::remove(tmp.c_str());
      status = 1;
    }
  }
  return status;
}
