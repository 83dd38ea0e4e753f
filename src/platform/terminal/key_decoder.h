// Turning the bytes a terminal sends into PC key codes: printable characters
// as they are, Enter, Backspace and Tab as the PC gives them, and the
// escape sequences of the cursor and function keys (xterm, SS3, VT220 and
// Linux-console forms, and whatever the terminal's description names) as 0
// followed by the key's scan code; the mouse's presses and wheel turns
// (SGR reports) as mouse codes among them. Modifiers are ignored; sequences
// that mean nothing here are dropped whole, and so are the other reports a
// terminal sends of the mouse, of the focus and around a paste (the pasted
// text is typed characters). The terminal's answers to the host's queries
// (device attributes, control strings) are kept apart for the host.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/keys.h"

namespace vantor {

// How long the next byte of an escape sequence may take to arrive before a
// lone ESC counts as the Esc key (and a sequence cut short is taken as it
// stands; the host gives a control string that long from its first byte):
// the milliseconds ESCDELAY gives, as curses programs read it, up to
// kLongestEscapeDelayMs; kDefaultEscapeDelayMs when it is unset or not a
// number. Over a slow link the bytes of one key come tens of milliseconds
// apart.
inline constexpr int kDefaultEscapeDelayMs = 100;
inline constexpr int kLongestEscapeDelayMs = 10000;
int EscapeDelayMs(const char* setting);

// The terminfo names of the key strings the decoder learns, with the scan
// code each one gives.
struct TerminfoKey {
  const char* name;
  uint8_t scanCode;
};
extern const TerminfoKey kTerminfoKeys[];
extern const int kTerminfoKeyCount;

class KeyDecoder {
 public:
  // utf8: the terminal sends UTF-8; otherwise bytes above 127 are dropped.
  explicit KeyDecoder(bool utf8) : utf8_(utf8) {}

  // Teaches the decoder a key string meaning the extended key with this
  // scan code. Strings that do not start with ESC are left to the plain
  // rules; longer ones than kLongestSequence are ignored.
  void AddSequence(std::string_view bytes, uint8_t scanCode);

  // Decodes bytes; the codes of complete keys are appended to `keys` (an
  // extended key as 0 and its scan code). An incomplete escape sequence or
  // UTF-8 character is held for the next call.
  void Feed(std::string_view bytes, std::vector<int>& keys);
  // The escape timeout has passed: a held lone ESC is the Esc key, a held
  // ESC [ or ESC O is Esc and that character, anything else is dropped.
  void Expire(std::vector<int>& keys);
  // Bytes are held waiting for the rest of a sequence.
  bool Incomplete() const { return !held_.empty(); }
  // What is held is the start of a control string (a reply, not a key).
  bool HoldsControlString() const;
  // How many: never more than kLongestSequence, the length at which a
  // sequence that has not ended is cut off and dropped (and the longest key
  // string AddSequence takes).
  size_t HeldBytes() const { return held_.size(); }
  static constexpr size_t kLongestSequence = 256;

  // Moves the replies decoded since the last call to the end of `replies`,
  // each whole as it came: device attributes (ESC [ ? ... c and the kind,
  // ESC [ > ... c) and control strings (ESC P ... ESC \, ESC ] ... BEL,
  // ...). At most kMostReplies wait; later ones are dropped.
  void TakeReplies(std::vector<std::string>& replies);
  static constexpr size_t kMostReplies = 16;

 private:
  // Each Decode* takes one key (or report) from the front of bytes and
  // returns the bytes it took, or 0 when more bytes are needed (never 0 when
  // `expired`).
  size_t DecodeOne(bool expired, std::vector<int>& keys, std::string_view bytes);
  size_t DecodeEscape(std::string_view bytes, bool expired, std::vector<int>& keys);
  // One of the terminal's own key strings; kNoMatch when none starts bytes.
  static constexpr size_t kNoMatch = static_cast<size_t>(-1);
  size_t MatchKeyString(std::string_view bytes, bool expired, std::vector<int>& keys) const;
  static size_t SkipX10Mouse(std::string_view bytes, bool expired);
  static size_t DecodeLinuxFunctionKey(std::string_view bytes, bool expired,
                                       std::vector<int>& keys);
  size_t DecodeControlString(std::string_view bytes, bool expired);
  size_t DecodeControlSequence(std::string_view bytes, bool expired, std::vector<int>& keys);
  static void DecodeSs3(char final, std::vector<int>& keys);
  static void DecodeNumberedKey(std::string_view parameters, std::vector<int>& keys);
  static void DecodeSgrMouse(std::string_view parameters, bool press, std::vector<int>& keys);
  size_t DecodeUtf8(std::string_view bytes, bool expired, std::vector<int>& keys) const;
  size_t KeepReply(std::string_view reply);  // returns its length
  void Drain(bool expired, std::vector<int>& keys);

  struct Sequence {
    std::string bytes;
    uint8_t scanCode;
  };
  bool utf8_;
  std::vector<Sequence> sequences_;
  std::string held_;
  std::vector<std::string> replies_;
};

}  // namespace vantor
