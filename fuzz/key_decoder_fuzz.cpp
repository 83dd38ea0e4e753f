// Fuzzes the terminal's key decoder: bytes in, key codes out. The input is
// a script. Its first byte sets the character set (bit 0: UTF-8) and
// whether the decoder knows a terminal's own key strings (bit 1); then
// each step is one of
//   0x00..0x7F  typed bytes: (low 6 bits) + 1 of them follow, fed in one
//               piece, or byte by byte when bit 6 is set;
//   0x80..0xBF  a well-formed report or reply (low 3 bits: which, see
//               Report), cut in two where bits 3..5 say, spliced in where
//               the decoder holds nothing;
//   0xC0..0xFF  the escape delay running out.
// A finding is any of:
// - a report that gives a key (an SGR press: other than its one mouse
//   code, or none where it is on the screen) or leaves bytes held; a reply
//   not kept whole for the host;
// - keys that differ from those of the same steps without the reports;
// - keys of the typed bytes that depend on how they were cut into pieces;
// - a held sequence longer than kLongestSequence, or bytes still held once
//   the delay has run out (a wait that would never end);
// - a code that is none of the host's (a mouse code off the screen among
//   them), or a 0 without a scan code after it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/mouse.h"
#include "platform/terminal/key_decoder.h"

using vantor::KeyDecoder;
using vantor::MouseAction;
using vantor::MouseEvent;

namespace {

using Keys = std::vector<int>;

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

class Script {
 public:
  Script(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Done() const { return at_ >= size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string Bytes(size_t n) {
    std::string bytes;
    while (n-- > 0 && !Done()) bytes += static_cast<char>(Byte());
    return bytes;
  }
  unsigned Number() { return static_cast<unsigned>(Byte()) << 8 | Byte(); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Reports terminals send of the mouse, the focus and a paste, and their
// replies to the host's questions. `expected` is what the decoder must make
// of one: the mouse code of an SGR press on the screen, and whether it is a
// reply kept for the host.
struct Expected {
  std::vector<int> keys;
  bool reply = false;
};
std::string Report(unsigned kind, Script& script, Expected& expected) {
  unsigned b = script.Number(), x = script.Number(), y = script.Number();
  auto numbers = [&] {
    return std::to_string(b) + ";" + std::to_string(x) + ";" + std::to_string(y);
  };
  expected = Expected{};
  switch (kind) {
    case 0: {  // X10 or normal mouse: three raw bytes, whatever they are
      std::string raw;
      for (int i = 0; i < 3; ++i) raw += static_cast<char>(script.Byte());
      return "\x1b[M" + raw;
    }
    case 1: {  // SGR press: a click or a wheel turn on the screen is passed on
      const unsigned button = b & ~28u;
      if ((button == 0 || button == 64 || button == 65) && x >= 1 && x <= 80 && y >= 1 && y <= 25) {
        const MouseAction action = button == 0    ? MouseAction::Press
                                   : button == 64 ? MouseAction::WheelUp
                                                  : MouseAction::WheelDown;
        expected.keys.push_back(vantor::MouseCode(
            MouseEvent{action, static_cast<uint8_t>(x), static_cast<uint8_t>(y)}));
      }
      return "\x1b[<" + numbers() + "M";
    }
    case 2: return "\x1b[<" + numbers() + "m";  // SGR release
    case 3: return "\x1b[" + numbers() + "M";   // urxvt
    case 4: return b & 1 ? "\x1b[I" : "\x1b[O";  // focus in, out
    case 5: return b & 1 ? "\x1b[200~" : "\x1b[201~";  // paste begins, ends
    case 6: return "\x1b[?" + numbers() + "$y";  // a mode report
    default: {  // the replies to the host's questions
      expected.reply = true;
      switch (b % 5) {
        case 0: return "\x1b[?" + numbers() + "c";  // device attributes
        case 1: return "\x1bP1$r0;48:2::" + std::to_string(x) + ":2:3m\x1b\\";  // the SGR state
        case 2: return "\x1bP0+r524742\x1b\\";  // no RGB capability
        case 3: return "\x1b]4;" + std::to_string(y % 16) + ";rgb:aaaa/5555/0000\x07";  // a colour
        default: return "\x1bP>|terminal(" + std::to_string(x) + ")\x1b\\";  // name and version
      }
    }
  }
}

// Key strings as terminals' descriptions give them, and one of no known
// terminal whose prefix "ESC _" could also be Esc and a character.
const struct {
  const char* bytes;
  uint8_t scanCode;
} kKeyStrings[] = {
    {"\x1bOA", 72},  {"\x1bOB", 80},  {"\x1bOH", 71},   {"\x1bOF", 79},   {"\x1b[1~", 71},
    {"\x1b[4~", 79}, {"\x1b[3~", 83}, {"\x1bOP", 59},   {"\x1b[[A", 59},  {"\x1b[20~", 67},
    {"\x1b[21~", 68}, {"\x1b[Z", 15}, {"\x1b[1;2P", 59}, {"\x1b_x", 60},
};

// The decoders each input uses, by flags, made once: each input ends with
// the delay run out and nothing held (or a finding), which leaves them as
// they were made.
enum Role { kSpliced, kPlain, kWhole, kPieces, kRoles };
KeyDecoder& Decoder(uint8_t flags, Role role) {
  static std::vector<KeyDecoder> decoders = [] {
    std::vector<KeyDecoder> made;
    for (int f = 0; f < 4; ++f) {
      for (int r = 0; r < kRoles; ++r) {
        made.emplace_back((f & 1) != 0);
        if ((f & 2) != 0)
          for (const auto& key : kKeyStrings) made.back().AddSequence(key.bytes, key.scanCode);
      }
    }
    return made;
  }();
  return decoders[static_cast<size_t>((flags & 3) * kRoles + role)];
}

void Feed(KeyDecoder& decoder, const std::string& bytes, bool byteByByte, Keys& keys) {
  if (!byteByByte) {
    decoder.Feed(bytes, keys);
  } else {
    for (const char& c : bytes) {
      decoder.Feed(std::string_view(&c, 1), keys);
      if (decoder.HeldBytes() > KeyDecoder::kLongestSequence) Finding("a held sequence past the longest");
    }
  }
  if (decoder.HeldBytes() > KeyDecoder::kLongestSequence) Finding("a held sequence past the longest");
}

void Expire(KeyDecoder& decoder, Keys& keys) {
  decoder.Expire(keys);
  if (decoder.Incomplete()) Finding("bytes held after the escape delay ran out");
}

void CheckCodes(const Keys& keys) {
  for (size_t i = 0; i < keys.size(); ++i) {
    int key = keys[i];
    if (vantor::IsMouseCode(key)) {
      const MouseEvent event = vantor::MouseOfCode(key);
      if (event.column < 1 || event.column > 80 || event.row < 1 || event.row > 25 ||
          vantor::MouseCode(event) != key)
        Finding("a mouse code off the screen");
      continue;
    }
    if (key == 0) {
      if (i + 1 >= keys.size() || keys[i + 1] <= 0 || keys[i + 1] > 255) Finding("a 0 without a scan code");
      ++i;
    } else if (key > 255 || (key < 0 && key != vantor::kKeyBreak && key != vantor::kKeyLoneZero &&
                             key != vantor::kKeySuspend)) {
      Finding("a code that is none of the host's");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Script script(data, size);
  const uint8_t flags = script.Byte();
  KeyDecoder &spliced = Decoder(flags, kSpliced), &plain = Decoder(flags, kPlain);
  Keys splicedKeys, plainKeys;
  struct Piece {
    std::string bytes;
    bool byteByByte;
  };
  std::vector<Piece> typed;

  while (!script.Done()) {
    const uint8_t step = script.Byte();
    if (step < 0x80) {
      Piece piece{script.Bytes((step & 0x3F) + 1u), (step & 0x40) != 0};
      Feed(spliced, piece.bytes, piece.byteByByte, splicedKeys);
      Feed(plain, piece.bytes, piece.byteByByte, plainKeys);
      typed.push_back(piece);
    } else if (step < 0xC0) {
      Expected expected;
      const std::string report = Report(step & 7, script, expected);
      if (spliced.Incomplete()) continue;  // inside a key: a terminal sends no report there
      const size_t cut = ((step >> 3) & 7) % report.size();
      std::vector<std::string> replies;
      spliced.TakeReplies(replies);  // what typed bytes made replies of
      replies.clear();
      Keys reportKeys;
      Feed(spliced, report.substr(0, cut), false, reportKeys);
      Feed(spliced, report.substr(cut), false, reportKeys);
      if (reportKeys != expected.keys) Finding("a report gave a key");
      if (spliced.Incomplete()) Finding("a report left bytes held");
      spliced.TakeReplies(replies);
      if (expected.reply != (replies.size() == 1 && replies[0] == report))
        Finding("a reply not kept whole, or a report kept as one");
    } else {
      Expire(spliced, splicedKeys);
      Expire(plain, plainKeys);
    }
  }
  Expire(spliced, splicedKeys);
  Expire(plain, plainKeys);
  if (splicedKeys != plainKeys) Finding("the reports changed the keys around them");
  CheckCodes(plainKeys);

  // The typed bytes alone, without the delay running out between them: the
  // same keys whole as in the pieces they came in.
  KeyDecoder &whole = Decoder(flags, kWhole), &pieces = Decoder(flags, kPieces);
  Keys wholeKeys, pieceKeys;
  std::string all;
  for (const Piece& piece : typed) {
    all += piece.bytes;
    Feed(pieces, piece.bytes, piece.byteByByte, pieceKeys);
  }
  Feed(whole, all, false, wholeKeys);
  Expire(whole, wholeKeys);
  Expire(pieces, pieceKeys);
  if (wholeKeys != pieceKeys) Finding("the keys depend on how the bytes were cut");
  CheckCodes(wholeKeys);
  return 0;
}
