#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/term/pc_key.h"

// One byte string a terminal sends for a key (from its terminfo entry).
struct KeyForm {
  std::string bytes;
  PcKey key;
};

// What the decoder hands on: a key, or the edges and contents of a
// bracketed paste (the terminal marks pasted text, which is kept apart so
// that it can be refused as a whole).
enum class KeyKind : uint8_t {
  kKey,            // typed
  kPastedKey,      // a printable character of a paste
  kPastedLineEnd,  // CR, LF or CR LF in a paste (key is Enter)
  kPasteBegin,
  kPasteEnd,
  kDropped,  // left in a queue, means nothing
};
struct DecodedKey {
  PcKey key;
  KeyKind kind = KeyKind::kKey;
};

// Where decoded keys go.
class KeySink {
 public:
  virtual void put(const DecodedKey& key) = 0;

 protected:
  ~KeySink() = default;
};

// Turns terminal input bytes into PC keys. A pure function of bytes and time
// and of the data it is given (the Esc wait, the terminal's own key forms):
// no I/O, no clock of its own. Bytes it holds are wiped once used.
class KeyDecoder {
 public:
  // How long a lone Esc waits for the rest of a sequence unless told.
  static constexpr int64_t kDefaultEscWaitMs = 100;
  // A paste whose end mark never comes is closed after this much quiet.
  static constexpr int64_t kPasteQuietMs = 2000;

  // forms are tried before the built-in xterm/VT forms.
  explicit KeyDecoder(int64_t esc_wait_ms = kDefaultEscWaitMs, std::vector<KeyForm> forms = {});
  ~KeyDecoder();
  KeyDecoder(const KeyDecoder&) = delete;
  KeyDecoder& operator=(const KeyDecoder&) = delete;
  KeyDecoder(KeyDecoder&&) = delete;

  // Bytes that arrived at now_ms; finished keys go to out.
  void feed(const uint8_t* data, size_t n, int64_t now_ms, KeySink& out);
  // Ends a pending Esc whose wait has run out; an unfinished sequence is dropped.
  void tick(int64_t now_ms, KeySink& out);
  // Plain key lists (pasted text as its keys, edges left out), for tests and tools.
  void feed(const uint8_t* data, size_t n, int64_t now_ms, std::vector<PcKey>& out);
  void tick(int64_t now_ms, std::vector<PcKey>& out);
  // Time at which tick() must be called, or -1 when nothing is pending.
  int64_t deadline() const;
  int64_t esc_wait_ms() const { return esc_wait_; }
  void reset();

  static constexpr size_t kMaxPending = 64;

 private:
  void drop_front(size_t n);
  void parse(int64_t now_ms, bool finish, KeySink& out);

  int64_t esc_wait_;
  std::vector<KeyForm> forms_;
  uint8_t pending_[kMaxPending] = {};
  size_t pending_len_ = 0;
  int64_t pending_since_ = 0;
  bool in_paste_ = false;
  bool paste_cr_ = false;  // the paste's last byte was CR (an LF after it is the same line end)
  int64_t paste_since_ = 0;
};

// ESCDELAY as users set it (milliseconds); the default when unset or not a number.
int64_t EscDelay_FromEnv(const char* value);
