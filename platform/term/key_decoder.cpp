#include "platform/term/key_decoder.h"

#include <cstdlib>
#include <cstring>

#include "platform/term/cp437.h"

namespace {

constexpr uint8_t kEscByte = 0x1B;
// Longest CSI or SS3 body we wait for; anything longer is noise.
constexpr size_t kMaxSequence = 32;
// Key forms longer than this are no keys any terminal sends.
constexpr size_t kMaxForm = 16;

// Bracketed paste: CSI 200 ~ opens it, CSI 201 ~ closes it.
constexpr int kPasteBeginCode = 200;
constexpr char kPasteEnd[] = "\x1b[201~";
constexpr size_t kPasteEndLen = sizeof kPasteEnd - 1;

// Modifier bits as xterm encodes them (parameter value - 1).
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;
constexpr int kMeta = 8;

// Scan codes of the printable ASCII characters on a US keyboard, 20h..7Eh.
constexpr uint8_t kAsciiScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //  !"#$%&'
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 01234567
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 89:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ABCDEFG
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // HIJKLMNO
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // PQRSTUVW
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // XYZ[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // `abcdefg
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // hijklmno
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // pqrstuvw
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // xyz{|}~
};

uint8_t AsciiScan(uint8_t c) {
  return kAsciiScan[c - 0x20];
}

// Extended keys and their scan codes: plain, with Shift, Ctrl, Alt.
enum ExtKey {
  kHome,
  kUp,
  kPgUp,
  kLeft,
  kRight,
  kEnd,
  kDown,
  kPgDn,
  kIns,
  kDel,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kNone,
};
constexpr uint8_t kExtScan[kNone][4] = {
    {0x47, 0x47, 0x77, 0x97}, {0x48, 0x48, 0x8D, 0x98}, {0x49, 0x49, 0x84, 0x99},
    {0x4B, 0x4B, 0x73, 0x9B}, {0x4D, 0x4D, 0x74, 0x9D}, {0x4F, 0x4F, 0x75, 0x9F},
    {0x50, 0x50, 0x91, 0xA0}, {0x51, 0x51, 0x76, 0xA1}, {0x52, 0x52, 0x92, 0xA2},
    {0x53, 0x53, 0x93, 0xA3}, {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69},
    {0x3D, 0x56, 0x60, 0x6A}, {0x3E, 0x57, 0x61, 0x6B}, {0x3F, 0x58, 0x62, 0x6C},
    {0x40, 0x59, 0x63, 0x6D}, {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F},
    {0x43, 0x5C, 0x66, 0x70}, {0x44, 0x5D, 0x67, 0x71}, {0x85, 0x87, 0x89, 0x8B},
    {0x86, 0x88, 0x8A, 0x8C},
};

// The BIOS looks at Alt first, then Ctrl, then Shift.
PcKey ExtKeyWith(ExtKey k, int mods) {
  int column = 0;
  if (mods & (kAlt | kMeta))
    column = 3;
  else if (mods & kCtrl)
    column = 2;
  else if (mods & kShift)
    column = 1;
  return PcKey{0x00, kExtScan[k][column]};
}

// kTooLong: a sequence that goes on and on; it is thrown away up to its end.
enum class State { kNeedMore, kDone, kTooLong };

struct Result {
  State state = State::kDone;
  size_t used = 0;
  bool has_key = false;
  PcKey key;
  KeyKind kind = KeyKind::kKey;
};

Result NeedMore() {
  return Result{State::kNeedMore, 0, false, {}, KeyKind::kKey};
}
Result TooLong() {
  return Result{State::kTooLong, 0, false, {}, KeyKind::kKey};
}
Result Key(size_t used, PcKey key, KeyKind kind = KeyKind::kKey) {
  return Result{State::kDone, used, true, key, kind};
}
Result Swallow(size_t used) {
  return Result{State::kDone, used, false, {}, KeyKind::kKey};
}

// A control byte or printable ASCII character typed on its own.
PcKey PlainKey(uint8_t b) {
  switch (b) {
    case 0x00:
      return PcKey{0x00, 0x03};  // Ctrl-@ is Ctrl-2
    case 0x09:
      return pckey::kTab;
    case 0x0D:
      return pckey::kEnter;
    case 0x1C:
      return PcKey{0x1C, 0x2B};
    case 0x1D:
      return PcKey{0x1D, 0x1B};
    case 0x1E:
      return PcKey{0x1E, 0x07};
    case 0x1F:
      return PcKey{0x1F, 0x0C};
    case 0x7F:
      return pckey::kBackspace;
  }
  if (b < 0x20) return PcKey{b, AsciiScan(static_cast<uint8_t>('a' + b - 1))};
  return PcKey{b, AsciiScan(b)};
}

// ESC followed by a key: the same key with Alt held.
Result AltKey(uint8_t c) {
  if (c == ' ') return Key(2, PcKey{0x20, 0x39});
  if (c == 0x0D) return Key(2, PcKey{0x00, 0x1C});
  if (c == 0x7F || c == 0x08) return Key(2, PcKey{0x00, 0x0E});
  if (c == 0x09) return Key(2, PcKey{0x00, 0xA5});
  if (c < 0x20 || c > 0x7E) return Swallow(2);
  uint8_t scan = AsciiScan(c);
  // The digit row has codes of its own under Alt (Alt-1 78h .. Alt-= 83h).
  if (scan >= 0x02 && scan <= 0x0D) scan = static_cast<uint8_t>(scan + 0x76);
  return Key(2, PcKey{0x00, scan});
}

// Numbers of a CSI or SS3 body ("1;5" gives {1, 5}); missing ones are 0.
void ParseParams(const uint8_t* p, size_t n, int* params, int* count) {
  *count = 0;
  params[0] = params[1] = 0;
  if (n == 0) return;
  int idx = 0;
  *count = 1;
  for (size_t i = 0; i < n; ++i) {
    if (p[i] == ';') {
      if (++idx >= 2) break;
      *count = idx + 1;
    } else if (p[i] >= '0' && p[i] <= '9' && params[idx] < 10000) {
      params[idx] = params[idx] * 10 + (p[i] - '0');
    }
  }
}

// Modifier bits from an xterm parameter (2 = Shift, 5 = Ctrl, ...).
int ModsOf(int param) {
  return param > 1 ? (param - 1) & 0x0F : 0;
}

ExtKey LetterKey(uint8_t final) {
  switch (final) {
    case 'A':
      return kUp;
    case 'B':
      return kDown;
    case 'C':
      return kRight;
    case 'D':
      return kLeft;
    case 'H':
      return kHome;
    case 'F':
      return kEnd;
    case 'P':
      return kF1;
    case 'Q':
      return kF2;
    case 'R':
      return kF3;
    case 'S':
      return kF4;
  }
  return kNone;
}

// Keys of the "CSI n ~" family (vt220, xterm, rxvt, linux console).
ExtKey TildeKey(int code, int* extra_mods) {
  switch (code) {
    case 1:
    case 7:
      return kHome;
    case 2:
      return kIns;
    case 3:
      return kDel;
    case 4:
    case 8:
      return kEnd;
    case 5:
      return kPgUp;
    case 6:
      return kPgDn;
    case 11:
      return kF1;
    case 12:
      return kF2;
    case 13:
      return kF3;
    case 14:
      return kF4;
    case 15:
      return kF5;
    case 17:
      return kF6;
    case 18:
      return kF7;
    case 19:
      return kF8;
    case 20:
      return kF9;
    case 21:
      return kF10;
    case 23:
      return kF11;
    case 24:
      return kF12;
  }
  // rxvt sends Shift-F3..Shift-F10 as F13..F20.
  static constexpr struct {
    int code;
    ExtKey key;
  } kShifted[] = {{25, kF3}, {26, kF4}, {28, kF5}, {29, kF6},
                  {31, kF7}, {32, kF8}, {33, kF9}, {34, kF10}};
  for (const auto& s : kShifted)
    if (s.code == code) {
      *extra_mods |= kShift;
      return s.key;
    }
  return kNone;
}

// Body of "ESC [" from p (just after the bracket).
Result ParseCsi(const uint8_t* p, size_t n, int extra_mods) {
  if (n == 0) return NeedMore();
  if (p[0] == '[') {  // linux console F1-F5: ESC [ [ A..E
    if (n < 2) return NeedMore();
    if (p[1] >= 'A' && p[1] <= 'E')
      return Key(4, ExtKeyWith(static_cast<ExtKey>(kF1 + (p[1] - 'A')), extra_mods));
    return Swallow(p[1] >= 0x20 && p[1] <= 0x7E ? 4 : 3);
  }
  size_t i = 0;
  while (i < n && p[i] >= 0x20 && p[i] <= 0x3F) ++i;
  if (i == n) return i >= kMaxSequence ? TooLong() : NeedMore();
  uint8_t final = p[i];
  size_t used = 2 + i + 1;
  // A byte that cannot end a sequence cuts it off; it is read again on its own.
  if (final < 0x40 || final > 0x7E) return Swallow(2 + i);
  // Private parameters (mouse reports, replies) are not keys.
  if (i > 0 && p[0] >= 0x3C) return Swallow(used);
  for (size_t k = 0; k < i; ++k)
    if (p[k] < 0x30) return Swallow(used);  // intermediates: no key uses them
  int params[2];
  int count;
  ParseParams(p, i, params, &count);
  int mods = extra_mods;
  if (final == 'Z') return Key(used, pckey::kShiftTab);
  if (final >= 'a' && final <= 'd') {  // rxvt Shift-arrows
    static constexpr ExtKey kArrows[] = {kUp, kDown, kRight, kLeft};
    return Key(used, ExtKeyWith(kArrows[final - 'a'], mods | kShift));
  }
  ExtKey key = LetterKey(final);
  if (key != kNone) {
    mods |= ModsOf(count >= 2 ? params[1] : params[0]);
    return Key(used, ExtKeyWith(key, mods));
  }
  if (final == '~' && count == 1 && params[0] == kPasteBeginCode)
    return Key(used, PcKey{}, KeyKind::kPasteBegin);
  if (final == '~' || final == '^' || final == '$' || final == '@') {
    // rxvt marks modifiers in the final byte.
    if (final == '^') mods |= kCtrl;
    if (final == '$') mods |= kShift;
    if (final == '@') mods |= kCtrl | kShift;
    if (count >= 2) mods |= ModsOf(params[1]);
    key = TildeKey(params[0], &mods);
    if (key != kNone) return Key(used, ExtKeyWith(key, mods));
  }
  return Swallow(used);
}

// Body of "ESC O" from p (just after the O).
Result ParseSs3(const uint8_t* p, size_t n, int extra_mods) {
  size_t i = 0;
  while (i < n && ((p[i] >= '0' && p[i] <= '9') || p[i] == ';')) ++i;
  if (i == n) return i >= kMaxSequence ? TooLong() : NeedMore();
  uint8_t final = p[i];
  size_t used = 2 + i + 1;
  if (final < 0x40 || final > 0x7E) return Swallow(2 + i);
  int params[2];
  int count;
  ParseParams(p, i, params, &count);
  int mods = extra_mods | ModsOf(count >= 2 ? params[1] : params[0]);
  if (final == 'M') return Key(used, pckey::kPadEnter);
  ExtKey key = LetterKey(final);
  if (key != kNone) return Key(used, ExtKeyWith(key, mods));
  if (final >= 'a' && final <= 'd') {  // rxvt Ctrl-arrows
    static constexpr ExtKey kArrows[] = {kUp, kDown, kRight, kLeft};
    return Key(used, ExtKeyWith(kArrows[final - 'a'], mods | kCtrl));
  }
  // Application keypad: the characters of the numeric pad with its scan codes.
  static constexpr struct {
    uint8_t final;
    PcKey key;
  } kPad[] = {{'j', {'*', 0x37}}, {'k', {'+', 0x4E}}, {'m', {'-', 0x4A}}, {'n', {'.', 0x53}},
              {'o', {'/', 0xE0}}, {'p', {'0', 0x52}}, {'q', {'1', 0x4F}}, {'r', {'2', 0x50}},
              {'s', {'3', 0x51}}, {'t', {'4', 0x4B}}, {'u', {'5', 0x4C}}, {'v', {'6', 0x4D}},
              {'w', {'7', 0x47}}, {'x', {'8', 0x48}}, {'y', {'9', 0x49}}, {'X', {'=', 0x0D}}};
  for (const auto& k : kPad)
    if (k.final == final) return Key(used, k.key);
  return Swallow(used);
}

// UTF-8 of a character the code page has; others are dropped.
Result ParseUtf8(const uint8_t* p, size_t n) {
  uint8_t b = p[0];
  size_t len;
  uint32_t cp;
  uint32_t min;
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2, cp = b & 0x1F, min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3, cp = b & 0x0F, min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4, cp = b & 0x07, min = 0x10000;
  } else {
    return Swallow(1);
  }
  for (size_t i = 1; i < len; ++i) {
    if (i >= n) return NeedMore();
    if ((p[i] & 0xC0) != 0x80) return Swallow(i);
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF) return Swallow(len);
  int ch = Cp437_FromCodePoint(cp);
  if (ch < 0x80) return Swallow(len);
  return Key(len, PcKey{static_cast<uint8_t>(ch), 0x00});
}

// The longest of the terminal's own forms that p starts with (-1: none);
// partial: p is the start of a longer one, so more bytes may follow.
int MatchForm(const std::vector<KeyForm>& forms, const uint8_t* p, size_t n, bool* partial) {
  int best = -1;
  size_t best_len = 0;
  *partial = false;
  for (size_t i = 0; i < forms.size(); ++i) {
    const std::string& f = forms[i].bytes;
    size_t len = f.size();
    if (len <= n) {
      if (len > best_len && std::memcmp(p, f.data(), len) == 0) {
        best = static_cast<int>(i);
        best_len = len;
      }
    } else if (std::memcmp(p, f.data(), n) == 0) {
      *partial = true;
    }
  }
  return best;
}

Result ParseOne(const std::vector<KeyForm>& forms, const uint8_t* p, size_t n) {
  if (!forms.empty()) {
    bool partial;
    int f = MatchForm(forms, p, n, &partial);
    if (partial) return NeedMore();
    if (f >= 0)
      return Key(forms[static_cast<size_t>(f)].bytes.size(), forms[static_cast<size_t>(f)].key);
  }
  uint8_t b = p[0];
  if (b == kEscByte) {
    if (n < 2) return NeedMore();
    uint8_t c = p[1];
    if (c == '[') return ParseCsi(p + 2, n - 2, 0);
    if (c == 'O') return ParseSs3(p + 2, n - 2, 0);
    if (c == kEscByte) {
      // ESC ESC [ ... is Alt with a sequence (rxvt); otherwise two Escs.
      if (n < 3) return NeedMore();
      if (p[2] == '[' || p[2] == 'O') {
        Result r = p[2] == '[' ? ParseCsi(p + 3, n - 3, kAlt) : ParseSs3(p + 3, n - 3, kAlt);
        if (r.state == State::kDone) ++r.used;
        return r;
      }
      return Key(1, pckey::kEsc);
    }
    if (c >= 0x80) return Key(1, pckey::kEsc);
    return AltKey(c);
  }
  if (b < 0x80) return Key(1, PlainKey(b));
  return ParseUtf8(p, n);
}

// Inside a paste: printable text and line ends; anything else means nothing.
Result ParsePasted(const uint8_t* p, size_t n, bool after_cr) {
  uint8_t b = p[0];
  if (b == kEscByte) {
    size_t m = n < kPasteEndLen ? n : kPasteEndLen;
    if (std::memcmp(p, kPasteEnd, m) == 0) {
      if (m < kPasteEndLen) return NeedMore();
      return Key(kPasteEndLen, PcKey{}, KeyKind::kPasteEnd);
    }
    // A sequence in pasted text is dropped whole, letters and all.
    Result r = ParseOne({}, p, n);
    if (r.state != State::kDone) return r;
    return Swallow(r.used);
  }
  if (b == '\r') return Key(1, pckey::kEnter, KeyKind::kPastedLineEnd);
  if (b == '\n') return after_cr ? Swallow(1) : Key(1, pckey::kEnter, KeyKind::kPastedLineEnd);
  if (b >= 0x20 && b <= 0x7E) return Key(1, PlainKey(b), KeyKind::kPastedKey);
  if (b < 0x80) return Swallow(1);
  Result r = ParseUtf8(p, n);
  r.kind = KeyKind::kPastedKey;
  return r;
}

// What an unfinished prefix means once no more bytes are coming: a lone Esc
// is Esc, one of the terminal's forms is its key, the rest is dropped whole.
Result FinishPending(const std::vector<KeyForm>& forms, const uint8_t* p, size_t n, bool in_paste) {
  if (in_paste) return Swallow(n);
  bool partial;
  int f = MatchForm(forms, p, n, &partial);
  if (f >= 0)
    return Key(forms[static_cast<size_t>(f)].bytes.size(), forms[static_cast<size_t>(f)].key);
  if (p[0] == kEscByte && (n == 1 || p[1] == kEscByte)) return Key(1, pckey::kEsc);
  return Swallow(n);
}

// Collects plain keys for the vector forms of feed and tick.
class ListSink : public KeySink {
 public:
  explicit ListSink(std::vector<PcKey>& out) : out_(out) {}
  void put(const DecodedKey& k) override {
    if (k.kind == KeyKind::kKey || k.kind == KeyKind::kPastedKey ||
        k.kind == KeyKind::kPastedLineEnd)
      out_.push_back(k.key);
  }

 private:
  std::vector<PcKey>& out_;
};

}  // namespace

KeyDecoder::KeyDecoder(int64_t esc_wait_ms, std::vector<KeyForm> forms)
    : esc_wait_(esc_wait_ms < 0 ? kDefaultEscWaitMs : esc_wait_ms) {
  for (KeyForm& f : forms)
    if (!f.bytes.empty() && f.bytes.size() <= kMaxForm) forms_.push_back(std::move(f));
}

KeyDecoder::~KeyDecoder() {
  explicit_bzero(pending_, sizeof pending_);
}

void KeyDecoder::drop_front(size_t n) {
  if (n > pending_len_) n = pending_len_;
  std::memmove(pending_, pending_ + n, pending_len_ - n);
  pending_len_ -= n;
  // What moved down must not stay behind at the end.
  explicit_bzero(pending_ + pending_len_, n);
}

void KeyDecoder::parse(int64_t now_ms, bool finish, KeySink& out) {
  while (pending_len_ > 0) {
    Result r = in_paste_ ? ParsePasted(pending_, pending_len_, paste_cr_)
                         : ParseOne(forms_, pending_, pending_len_);
    if (r.state == State::kNeedMore && finish)
      r = FinishPending(forms_, pending_, pending_len_, in_paste_);
    if (r.state == State::kNeedMore) return;
    if (r.state == State::kTooLong) {
      // Keep waiting for its final byte; the space makes sure it means no key.
      explicit_bzero(pending_, pending_len_);
      pending_[0] = kEscByte;
      pending_[1] = '[';
      pending_[2] = ' ';
      pending_len_ = 3;
      return;
    }
    if (in_paste_) paste_cr_ = pending_[0] == '\r';
    if (r.has_key) {
      if (r.kind == KeyKind::kPasteBegin) {
        in_paste_ = true;
        paste_cr_ = false;
        paste_since_ = now_ms;
      } else if (r.kind == KeyKind::kPasteEnd) {
        in_paste_ = false;
      }
      out.put(DecodedKey{r.key, r.kind});
    }
    drop_front(r.used);
  }
}

void KeyDecoder::feed(const uint8_t* data, size_t n, int64_t now_ms, KeySink& out) {
  // What waited longer than the Esc wait was complete before these bytes came.
  tick(now_ms, out);
  for (size_t i = 0; i < n; ++i) {
    pending_[pending_len_++] = data[i];
    parse(now_ms, false, out);
    // Nothing pending grows this long (sequences are cut at kMaxSequence).
    if (pending_len_ == kMaxPending) parse(now_ms, true, out);
  }
  if (pending_len_ > 0) pending_since_ = now_ms;
  if (in_paste_) paste_since_ = now_ms;
}

void KeyDecoder::tick(int64_t now_ms, KeySink& out) {
  if (pending_len_ > 0 && now_ms >= pending_since_ + esc_wait_) parse(now_ms, true, out);
  if (in_paste_ && pending_len_ == 0 && now_ms >= paste_since_ + kPasteQuietMs) {
    in_paste_ = false;
    out.put(DecodedKey{PcKey{}, KeyKind::kPasteEnd});
  }
}

void KeyDecoder::feed(const uint8_t* data, size_t n, int64_t now_ms, std::vector<PcKey>& out) {
  ListSink sink(out);
  feed(data, n, now_ms, sink);
}

void KeyDecoder::tick(int64_t now_ms, std::vector<PcKey>& out) {
  ListSink sink(out);
  tick(now_ms, sink);
}

int64_t KeyDecoder::deadline() const {
  if (pending_len_ > 0) return pending_since_ + esc_wait_;
  return in_paste_ ? paste_since_ + kPasteQuietMs : -1;
}

void KeyDecoder::reset() {
  explicit_bzero(pending_, sizeof pending_);
  pending_len_ = 0;
  pending_since_ = 0;
  in_paste_ = false;
  paste_cr_ = false;
}

int64_t EscDelay_FromEnv(const char* value) {
  if (!value || !*value) return KeyDecoder::kDefaultEscWaitMs;
  char* end = nullptr;
  long v = std::strtol(value, &end, 10);
  // Longer than a minute is no key wait anyone means.
  if (*end != '\0' || v < 0 || v > 60000) return KeyDecoder::kDefaultEscWaitMs;
  return v;
}
