#include "platform/terminal/key_decoder.h"

#include "platform/pc/console.h"
#include "platform/pc/cp437.h"
#include "platform/pc/mouse.h"

namespace vantor {

namespace {

constexpr char kEsc = 0x1B;

// Control bytes that do not stand for themselves.
struct ControlKey {
  uint8_t byte;
  int key;
};
constexpr ControlKey kControlKeys[] = {
    {0x00, kKeyLoneZero},   // Ctrl-Space, Ctrl-@
    {0x03, kKeyBreak},      // Ctrl-C
    {0x0A, kKeyEnter},      // line feed as Enter
    {0x1A, kKeySuspend},    // Ctrl-Z
    {0x7F, kKeyBackspace},  // DEL as Backspace
};

// ESC [ n ~ (and the rxvt forms ending in ^ $ @): the number names the key.
struct NumberedKey {
  unsigned number;
  uint8_t scanCode;
};
constexpr NumberedKey kNumberedKeys[] = {
    {1, kScanHome},  {2, kScanInsert}, {3, kScanDelete}, {4, kScanEnd},  {5, kScanPageUp}, {6, kScanPageDown},
    {7, kScanHome},  {8, kScanEnd},    {11, kScanF1},    {12, kScanF2},  {13, kScanF3},    {14, kScanF4},
    {15, kScanF5},   {17, kScanF6},    {18, kScanF7},    {19, kScanF8},  {20, kScanF9},    {21, kScanF10},
    {23, kScanF11},  {24, kScanF12},
};

// ESC [ x and ESC O x: the final letter names the key.
struct LetterKey {
  char letter;
  uint8_t scanCode;
};
constexpr LetterKey kLetterKeys[] = {
    {'A', kScanUp},   {'B', kScanDown},  {'C', kScanRight}, {'D', kScanLeft},  // cursor keys
    {'H', kScanHome}, {'F', kScanEnd},                                  // xterm Home, End
    {'P', kScanF1},   {'Q', kScanF2},    {'R', kScanF3},    {'S', kScanF4},    // F1..F4
    {'a', kScanUp},   {'b', kScanDown},  {'c', kScanRight}, {'d', kScanLeft},  // rxvt with modifiers
    {'Z', kScanBackTab},
};

// The application keypad (ESC O j .. ESC O y) sends these characters.
constexpr std::string_view kKeypadChars = "*+,-./0123456789";

// What follows ESC to open a control string: DCS, OSC, SOS, PM, APC.
constexpr std::string_view kStringIntroducers = "P]X^_";

bool PlainDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

int ScanCodeOfLetter(char letter) {
  for (const LetterKey& entry : kLetterKeys)
    if (entry.letter == letter) return entry.scanCode;
  return -1;
}

int ScanCodeOfNumber(unsigned number) {
  for (const NumberedKey& entry : kNumberedKeys)
    if (entry.number == number) return entry.scanCode;
  return -1;
}

void PushExtended(std::vector<int>& keys, int scanCode) {
  if (scanCode < 0) return;  // a key that means nothing here: dropped
  keys.push_back(0);
  keys.push_back(scanCode);
}

// The CP437 code of a Unicode character, for the upper half of the set; -1
// when it has none there.
int Cp437Of(char32_t codePoint) {
  for (int c = 128; c < 256; ++c)
    if (kCp437ToUnicode[c] == codePoint) return c;
  return -1;
}

}  // namespace

int EscapeDelayMs(const char* setting) {
  if (setting == nullptr || *setting == '\0') return kDefaultEscapeDelayMs;
  long milliseconds = 0;
  for (const char* c = setting; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return kDefaultEscapeDelayMs;
    if (milliseconds <= kLongestEscapeDelayMs) milliseconds = milliseconds * 10 + (*c - '0');
  }
  return milliseconds < kLongestEscapeDelayMs ? static_cast<int>(milliseconds) : kLongestEscapeDelayMs;
}

const TerminfoKey kTerminfoKeys[] = {
    {"kcuu1", kScanUp},     {"kcud1", kScanDown},     {"kcub1", kScanLeft},  {"kcuf1", kScanRight},
    {"khome", kScanHome},   {"kend", kScanEnd},       {"kich1", kScanInsert}, {"kdch1", kScanDelete},
    {"kpp", kScanPageUp},   {"knp", kScanPageDown},   {"kcbt", kScanBackTab},
    {"kf1", kScanF1},       {"kf2", kScanF2},         {"kf3", kScanF3},      {"kf4", kScanF4},
    {"kf5", kScanF5},       {"kf6", kScanF6},         {"kf7", kScanF7},      {"kf8", kScanF8},
    {"kf9", kScanF9},       {"kf10", kScanF10},       {"kf11", kScanF11},    {"kf12", kScanF12},
};
const int kTerminfoKeyCount = static_cast<int>(sizeof kTerminfoKeys / sizeof kTerminfoKeys[0]);

void KeyDecoder::AddSequence(std::string_view bytes, uint8_t scanCode) {
  if (bytes.size() < 2 || bytes.size() > kLongestSequence || bytes[0] != kEsc) return;
  sequences_.push_back(Sequence{std::string(bytes), scanCode});
}

bool KeyDecoder::HoldsControlString() const {
  return held_.size() > 2 && held_[0] == kEsc &&
         kStringIntroducers.find(held_[1]) != std::string_view::npos;
}

void KeyDecoder::Feed(std::string_view bytes, std::vector<int>& keys) {
  held_.append(bytes);
  Drain(false, keys);
}

void KeyDecoder::Expire(std::vector<int>& keys) { Drain(true, keys); }

void KeyDecoder::Drain(bool expired, std::vector<int>& keys) {
  size_t start = 0;
  while (start < held_.size()) {
    std::string_view rest(held_.data() + start, held_.size() - start);
    size_t taken = DecodeOne(expired, keys, rest);
    if (taken == 0) break;
    start += taken;
  }
  held_.erase(0, start);
}

size_t KeyDecoder::DecodeOne(bool expired, std::vector<int>& keys, std::string_view bytes) {
  auto byte = static_cast<uint8_t>(bytes[0]);
  if (byte == kEsc) return DecodeEscape(bytes, expired, keys);
  if (byte >= 0x80) return utf8_ ? DecodeUtf8(bytes, expired, keys) : 1;
  int key = byte;
  for (const ControlKey& entry : kControlKeys)
    if (entry.byte == byte) key = entry.key;
  keys.push_back(key);
  return 1;
}

size_t KeyDecoder::DecodeEscape(std::string_view bytes, bool expired,
                                std::vector<int>& keys) {
  if (size_t taken = MatchKeyString(bytes, expired, keys); taken != kNoMatch) return taken;
  // A lone ESC (or ESC with only the introducer of a sequence after it, once
  // the timeout has passed) is the Esc key; what follows it is decoded on its
  // own.
  auto plainEsc = [&keys] {
    keys.push_back(kKeyEsc);
    return size_t{1};
  };
  if (bytes.size() == 1) return expired ? plainEsc() : 0;
  const char kind = bytes[1];
  if (kStringIntroducers.find(kind) != std::string_view::npos) {
    if (bytes.size() == 2) return expired ? plainEsc() : 0;
    return DecodeControlString(bytes, expired);
  }
  if (kind != '[' && kind != 'O') return plainEsc();  // ESC ESC, or Alt with a key
  if (bytes.size() == 2) return expired ? plainEsc() : 0;
  if (kind == '[' && bytes[2] == 'M') return SkipX10Mouse(bytes, expired);
  if (kind == '[' && bytes[2] == '[') return DecodeLinuxFunctionKey(bytes, expired, keys);
  return DecodeControlSequence(bytes, expired, keys);
}

size_t KeyDecoder::MatchKeyString(std::string_view bytes, bool expired,
                                  std::vector<int>& keys) const {
  // The terminal's own key strings, the longest that matches.
  size_t matched = 0;
  int scanCode = -1;
  bool couldGrow = false;
  for (const Sequence& s : sequences_) {
    if (bytes.substr(0, s.bytes.size()) == s.bytes) {
      if (s.bytes.size() > matched) {
        matched = s.bytes.size();
        scanCode = s.scanCode;
      }
    } else if (s.bytes.size() > bytes.size() && s.bytes.compare(0, bytes.size(), bytes) == 0) {
      couldGrow = true;
    }
  }
  if (couldGrow && !expired) return 0;
  if (matched == 0) return kNoMatch;
  PushExtended(keys, scanCode);
  return matched;
}

// An X10 or normal mouse report, left on by a program before this one:
// ESC [ M and three bytes, 32 plus the buttons and each coordinate, taken as
// they are (above 127 on a wide screen, no UTF-8) and dropped whole.
size_t KeyDecoder::SkipX10Mouse(std::string_view bytes, bool expired) {
  constexpr size_t kMouseReport = 6;
  if (bytes.size() < kMouseReport) return expired ? bytes.size() : 0;
  return kMouseReport;
}

// The Linux console's F1..F5: ESC [ [ A .. E.
size_t KeyDecoder::DecodeLinuxFunctionKey(std::string_view bytes, bool expired,
                                          std::vector<int>& keys) {
  if (bytes.size() < 4) return expired ? bytes.size() : 0;
  const char letter = bytes[3];
  if (letter >= 'A' && letter <= 'E') PushExtended(keys, kScanF1 + (letter - 'A'));
  return 4;
}

// A control string (DCS, OSC, SOS, PM, APC) runs to the string terminator
// ESC \ or, as many terminals end an OSC, BEL. None is a key; the host's
// queries are answered in them, so they are kept for it.
size_t KeyDecoder::DecodeControlString(std::string_view bytes, bool expired) {
  for (size_t i = 2; i < bytes.size(); ++i) {
    if (i >= kLongestSequence) return i;  // runaway: dropped
    if (bytes[i] == '\a') return KeepReply(bytes.substr(0, i + 1));
    if (bytes[i] == kEsc) {
      if (i + 1 >= bytes.size()) break;
      if (bytes[i + 1] == '\\') return KeepReply(bytes.substr(0, i + 2));
      return i;  // broken off by another sequence: dropped up to it
    }
  }
  return expired ? bytes.size() : 0;
}

size_t KeyDecoder::DecodeControlSequence(std::string_view bytes, bool expired,
                                         std::vector<int>& keys) {
  // Parameters (digits, ';', and the private markers < = > ?), then
  // intermediates, then the final byte.
  const char kind = bytes[1];
  size_t i = 2;
  bool intermediates = false;
  for (;; ++i) {
    if (i >= bytes.size()) return expired ? bytes.size() : 0;
    if (i >= kLongestSequence) return i;  // runaway: dropped
    auto c = static_cast<uint8_t>(bytes[i]);
    // rxvt's Shift forms of the numbered keys end in $ (ESC [ 2 $); in any
    // other sequence $ is an intermediate (ESC [ ? 2026 ; 2 $ y).
    if (c == '$' && kind == '[' && !intermediates && PlainDigits(bytes.substr(2, i - 2))) break;
    if (c >= 0x30 && c <= 0x3F && !intermediates) continue;
    if (c >= 0x20 && c <= 0x2F) {
      intermediates = true;
      continue;
    }
    if (c >= 0x40 && c <= 0x7E) break;
    return i;  // broken off by a byte that cannot be in a sequence: dropped up to it
  }
  const std::string_view parameters = bytes.substr(2, i - 2);
  const char final = bytes[i];
  const size_t taken = i + 1;
  if (intermediates) return taken;
  // Private parameters: SGR mouse reports (ESC [ < b ; x ; y M or m), the
  // device attributes the host asks for (ESC [ ? ... c, ESC [ > ... c),
  // other reports. The urxvt mouse report (ESC [ b ; x ; y M), the focus
  // reports (ESC [ I, ESC [ O) and the markers around a paste (ESC [ 200 ~
  // and ESC [ 201 ~) end in a letter or number that names no key here, and
  // go the same way below.
  if (!parameters.empty() && parameters[0] >= '<') {
    if (kind == '[' && parameters[0] == '<' && (final == 'M' || final == 'm'))
      DecodeSgrMouse(parameters.substr(1), final == 'M', keys);
    else if (kind == '[' && (parameters[0] == '?' || parameters[0] == '>') && final == 'c')
      KeepReply(bytes.substr(0, taken));
    return taken;
  }
  if (kind == 'O') {
    DecodeSs3(final, keys);
  } else if (final == '~' || final == '^' || final == '$' || final == '@') {
    DecodeNumberedKey(parameters, keys);
  } else if (final == 'P' && parameters.empty()) {
    PushExtended(keys, kScanDelete);  // st's Del outside keypad transmit mode
  } else {
    PushExtended(keys, ScanCodeOfLetter(final));  // modifiers in the parameters are ignored
  }
  return taken;
}

void KeyDecoder::DecodeSs3(char final, std::vector<int>& keys) {
  if (final == 'M') {
    keys.push_back(kKeyEnter);  // keypad Enter
  } else if (final >= 'j' && final <= 'y') {
    keys.push_back(static_cast<uint8_t>(kKeypadChars[static_cast<size_t>(final - 'j')]));
  } else if (final == 'X') {
    keys.push_back('=');
  } else {
    PushExtended(keys, ScanCodeOfLetter(final));
  }
}

void KeyDecoder::DecodeNumberedKey(std::string_view parameters, std::vector<int>& keys) {
  unsigned number = 0;
  size_t digits = 0;
  while (digits < parameters.size() && parameters[digits] >= '0' && parameters[digits] <= '9')
    number = number * 10 + static_cast<unsigned>(parameters[digits++] - '0');
  if (digits > 0 && digits <= 3) PushExtended(keys, ScanCodeOfNumber(number));
}

// ESC [ < b ; column ; row M (press) or m (release). Only a press of the
// first button and the wheel's turns on a cell of the screen are passed
// on; Shift, Alt and Ctrl (4, 8, 16 in b) change nothing. Releases, motion
// (32), the other buttons and cells off the screen are dropped.
void KeyDecoder::DecodeSgrMouse(std::string_view parameters, bool press, std::vector<int>& keys) {
  unsigned values[3] = {0, 0, 0};
  size_t count = 0;
  for (size_t k = 0; k <= parameters.size(); ++k) {
    if (k == parameters.size() || parameters[k] == ';') {
      if (k < parameters.size() && count == 2) return;  // a fourth value
      ++count;
      continue;
    }
    const char c = parameters[k];
    if (c < '0' || c > '9') return;
    if (values[count] > 9999) return;  // no screen is that large
    values[count] = values[count] * 10 + static_cast<unsigned>(c - '0');
  }
  if (count != 3 || !press) return;
  const unsigned button = values[0] & ~(4u | 8u | 16u);
  const unsigned column = values[1], row = values[2];
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return;
  MouseAction action;
  if (button == 0)
    action = MouseAction::Press;
  else if (button == 64)
    action = MouseAction::WheelUp;
  else if (button == 65)
    action = MouseAction::WheelDown;
  else
    return;
  keys.push_back(MouseCode(
      MouseEvent{action, static_cast<uint8_t>(column), static_cast<uint8_t>(row)}));
}

size_t KeyDecoder::KeepReply(std::string_view reply) {
  if (replies_.size() < kMostReplies) replies_.emplace_back(reply);
  return reply.size();
}

void KeyDecoder::TakeReplies(std::vector<std::string>& replies) {
  replies.insert(replies.end(), replies_.begin(), replies_.end());
  replies_.clear();
}

size_t KeyDecoder::DecodeUtf8(std::string_view bytes, bool expired, std::vector<int>& keys) const {
  auto lead = static_cast<uint8_t>(bytes[0]);
  size_t length;
  char32_t codePoint;
  uint8_t low = 0x80, high = 0xBF;  // range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 1;  // not a lead byte: dropped
  }
  for (size_t k = 1; k < length; ++k) {
    if (k >= bytes.size()) return expired ? bytes.size() : 0;
    auto c = static_cast<uint8_t>(bytes[k]);
    if (k > 1) {
      low = 0x80;
      high = 0xBF;
    }
    if (c < low || c > high) return k;  // broken: dropped, the byte decoded anew
    codePoint = (codePoint << 6) | (c & 0x3F);
  }
  if (int pc = Cp437Of(codePoint); pc >= 0) keys.push_back(pc);
  return length;
}

}  // namespace vantor
