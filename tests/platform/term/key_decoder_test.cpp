/*
 * Feeds terminal byte sequences to a key decoder and checks the keys that come out. Case tables
 * drive two parameterised tests: one feeds a whole string at time 0, the other feeds pieces at
 * given times under an ESCDELAY value. Times are plain arguments to feed and tick, so the timing
 * cases are exact and need no sleeping. The tables compare keys as hex text, which keeps failures
 * readable. The paste tests use a sink that also records the kind of each key.
 */
#include "platform/term/key_decoder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Writes a key as its character and scan code in hex, so K('a', 0x1E) becomes "61:1E ".
std::string Show(const std::vector<PcKey>& keys) {
  std::string s;
  char buf[16];
  for (PcKey k : keys) {
    std::snprintf(buf, sizeof buf, "%02X:%02X ", k.ch, k.scan);
    s += buf;
  }
  return s;
}

// Feeds the bytes at time 0 and lets every wait run out.
std::vector<PcKey> Decode(const std::string& bytes) {
  KeyDecoder d;
  std::vector<PcKey> out;
  d.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0, out);
  // Time 1000 lies well past the default wait, so a pending lone Esc comes out as a key and an
  // unfinished sequence is dropped. The deadline of -1 then shows that nothing is left pending.
  d.tick(1000, out);
  EXPECT_EQ(d.deadline(), -1);
  return out;
}

struct Case {
  const char* name;
  std::string bytes;
  std::vector<PcKey> keys;
};

class KeyTable : public ::testing::TestWithParam<Case> {};

TEST_P(KeyTable, Decodes) {
  const Case& c = GetParam();
  EXPECT_EQ(Show(Decode(c.bytes)), Show(c.keys)) << c.name;
}

// Test names from the case names ("Ctrl-C" -> Ctrl_C).
template <class T>
std::string CaseName(const ::testing::TestParamInfo<T>& info) {
  // gtest takes only ASCII letters, digits and underscores in these names and refuses duplicates.
  // Two cases of one suite must therefore differ in more than punctuation or spaces.
  std::string s;
  // isalnum is undefined for negative values, hence the cast to unsigned char.
  for (const char* p = info.param.name; *p; ++p)
    s += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return s;
}

using namespace pckey;
constexpr PcKey K(uint8_t ch, uint8_t scan) {
  return PcKey{ch, scan};
}

// A shifted character keeps the scan code of the key it sits on: 'y' and 'Y' both carry 0x15, '1'
// and '!' both 0x02.
const Case kPrintable[] = {
    {"a", "a", {K('a', 0x1E)}},
    {"y", "y", {K('y', 0x15)}},
    {"n", "n", {K('n', 0x31)}},
    {"upper Y", "Y", {K('Y', 0x15)}},
    {"digits", "190", {K('1', 0x02), K('9', 0x0A), K('0', 0x0B)}},
    {"space", " ", {K(' ', 0x39)}},
    {"shifted digit row", "!@)", {K('!', 0x02), K('@', 0x03), K(')', 0x0B)}},
    {"punctuation",
     "[;',./\\`",
     {K('[', 0x1A), K(';', 0x27), K('\'', 0x28), K(',', 0x33), K('.', 0x34), K('/', 0x35),
      K('\\', 0x2B), K('`', 0x29)}},
    {"shifted punctuation",
     "{:\"<>?|~_+",
     {K('{', 0x1A), K(':', 0x27), K('"', 0x28), K('<', 0x33), K('>', 0x34), K('?', 0x35),
      K('|', 0x2B), K('~', 0x29), K('_', 0x0C), K('+', 0x0D)}},
};
INSTANTIATE_TEST_SUITE_P(Printable, KeyTable, ::testing::ValuesIn(kPrintable), CaseName<Case>);

// A control character carries the scan code of its letter, so 0x01 comes with 0x1E, the code of
// 'a'. Bytes 0x7F and 0x08 are different keys, as are CR and LF. The NUL case needs the counted
// constructor, because a "\0" literal would convert to an empty string.
const Case kControl[] = {
    {"Ctrl-C", "\x03", {kCtrlC}},
    {"Ctrl-A", "\x01", {K(0x01, 0x1E)}},
    {"Ctrl-T", "\x14", {K(0x14, 0x14)}},
    {"Ctrl-B Ctrl-E Ctrl-N Ctrl-P",
     "\x02\x05\x0e\x10",
     {K(0x02, 0x30), K(0x05, 0x12), K(0x0E, 0x31), K(0x10, 0x19)}},
    {"Ctrl-X", "\x18", {K(0x18, 0x2D)}},
    {"Enter", "\r", {kEnter}},
    {"Ctrl-J", "\n", {K(0x0A, 0x24)}},
    {"Tab", "\t", {kTab}},
    {"Backspace", "\x7f", {kBackspace}},
    {"Ctrl-H", "\x08", {kCtrlH}},
    {"Ctrl-@", std::string(1, '\0'), {K(0x00, 0x03)}},
    {"Ctrl-backslash", "\x1c", {K(0x1C, 0x2B)}},
    {"Esc alone", "\x1b", {kEsc}},
    {"Esc Esc", "\x1b\x1b", {kEsc, kEsc}},
};
INSTANTIATE_TEST_SUITE_P(Control, KeyTable, ::testing::ValuesIn(kControl), CaseName<Case>);

// ESC followed by a character is Alt with that key: the character is 0 and the scan code tells the
// key, so "x" and "X" give the same result. The digit row has codes of its own, 0x78 for Alt-1
// instead of 0x02. Literals are split after \x1b where the next character is a hex digit, which
// would otherwise be taken into the escape. ESC [ and ESC O open longer sequences, so alone they
// give no Alt key.
const Case kAlt[] = {
    {"Alt-I", "\x1bi", {kAltI}},
    {"Alt-R", "\x1br", {kAltR}},
    {"Alt-X", "\x1bx", {kAltX}},
    {"Alt-X upper", "\x1bX", {kAltX}},
    {"Alt-A Alt-Z Alt-Q Alt-M",
     "\x1b"
     "a\x1bz\x1bq\x1bm",
     {K(0, 0x1E), K(0, 0x2C), K(0, 0x10), K(0, 0x32)}},
    {"Alt-1 Alt-0 Alt-- Alt-=",
     "\x1b"
     "1\x1b"
     "0\x1b-\x1b=",
     {K(0, 0x78), K(0, 0x81), K(0, 0x82), K(0, 0x83)}},
    {"Alt-Enter", "\x1b\r", {K(0, 0x1C)}},
    {"Alt-Backspace", "\x1b\x7f", {K(0, 0x0E)}},
    {"Esc then Alt-x", "\x1b\x1bx", {kEsc, kAltX}},
    {"lone ESC [ is an unfinished sequence", "\x1b[", {}},
    {"lone ESC O is an unfinished sequence", "\x1bO", {}},
};
INSTANTIATE_TEST_SUITE_P(Alt, KeyTable, ::testing::ValuesIn(kAlt), CaseName<Case>);

// The xterm modifier parameter is 1 plus a sum of Shift 1, Alt 2, Ctrl 4 and Meta 8. So 5 is Ctrl,
// 7 is 1+2+4 and yields the Alt key, and 9 is 1+8, treated as Alt. Shift, 2, leaves a cursor key
// unchanged. rxvt marks Ctrl differently, with a final ^ or a lower-case letter after ESC O.
const Case kCursor[] = {
    {"CSI arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {kUp, kDown, kRight, kLeft}},
    {"SS3 arrows", "\x1bOA\x1bOB\x1bOC\x1bOD", {kUp, kDown, kRight, kLeft}},
    {"CSI Home End", "\x1b[H\x1b[F", {kHome, kEnd}},
    {"SS3 Home End", "\x1bOH\x1bOF", {kHome, kEnd}},
    {"tilde keys",
     "\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~\x1b[7~\x1b[8~",
     {kHome, kIns, kDel, kEnd, kPgUp, kPgDn, kHome, kEnd}},
    {"Ctrl-arrows xterm",
     "\x1b[1;5D\x1b[1;5C\x1b[1;5A\x1b[1;5B",
     {kCtrlLeft, kCtrlRight, K(0, 0x8D), K(0, 0x91)}},
    {"Ctrl-Home Ctrl-End", "\x1b[1;5H\x1b[1;5F", {kCtrlHome, kCtrlEnd}},
    {"Ctrl-PgUp Ctrl-PgDn", "\x1b[5;5~\x1b[6;5~", {kCtrlPgUp, kCtrlPgDn}},
    {"Ctrl-Ins Ctrl-Del", "\x1b[2;5~\x1b[3;5~", {K(0, 0x92), K(0, 0x93)}},
    {"Ctrl-Home Ctrl-End tilde", "\x1b[1;5~\x1b[4;5~", {kCtrlHome, kCtrlEnd}},
    {"Shift-arrow is the arrow", "\x1b[1;2D\x1b[1;2H", {kLeft, kHome}},
    {"Alt-arrows", "\x1b[1;3D\x1b[1;3A\x1b[5;3~", {K(0, 0x9B), K(0, 0x98), K(0, 0x99)}},
    {"Ctrl-Alt wins Alt", "\x1b[1;7D", {K(0, 0x9B)}},
    {"Meta counts as Alt", "\x1b[1;9D", {K(0, 0x9B)}},
    {"SS3 with modifier", "\x1bO5D", {kCtrlLeft}},
    {"rxvt Ctrl-arrows", "\x1bOd\x1bOc", {kCtrlLeft, kCtrlRight}},
    {"rxvt Ctrl-PgUp Ctrl-Home", "\x1b[5^\x1b[7^", {kCtrlPgUp, kCtrlHome}},
    {"rxvt Alt via Esc prefix", "\x1b\x1b[D", {K(0, 0x9B)}},
    {"Shift-Tab", "\x1b[Z", {kShiftTab}},
    {"keypad Enter", "\x1bOM", {kPadEnter}},
    {"application keypad", "\x1bOp\x1bOy\x1bOk", {K('0', 0x52), K('9', 0x49), K('+', 0x4E)}},
};
INSTANTIATE_TEST_SUITE_P(Cursor, KeyTable, ::testing::ValuesIn(kCursor), CaseName<Case>);

// Modified F1 to F10 lie in runs of ten codes: Shift starts at 0x54, Ctrl at 0x5E and Alt at 0x68,
// so Shift-F10 is 0x54 + 9 = 0x5D and Alt-F10 is 0x68 + 9 = 0x71. F11 and F12 sit outside these
// runs, from 0x85 up. The tilde numbers have gaps: F5 is 15 but F6 is 17, and F10 is 21 but F11 is
// 23.
const Case kFunction[] = {
    {"SS3 F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {kF1, kF2, K(0, 0x3D), K(0, 0x3E)}},
    {"CSI F1-F4 vt220", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {kF1, kF2, K(0, 0x3D), K(0, 0x3E)}},
    {"CSI F5-F12",
     "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
     {K(0, 0x3F), K(0, 0x40), K(0, 0x41), K(0, 0x42), K(0, 0x43), kF10, K(0, 0x85), K(0, 0x86)}},
    {"linux console F1-F5", "\x1b[[A\x1b[[B\x1b[[E", {kF1, kF2, K(0, 0x3F)}},
    {"Shift-F1 xterm", "\x1b[1;2P", {K(0, 0x54)}},
    {"Ctrl-F1 xterm", "\x1b[1;5P", {K(0, 0x5E)}},
    {"Alt-F1 xterm", "\x1b[1;3P", {K(0, 0x68)}},
    {"Ctrl-F10", "\x1b[21;5~", {kCtrlF10}},
    {"Shift-F10 Alt-F10", "\x1b[21;2~\x1b[21;3~", {K(0, 0x5D), K(0, 0x71)}},
    {"modified F11 F12", "\x1b[23;2~\x1b[23;5~\x1b[24;3~", {K(0, 0x87), K(0, 0x89), K(0, 0x8C)}},
    {"old xterm SS3 modifier", "\x1bO5P\x1bO2Q", {K(0, 0x5E), K(0, 0x55)}},
    {"rxvt Shift-F3 Shift-F10", "\x1b[25~\x1b[34~", {K(0, 0x56), K(0, 0x5D)}},
    {"rxvt Ctrl-F10", "\x1b[21^", {kCtrlF10}},
    {"Alt-F10 via Esc prefix", "\x1b\x1b[21~", {K(0, 0x71)}},
};
INSTANTIATE_TEST_SUITE_P(Function, KeyTable, ::testing::ValuesIn(kFunction), CaseName<Case>);

// Characters beyond ASCII come out as their code page 437 byte with scan code 0, so U+00E9 becomes
// 0x82. Those without a place there vanish, but the key after them must survive. The heart is the
// glyph of byte 0x03, and decoding it to that byte would make pasted text look like Ctrl-C. In the
// cut-short case the "a" ends the broken sequence and still counts as a key.
const Case kText[] = {
    {"e acute", "\xc3\xa9", {K(0x82, 0x00)}},
    {"box corner", "\xe2\x94\x8c", {K(0xDA, 0x00)}},
    {"pound and block", "\xc2\xa3\xe2\x96\x88", {K(0x9C, 0x00), K(0xDB, 0x00)}},
    {"not in the code page",
     "\xe2\x82\xac"
     "a",
     {K('a', 0x1E)}},
    {"emoji dropped",
     "\xf0\x9f\x98\x80"
     "b",
     {K('b', 0x30)}},
    {"heart glyph is no Ctrl-C", "\xe2\x99\xa5", {}},
    {"stray continuation byte",
     "\x80"
     "a",
     {K('a', 0x1E)}},
    {"overlong form",
     "\xc0\xaf"
     "a",
     {K('a', 0x1E)}},
    {"cut short by ASCII",
     "\xe2\x94"
     "a",
     {K('a', 0x1E)}},
};
INSTANTIATE_TEST_SUITE_P(Text, KeyTable, ::testing::ValuesIn(kText), CaseName<Case>);

// Sequences nobody maps are swallowed whole: no stray letters reach the program.
const Case kGarbage[] = {
    {"unknown CSI final",
     "\x1b[5x"
     "a",
     {K('a', 0x1E)}},
    {"unknown tilde code",
     "\x1b[99~"
     "a",
     {K('a', 0x1E)}},
    {"mouse report",
     "\x1b[<0;10;5M"
     "a",
     {K('a', 0x1E)}},
    {"focus in",
     "\x1b[I"
     "a",
     {K('a', 0x1E)}},
    {"intermediate byte",
     "\x1b[2 q"
     "a",
     {K('a', 0x1E)}},
    {"keypad 5", "\x1b[E", {}},
    {"overlong parameters", "\x1b[" + std::string(40, '1') + "a", {}},
    {"cut off by a new sequence", "\x1b[1;\x1b[A", {kUp}},
    {"partial CSI at the wait's end", "\x1b[1;5", {}},
    {"partial SS3 at the wait's end", "\x1bO5", {}},
    {"partial UTF-8 at the wait's end", "\xe2\x94", {}},
    {"Ctrl-Alt letter",
     "\x1b\x01"
     "a",
     {K('a', 0x1E)}},
};
INSTANTIATE_TEST_SUITE_P(Garbage, KeyTable, ::testing::ValuesIn(kGarbage), CaseName<Case>);

// Bytes that arrive split, at several gaps, under several ESCDELAY settings:
// within the wait they are one key; a lone Esc is Esc once the wait is over;
// a sequence cut off by the wait is dropped whole, never Esc and letters.
struct Feed {
  std::string bytes;
  // Arrival time in milliseconds; the feeds of a case are listed in time order.
  int64_t at;
};
struct SplitCase {
  const char* name;
  const char* escdelay;  // the ESCDELAY value, null when unset
  std::vector<Feed> feeds;
  // Time of the closing tick, which settles what is still pending: with the default wait, a lone
  // Esc from time 0 gives nothing at 99 and kEsc at 100.
  int64_t tick_at;
  std::vector<PcKey> keys;
};

class SplitFeeds : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitFeeds, Decodes) {
  const SplitCase& c = GetParam();
  // Null, junk and negative values are passed through here as well, and must come out as the
  // default wait.
  KeyDecoder d(EscDelay_FromEnv(c.escdelay));
  std::vector<PcKey> out;
  // No tick runs between feeds, so feed itself must notice that the wait has run out. With ESC at
  // 0 and "x" at 100 it has to deliver Esc before it looks at the "x".
  for (const Feed& f : c.feeds) {
    d.feed(reinterpret_cast<const uint8_t*>(f.bytes.data()), f.bytes.size(), f.at, out);
  }
  d.tick(c.tick_at, out);
  EXPECT_EQ(Show(out), Show(c.keys)) << c.name;
}

// The wait counts from the latest bytes, not from the first: the byte-by-byte case takes 150 ms in
// all, but its gaps are only 30 ms. A gap equal to the wait is already too long. When a sequence
// is cut off, its start is dropped and later bytes are read afresh, so "5D" at 150 becomes the
// keys 5 and D. ESCDELAY 0 still joins bytes that arrive in one feed.
const SplitCase kSplits[] = {
    {"ESC then [A", nullptr, {{"\x1b", 0}, {"[A", 10}}, 10, {kUp}},
    {"ESC then [B 40 ms later", nullptr, {{"\x1b", 0}, {"[B", 40}}, 40, {kDown}},
    {"ESC then [B 99 ms later", nullptr, {{"\x1b", 0}, {"[B", 99}}, 99, {kDown}},
    {"ESC [ then A 90 ms later", nullptr, {{"\x1b[", 0}, {"A", 90}}, 90, {kUp}},
    {"CSI byte by byte",
     nullptr,
     {{"\x1b", 0}, {"[", 30}, {"2", 60}, {"1", 90}, {";", 120}, {"5~", 150}},
     150,
     {kCtrlF10}},
    {"ESC then x is Alt-X", nullptr, {{"\x1b", 0}, {"x", 60}}, 60, {kAltX}},
    {"lone Esc waits 100 ms", nullptr, {{"\x1b", 0}}, 99, {}},
    {"lone Esc after 100 ms", nullptr, {{"\x1b", 0}}, 100, {kEsc}},
    {"ESC, wait over, then x", nullptr, {{"\x1b", 0}, {"x", 100}}, 100, {kEsc, K('x', 0x2D)}},
    {"ESC [ cut off by the wait is dropped",
     nullptr,
     {{"\x1b[", 0}, {"B", 100}},
     100,
     {K('B', 0x30)}},
    {"partial CSI cut off is dropped whole",
     nullptr,
     {{"\x1b[1;", 0}, {"5D", 150}},
     150,
     {K('5', 0x06), K('D', 0x20)}},
    {"ESCDELAY 25: 40 ms is too late",
     "25",
     {{"\x1b", 0}, {"[B", 40}},
     40,
     {kEsc, K('[', 0x1A), K('B', 0x30)}},
    {"ESCDELAY 25: lone Esc after 25 ms", "25", {{"\x1b", 0}}, 25, {kEsc}},
    {"ESCDELAY 300: 250 ms is still one key", "300", {{"\x1b", 0}, {"[B", 250}}, 250, {kDown}},
    {"ESCDELAY 300: lone Esc waits", "300", {{"\x1b", 0}}, 299, {}},
    {"ESCDELAY 0: Esc at once", "0", {{"\x1b", 0}}, 0, {kEsc}},
    {"ESCDELAY 0: one read is still one key", "0", {{"\x1b[B", 0}}, 0, {kDown}},
    {"ESCDELAY junk is the default", "fast", {{"\x1b", 0}, {"[B", 60}}, 60, {kDown}},
    {"ESCDELAY negative is the default", "-5", {{"\x1b", 0}}, 99, {}},
    {"UTF-8 split", nullptr, {{"\xe2", 0}, {"\x94", 30}, {"\x80", 60}}, 60, {K(0xC4, 0)}},
    {"keys before and after a split",
     nullptr,
     {{"a\x1b[", 0}, {"Bb", 50}},
     50,
     {K('a', 0x1E), kDown, K('b', 0x30)}},
    {"ESC ESC then [D", nullptr, {{"\x1b\x1b", 0}, {"[D", 50}}, 50, {K(0, 0x9B)}},
};
INSTANTIATE_TEST_SUITE_P(Split, SplitFeeds, ::testing::ValuesIn(kSplits), CaseName<SplitCase>);

TEST(KeyDecoderWait, MoreBytesRestartTheWait) {
  KeyDecoder d;
  std::vector<PcKey> out;
  d.feed(reinterpret_cast<const uint8_t*>("\x1b["), 2, 0, out);
  d.feed(reinterpret_cast<const uint8_t*>("1"), 1, 80, out);
  EXPECT_EQ(d.deadline(), 80 + KeyDecoder::kDefaultEscWaitMs);
  // Counted from the first bytes, the wait would have ended at 100. The tick at 120 and the feed
  // at 160 both come before the restarted deadline of 180, so the sequence must still complete as
  // Ctrl-Left.
  d.tick(120, out);
  d.feed(reinterpret_cast<const uint8_t*>(";5D"), 3, 160, out);
  EXPECT_EQ(Show(out), Show({kCtrlLeft}));
  EXPECT_EQ(d.deadline(), -1);
}

TEST(KeyDecoderWait, ResetDropsPending) {
  KeyDecoder d;
  std::vector<PcKey> out;
  d.feed(reinterpret_cast<const uint8_t*>("\x1b["), 2, 0, out);
  // Without the reset, the "A" 5 ms later would complete ESC [ A and give the Up key.
  d.reset();
  EXPECT_EQ(d.deadline(), -1);
  d.feed(reinterpret_cast<const uint8_t*>("A"), 1, 5, out);
  EXPECT_EQ(Show(out), Show({K('A', 0x1E)}));
}

}  // namespace

namespace {

struct Event {
  KeyKind kind;
  PcKey key;
  // Lets whole event lists be compared with one EXPECT_EQ.
  bool operator==(const Event&) const = default;
};

// Records the kind along with the key, in order of arrival; the PcKey vectors used above can't
// tell a typed key from a pasted one.
class EventSink : public KeySink {
 public:
  void put(const DecodedKey& k) override { events.push_back(Event{k.kind, k.key}); }
  std::vector<Event> events;
};

// Bracketed paste: the marks come out as edges, the text as pasted keys, one
// line end per CR, LF or CR LF; the end mark split over reads is still found.
TEST(KeyDecoderPaste, MarksTextAndLineEnds) {
  KeyDecoder d;
  EventSink sink;
  // The CR at the end of this piece and the LF opening the next form one line end across two
  // reads. The CR after that is a second one, hence two line ends in the expected list.
  const std::string first = "x\x1b[200~a\xc3\xa9\r";
  const std::string second = "\n\r\x1b[20";
  const std::string third = "1~y";
  d.feed(reinterpret_cast<const uint8_t*>(first.data()), first.size(), 0, sink);
  d.feed(reinterpret_cast<const uint8_t*>(second.data()), second.size(), 5, sink);
  EXPECT_GE(d.deadline(), 0) << "the end mark is still awaited";
  d.feed(reinterpret_cast<const uint8_t*>(third.data()), third.size(), 10, sink);
  // By now the paste is closed and nothing is pending, so even this late tick must add no event.
  d.tick(5000, sink);
  const std::vector<Event> expected = {
      {KeyKind::kKey, K('x', 0x2D)},
      {KeyKind::kPasteBegin, {}},
      {KeyKind::kPastedKey, K('a', 0x1E)},
      {KeyKind::kPastedKey, K(0x82, 0x00)},
      {KeyKind::kPastedLineEnd, kEnter},
      {KeyKind::kPastedLineEnd, kEnter},
      {KeyKind::kPasteEnd, {}},
      {KeyKind::kKey, K('y', 0x15)},
  };
  EXPECT_EQ(sink.events, expected);
  EXPECT_EQ(d.deadline(), -1);
}

// A paste whose end mark never comes is closed after a quiet spell, so typed
// keys are not taken for pasted text for ever.
TEST(KeyDecoderPaste, UnendedPasteClosesAfterQuiet) {
  KeyDecoder d;
  EventSink sink;
  // The 8 bytes are the 6 of the start mark plus "ab", which gives the three events checked below:
  // paste begin and two pasted keys.
  d.feed(reinterpret_cast<const uint8_t*>("\x1b[200~ab"), 8, 0, sink);
  EXPECT_EQ(d.deadline(), KeyDecoder::kPasteQuietMs);
  d.tick(KeyDecoder::kPasteQuietMs - 1, sink);
  EXPECT_EQ(sink.events.size(), 3u);
  d.tick(KeyDecoder::kPasteQuietMs, sink);
  ASSERT_EQ(sink.events.size(), 4u);
  EXPECT_EQ(sink.events.back().kind, KeyKind::kPasteEnd);
  // After the forced end, an arrow sequence must decode as an ordinary key again.
  d.feed(reinterpret_cast<const uint8_t*>("\x1b[A"), 3, 3000, sink);
  EXPECT_EQ(sink.events.back(), (Event{KeyKind::kKey, kUp}));
}

}  // namespace
