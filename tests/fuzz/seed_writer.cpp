// Writes the seed corpus: small real inputs of every reader, made with the
// suite's own writers where it has them. Run by hand when a format changes:
//   fuzz_seed_writer tests/fuzz/corpus
// It writes only the files named here; inputs kept from fuzz findings stay.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "container/container.h"
#include "container/container_buffers.h"
#include "platform/dos/dos_path.h"
#include "print/printer_def.h"
#include "print/printer_inf.h"
#include "tests/fuzz/fuzz_container_keys.h"
#include "ui/screen_file.h"

namespace fs = std::filesystem;

namespace {

fs::path g_root;
// Stays true after the first failure. Later seeds are still tried, and main turns it into exit
// status 1.
bool g_failed = false;

void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_seed_writer: %s\n", what.c_str());
  g_failed = true;
}

// Opens root/reader/name for writing, emptying an earlier copy, and makes the folders on the way.
// The result of create_directories is not looked at: without the folder fopen fails too, and that
// is reported. The caller closes the file; null means Fail has already been called.
FILE* Create(const std::string& reader, const std::string& name) {
  fs::path dir = g_root / reader;
  std::error_code ec;
  fs::create_directories(dir, ec);
  FILE* f = std::fopen((dir / name).c_str(), "wb");
  if (!f) Fail("cannot create " + (dir / name).string());
  return f;
}

void Write_Bytes(const std::string& reader, const std::string& name, const std::string& bytes) {
  FILE* f = Create(reader, name);
  if (!f) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) Fail("short write " + name);
  std::fclose(f);
}

// --- screen file ---------------------------------------------------------

// A framed box with a line of text, coded with the writer's own encoder.
void Add_Screen(NVW_Screen* s, int row, int col, int width, int height, uint8_t attr,
                const char* text) {
  // Position and size are narrowed to a byte each, so the arguments must lie in 0 to 255.
  s->row = static_cast<uint8_t>(row);
  s->col = static_cast<uint8_t>(col);
  s->width = static_cast<uint8_t>(width);
  s->height = static_cast<uint8_t>(height);
  s->attr = attr;
  // Row by row: row r, column c is cell r * width + c. The frame loops change only ch, so the
  // frame keeps attr.
  std::vector<Cell> cells(static_cast<size_t>(width) * height, Cell{' ', attr});
  for (int c = 0; c < width; ++c) {
    cells[c].ch = 0xCD;
    cells[(height - 1) * width + c].ch = 0xCD;
  }
  for (int r = 0; r < height; ++r) {
    cells[r * width].ch = 0xBA;
    cells[r * width + width - 1].ch = 0xBA;
  }
  // The corners come last because both loops above have already put a straight piece there.
  cells[0].ch = 0xC9;
  cells[width - 1].ch = 0xBB;
  cells[(height - 1) * width].ch = 0xC8;
  cells[height * width - 1].ch = 0xBC;
  // The text starts in row 1, column 2 and is cut two columns before the right edge: width 12
  // leaves columns 2 to 9, eight characters. The frame and the text together need a height of at
  // least 2 and a width of at least 4.
  for (size_t i = 0; text[i] && 2 + i < static_cast<size_t>(width) - 2; ++i) {
    Cell& cell = cells[width + 2 + i];
    cell.ch = static_cast<uint8_t>(text[i]);
    // Sets the intensity bit of the foreground: 70h becomes 78h, so the HELP screen has two
    // attribute values, while 1Fh has the bit already and its attribute plane is uniform.
    cell.attr = static_cast<uint8_t>(attr | 0x08);
  }
  const long n = static_cast<long>(cells.size());
  if (!NVW_krumble(cells.data(), n, s, kPlaneChars) ||
      !NVW_krumble(cells.data(), n, s, kPlaneAttrs))
    Fail("krumble");
}

void Screen_Seeds() {
  Screen_Table table;
  table.screens.resize(2);
  Add_Screen(&table.screens[0], 8, 20, 40, 5, 0x1F, "Wrong password.  Try again.");
  Add_Screen(&table.screens[1], 0, 0, 12, 3, 0x70, "HELP");
  if (FILE* f = Create("screen_file", "two_screens.nvw")) {
    if (!NVW_WriteScreens(f, &table)) Fail("screen file");
    std::fclose(f);
  }
  Screen_Table none;
  if (FILE* f = Create("screen_file", "no_screens.nvw")) {
    if (!NVW_WriteScreens(f, &none)) Fail("empty screen file");
    std::fclose(f);
  }
}

// --- help file -----------------------------------------------------------

void Help_Seeds() {
  // Has attribute lines, a topic with a title and one without, a doubled at sign and blank lines
  // ahead of the topics.
  const std::string text =
      "CFHELP 1\n"
      "@attr text 1F\n"
      "@attr title 1E\n"
      "@attr frame 1E\n"
      "\n"
      "@topic mainmenu Main Menu\n"
      "Choose an item with the arrow keys and press Enter.\n"
      "@@ at the start of a line shows a single at sign.\n"
      "\n"
      "@topic Get_Pass\n"
      "Type the password (1 to 32 characters) and press F10.\n"
      "@end\n";
  Write_Bytes("help_file", "short.hlp", text);
  // Built from the same string, so the two files differ in nothing but their line ends.
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  Write_Bytes("help_file", "short_crlf.hlp", crlf);
  Write_Bytes("help_file", "no_topics.hlp", "CFHELP 1\n@end\n");
}

// --- printer definition --------------------------------------------------

PRN_Ctl_Str Ctl(std::initializer_list<uint8_t> codes) {
  // Count starts at 0 and doubles as the write position, so the codes land in list order. The list
  // must fit in Codes; the longest here has three.
  PRN_Ctl_Str s{};
  for (uint8_t c : codes) s.Codes[s.Count++] = c;
  return s;
}

// One definition is filled once and reused. The text seed writes it unchanged, and the two extreme
// seeds replace only Hics_Per_Inch, the font count, the first font's CPI and the strategy, so a
// field set here reaches all four files.
void Printer_Seeds() {
  PRN_Def def{};
  PRN_SetText(def.Name, "Dot Matrix 80");
  def.Hics_Per_Inch = 120.0;
  PRN_SetText(def.Device, "LPT1");
  def.Backspace = 1;
  def.Reset = Ctl({0x1B, '@'});
  def.Bold_On = Ctl({0x1B, 'E'});
  def.Bold_Off = Ctl({0x1B, 'F'});
  def.Under_On = Ctl({0x1B, '-', 1});
  // The 0 is a code to send, not an end mark: Count is 3 and carries it along.
  def.Under_Off = Ctl({0x1B, '-', 0});
  def.Lead_In = Ctl({0x0D});
  def.Strategy = 2;
  def.Offset = 0;
  def.Font_Reset = 0;
  def.Space_Justify = 1;
  def.Font_Count = 2;
  PRN_SetText(def.Fonts[0].Name, "Pica");
  def.Fonts[0].Select = Ctl({0x1B, 'P'});
  def.Fonts[0].CPI = 10.0;
  PRN_SetText(def.Fonts[1].Name, "Elite");
  def.Fonts[1].Select = Ctl({0x1B, 'M'});
  def.Fonts[1].CPI = 12.0;
  // Zeroed so that a byte the writer might take from the image instead of the definition is the
  // same in every run.
  uint8_t image[PRN_DEF_IMAGE_SIZE] = {};
  if (FILE* f = Create("printer_def", "dot_matrix.pd")) {
    if (!PRN_Def_Write(f, def, image)) Fail("printer definition");
    std::fclose(f);
  }
  // The same printer with text to lay out behind the image, then the
  // widest and the finest printer the engine accepts.
  const char text[] =
      "\002Heading\002\n\tTabbed \025under\025 text that runs on past the right "
      "margin of eight inches and wraps, \xC4\xB3\xDA box lines\f, end";
  // The printer target lays out whatever follows the first PRN_DEF_IMAGE_SIZE bytes, so the text
  // must come straight after the image. sizeof text - 1 leaves out the literal's NUL.
  if (FILE* f = Create("printer_def", "dot_matrix_text.pd")) {
    if (!PRN_Def_Write(f, def, image) ||
        std::fwrite(text, 1, sizeof text - 1, f) != sizeof text - 1)
      Fail("printer definition with text");
    std::fclose(f);
  }
  for (auto [name, hics, cpi] :
       {std::tuple{"widest.pd", 9999.0, 0.01}, std::tuple{"finest.pd", 1.0, 99999.0}}) {
    // With Hics_Per_Inch / CPI as the width of a character, the first pair gives 9999 / 0.01 =
    // 999900 and the second 1 / 99999, about 0.00001.
    def.Hics_Per_Inch = hics;
    // Elite stays in the array but is no longer counted, so the extreme pitch is the only one in
    // use.
    def.Font_Count = 1;
    def.Fonts[0].CPI = cpi;
    def.Strategy = 3;
    if (FILE* f = Create("printer_def", name)) {
      if (!PRN_Def_Write(f, def, image) ||
          std::fwrite(text, 1, sizeof text - 1, f) != sizeof text - 1)
        Fail("extreme printer definition");
      std::fclose(f);
    }
  }
  PRN_Def blank{};
  uint8_t zeros[PRN_DEF_IMAGE_SIZE] = {};
  if (FILE* f = Create("printer_def", "blank.pd")) {
    if (!PRN_Def_Write(f, blank, zeros)) Fail("blank printer definition");
    std::fclose(f);
  }
}

// A choice in a folder of drive D, with what a longer earlier folder and
// name left behind their NULs; one at the root; and one cut short.
void Printer_Inf_Seeds() {
  struct Seed {
    const char* file;
    const char* dir;
    const char* name;
    size_t size;
  } seeds[] = {
      {"drive_d.inf", "D:\\PRINTERS\\PD\\", "EPSON", PRN_INF_SIZE},
      {"root.inf", "C:\\", "LASERJET", PRN_INF_SIZE},
      {"short.inf", "C:\\PD\\", "HP", PRN_INF_SIZE - 1},
  };
  for (const Seed& s : seeds) {
    char dir[PRN_INF_DIR_SIZE] = {}, name[PRN_INF_NAME_SIZE] = {};
    // Filler at 40 to 59 and 20 to 29, well behind the strings: the longest folder has 15
    // characters and its NUL, the longest name 8. The target packs an accepted file again and
    // compares all of it, so these leftovers must survive too. A seed string long enough to reach
    // the filler would overwrite it.
    std::memset(dir + 40, 'x', 20);
    std::memset(name + 20, 'y', 10);
    // The length plus 1 copies the NUL, which ends the string ahead of the filler.
    std::memcpy(dir, s.dir, std::strlen(s.dir) + 1);
    std::memcpy(name, s.name, std::strlen(s.name) + 1);
    uint8_t image[PRN_INF_SIZE];
    PRN_Inf_Image(dir, name, image);
    // The image is always built whole and cut here. short.inf loses its last byte, and the target
    // lets no file of another size than PRN_INF_SIZE be accepted.
    Write_Bytes("printer_inf", s.file, std::string(reinterpret_cast<char*>(image), s.size));
  }
}

// --- containers ----------------------------------------------------------

bool Write_File(FILE* out, const char* name, const char* host, const std::string& data) {
  CFS_File_Entry e;
  std::strncpy(e.name, name, sizeof e.name - 1);
  e.attrib = 0x20;
  // Fixed values instead of the clock, so a new run does not change the entry. The time is in
  // packed DOS form: 12 << 11 = 6000h, noon.
  e.time = 0x6000;
  e.date = 0x5A21;
  e.size = static_cast<int32_t>(data.size());
  if (!CFS_Write_File_Entry(out, &e, host)) return false;
  CFS_Content c;
  // The extra byte gives an empty file a real buffer: for EMPTY.DAT the vector has size 1 and
  // data() is not null.
  std::vector<uint8_t> coded(data.size() + 1);
  // The order matters: encoding fills coded, which the chunk then writes. A failed step stops the
  // rest.
  return CFS_Content_Begin(out, &c) &&
         CFS_Content_Encode(&c, reinterpret_cast<const uint8_t*>(data.data()), coded.data(),
                            data.size()) &&
         CFS_Write_Chunk(out, coded.data(), static_cast<int32_t>(data.size()));
}

// Writes the directory's own entry and nothing of what it holds; the caller must follow it with
// the file count, the files and the subdirectory count.
bool Write_Dir(FILE* out, const char* name, const char* host) {
  CFS_Dir_Entry e;
  std::strncpy(e.name, name, sizeof e.name - 1);
  e.attrib = 0x10;
  e.time = 0x6000;
  e.date = 0x5A21;
  return CFS_Write_Dir_Entry(out, &e, host);
}

// A text of 150 bytes, so the content crosses a 128-byte block.
std::string Notes() {
  // Each line names the offset it starts at: 0, 24, 49, 74, 99 and 124. The last one ends at
  // exactly 150, and the resize holds that length if the wording changes.
  std::string s;
  while (s.size() < 150) s += "Meeting notes, line " + std::to_string(s.size()) + ".\r\n";
  s.resize(150);
  return s;
}

bool Body(FILE* out, uint8_t kind) {
  if (!CFS_Write_Kind(out, kind)) return false;
  // A single file is just its entry and content, with no counts around it.
  if (kind == CFS_KIND_FILE) return Write_File(out, "LETTER.TXT", "letter.txt", "Dear Sir,\r\n");
  // Drive root or a tree: files, then subdirectories, depth first.
  if (kind == CFS_KIND_TREE && !Write_Dir(out, "PAPERS", "Papers")) return false;
  // A directory is a file count, its files, a subdirectory count, then each subdirectory in the
  // same shape. Here that is two files, one subdirectory, and inside OLD one file and a closing 0
  // for no subdirectories. A count must match what follows it. EMPTY.DAT goes without a host name,
  // and A.BIN needs its explicit length because it begins with a NUL.
  return CFS_Write_Count(out, 2) && Write_File(out, "NOTES.TXT", "notes.txt", Notes()) &&
         Write_File(out, "EMPTY.DAT", nullptr, "") && CFS_Write_Count(out, 1) &&
         Write_Dir(out, "OLD", "old") && CFS_Write_Count(out, 1) &&
         Write_File(out, "A.BIN", "a.bin", std::string("\x00\x01\xFE\xFF", 4)) &&
         CFS_Write_Count(out, 0);
}

// A tree of directories nested `levels` deep (the top one counted), each
// holding only the next; the walker takes 128 levels and refuses more.
bool Deep_Body(FILE* out, int levels) {
  if (!CFS_Write_Kind(out, CFS_KIND_TREE) || !Write_Dir(out, "D", "d")) return false;
  // Each turn says "no files, one subdirectory" for the level above and writes the next entry.
  // With levels = 129 that is the top entry plus 128 more, one level over the limit. The two zeros
  // at the end close the innermost directory; its parents need nothing more, as their only child
  // came last.
  for (int level = 1; level < levels; ++level) {
    if (!CFS_Write_Count(out, 0) || !CFS_Write_Count(out, 1) || !Write_Dir(out, "D", "d"))
      return false;
  }
  return CFS_Write_Count(out, 0) && CFS_Write_Count(out, 0);
}

// A nonzero levels selects Deep_Body, which writes the tree kind itself, so kind is then not used.
void Container_Seed(const char* name, CFS_Format format, uint8_t kind, int levels = 0,
                    CFS_Mac_Kind mac = CFS_MAC_POLY1305) {
  FILE* f = Create("container", name);
  if (!f) return;
  bool ok = CFS_Begin_Container_With(f, kFuzzPassword, format, kProfileFast, kFuzzSalt, mac) &&
            (levels ? Deep_Body(f, levels) : Body(f, kind)) && CFS_Finish_Container(f);
  if (!ok) {
    // A failed container is abandoned in place of being finished, while its file is still open.
    // The partly written file stays on disk. Forgetting follows on both paths, so no seed starts
    // with the state of the one before.
    CFS_Abandon_Container();
    Fail(std::string("container ") + name);
  }
  std::fclose(f);
  CFS_Forget_Container();
}

void Container_Seeds() {
  // These globals must be set before the first container is begun. If one allocation fails no
  // container seed is written, but main still goes on to the key seeds.
  Container_Path = static_cast<char*>(Secret_Alloc(kPathSize));
  CFS_Pass_Buffer = static_cast<char*>(Secret_Alloc(kPassSize));
  Pass_Block_Buffer = static_cast<char*>(Secret_Alloc(kPassSize));
  if (!Container_Path || !CFS_Pass_Buffer || !Pass_Block_Buffer) {
    Fail("secret memory");
    return;
  }
  Container_Seed("legacy_file.clf", CFS_FORMAT_LEGACY, CFS_KIND_FILE);
  Container_Seed("legacy_tree.clf", CFS_FORMAT_LEGACY, CFS_KIND_TREE);
  // Byte 32 = A0h: keyed BLAKE2b, as older containers carry it.
  Container_Seed("secure_file.clf", CFS_FORMAT_SECURE, CFS_KIND_FILE, 0, CFS_MAC_BLAKE2B);
  Container_Seed("secure_drive.clf", CFS_FORMAT_SECURE, CFS_KIND_DRIVE, 0, CFS_MAC_BLAKE2B);
  Container_Seed("secure_tree.clf", CFS_FORMAT_SECURE, CFS_KIND_TREE, 0, CFS_MAC_BLAKE2B);
  Container_Seed("legacy_deep_129.clf", CFS_FORMAT_LEGACY, CFS_KIND_TREE, 129);
  Container_Seed("secure_deep_129.clf", CFS_FORMAT_SECURE, CFS_KIND_TREE, 129, CFS_MAC_BLAKE2B);
  // Byte 32 = B0h: Poly1305, as new containers carry it.
  Container_Seed("poly1305_file.clf", CFS_FORMAT_SECURE, CFS_KIND_FILE);
  Container_Seed("poly1305_drive.clf", CFS_FORMAT_SECURE, CFS_KIND_DRIVE);
  Container_Seed("poly1305_tree.clf", CFS_FORMAT_SECURE, CFS_KIND_TREE);
  Container_Seed("poly1305_deep_129.clf", CFS_FORMAT_SECURE, CFS_KIND_TREE, 129);
}

// --- terminal input ------------------------------------------------------

void Key_Seeds() {
  // The bytes are std::string because "controls" has a NUL inside and so gives its length, 6. A
  // hex escape takes in all hex digits that follow it, so a new sequence with such a digit right
  // after \x1b must be split into two literals.
  const struct {
    const char* name;
    std::string bytes;
  } kInputs[] = {
      {"typing", "dir c:\\ /w\r"},
      {"arrows_csi_ss3", "\x1b[A\x1b[B\x1bOC\x1bOD\x1b[H\x1b[F\x1b[1~\x1b[4~"},
      {"modifiers", "\x1b[1;5C\x1b[1;2D\x1b[5;3~\x1b[3;5~\x1b[1;5A"},
      {"function_keys", "\x1bOP\x1bOQ\x1b[15~\x1b[21~\x1b[24~\x1b[[A\x1b[[E"},
      {"rxvt", "\x1b[2^\x1b[3$\x1b[a\x1bOa\x1b\x1b[A\x1b[25~"},
      {"keypad", "\x1bOM\x1bOp\x1bOy\x1bOj\x1bOX"},
      {"alt_and_esc", "\x1bx\x1b\x1b\x1b \x1b\r\x1b"},
      {"controls", std::string("\x7f\x08\x09\x03\x00\x1c", 6)},
      {"utf8", "\xc3\xa9\xe2\x94\x80\xe2\x95\x94\xc2\xa3\xf0\x9f\x98\x80"},
      {"mouse_and_replies", "\x1b[<0;10;5M\x1b[?1;2c\x1b[12;40R"},
      {"overlong_csi", "\x1b[" + std::string(40, '1') + "A\x1bO" + std::string(40, ';') + "B"},
      {"unfinished", "\x1b[1;5\xc3"},
  };
  // The target also takes its timing from the first byte: a seed that begins with Esc, 27, is
  // typed with 27 ms between bytes, and that first byte is not fed in the typed pass.
  for (const auto& in : kInputs) Write_Bytes("key_decoder", in.name, in.bytes);
}

}  // namespace

int main(int argc, char** argv) {
  // Status 2 means a wrong call with nothing written, apart from 1 for a seed that failed.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_ROOT\n", argv[0]);
    return 2;
  }
  g_root = argv[1];
  Screen_Seeds();
  Help_Seeds();
  Printer_Seeds();
  Printer_Inf_Seeds();
  Container_Seeds();
  Key_Seeds();
  return g_failed ? 1 : 0;
}
