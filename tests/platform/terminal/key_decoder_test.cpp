// The key decoder, fed byte strings as terminals send them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/pc/mouse.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminfo.h"

namespace vantor {
namespace {

using Keys = std::vector<int>;

// Scan codes, not characters: a key built from one of these reaches the caller as the second
// number of a pair, after a zero.
constexpr int kIns = 82, kDel = 83, kPgUp = 73, kPgDn = 81;

// A key with no character of its own takes two entries, so Ext(59) is {0, 59}. As a plain 0 opens
// such a pair, Ctrl-Space is expected as kKeyLoneZero instead.
Keys Ext(int scanCode) { return {0, scanCode}; }
// A mouse event takes one entry, with no zero before it. The casts keep eight bits, so a column of
// 300 would turn into 44; the expected events stay within 80 by 25.
Keys Mouse(MouseAction action, int column, int row) {
  return {MouseCode(MouseEvent{action, static_cast<uint8_t>(column), static_cast<uint8_t>(row)})};
}
Keys Click(int column, int row) { return Mouse(MouseAction::Press, column, row); }
// Lets a row spell its expected keys in the order they arrive. A bare braced list cannot be an
// operand, hence the Keys{27} and Keys{'z'} in the sums.
Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Plays one read followed by silence. Each call has its own decoder, so a sequence left open by
// one case cannot leak into the next.
Keys Decode(const std::string& bytes, bool utf8 = true) {
  KeyDecoder decoder(utf8);
  Keys keys;
  decoder.Feed(bytes, keys);
  // Settles what Feed still holds: a lone Esc comes out as 27, while "\x1b[1;5" is discarded.
  // Without this call the lone Esc would give no key at all.
  decoder.Expire(keys);
  return keys;
}

struct Case {
  const char* name;
  // A literal converted to a string ends at its first zero byte, so Ctrl-Space is built by count.
  // Literals such as "\x80" "a" are split because a hex escape would swallow the letter as another
  // digit.
  std::string bytes;
  Keys keys;
};

// Modifiers are discarded, so "\x1b[1;5A" and "\x1b[A" expect the same pair. The three bytes after
// "\x1b[M" are button, column and row, the last two offset by 32: in " Y%", 'Y' is 89 - 32 =
// column 57 and '%' is 37 - 32 = row 5.
TEST(KeyDecoder, TranslatesWhatTerminalsSend) {
  // Many dropped sequences are followed by a plain letter. It shows where the decoder thinks the
  // sequence ended: one byte too many eaten loses the letter, one too few adds a stray key before
  // it.
  const Case cases[] = {
      // Plain bytes.
      {"printable", "aZ~ ", {'a', 'Z', '~', ' '}},
      {"enter is CR, LF too", "\r\n", {13, 13}},
      {"backspace both ways", std::string("\x7f\b"), {8, 8}},
      {"tab", "\t", {9}},
      {"ctrl-c is break", "\x03", {kKeyBreak}},
      {"ctrl-z is suspend", "\x1a", {kKeySuspend}},
      {"ctrl-space is a lone zero", std::string(1, '\0'), {kKeyLoneZero}},
      {"other controls pass", "\x01\x05", {1, 5}},
      // Cursor keys, normal and application mode, with and without modifiers.
      {"csi arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", Ext(kScanUp) + Ext(kScanDown) + Ext(kScanRight) + Ext(kScanLeft)},
      {"ss3 arrows", "\x1bOA\x1bOB\x1bOC\x1bOD", Ext(kScanUp) + Ext(kScanDown) + Ext(kScanRight) + Ext(kScanLeft)},
      {"ctrl-up acts as up", "\x1b[1;5A", Ext(kScanUp)},
      {"shift-alt-left", "\x1b[1;4D", Ext(kScanLeft)},
      {"rxvt ctrl and shift arrows", "\x1bOa\x1b[b", Ext(kScanUp) + Ext(kScanDown)},
      // Home, End and the editing keys in their several forms.
      {"xterm home end", "\x1b[H\x1b[F\x1bOH\x1bOF", Ext(kScanHome) + Ext(kScanEnd) + Ext(kScanHome) + Ext(kScanEnd)},
      {"vt220 home end", "\x1b[1~\x1b[4~\x1b[7~\x1b[8~", Ext(kScanHome) + Ext(kScanEnd) + Ext(kScanHome) + Ext(kScanEnd)},
      {"ins del pgup pgdn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", Ext(kIns) + Ext(kDel) + Ext(kPgUp) + Ext(kPgDn)},
      {"ctrl-del acts as del", "\x1b[3;5~", Ext(kDel)},
      {"rxvt shift and ctrl forms", "\x1b[2$\x1b[3^\x1b[3@", Ext(kIns) + Ext(kDel) + Ext(kDel)},
      // Function keys.
      {"ss3 f1-f4", "\x1bOP\x1bOQ\x1bOR\x1bOS", Ext(59) + Ext(60) + Ext(61) + Ext(62)},
      {"vt220 f1-f5", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
       Ext(59) + Ext(60) + Ext(61) + Ext(62) + Ext(63)},
      {"f6-f12", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
       Ext(64) + Ext(65) + Ext(66) + Ext(67) + Ext(68) + Ext(133) + Ext(134)},
      {"linux console f1-f5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
       Ext(59) + Ext(60) + Ext(61) + Ext(62) + Ext(63)},
      {"modified f1 and f10", "\x1b[1;2P\x1b[21;5~", Ext(59) + Ext(68)},
      {"shift-tab", "\x1b[Z", Ext(15)},
      {"keypad in application mode", "\x1bOM\x1bOp\x1bOy\x1bOk", {13, '0', '9', '+'}},
      // Plain Esc.
      {"lone esc", "\x1b", {27}},
      {"esc esc then a key", "\x1b\x1b[A", Keys{27} + Ext(kScanUp)},
      {"esc then a letter", "\x1bx", {27, 'x'}},
      {"esc [ alone", "\x1b[", {27, '['}},
      // Sequences that mean nothing here vanish whole, and what follows survives.
      {"f13 dropped", "\x1b[25~x", {'x'}},
      {"unknown number dropped", "\x1b[99~y", {'y'}},
      {"keypad begin dropped", "\x1b[E\x1bOE", {}},
      {"device report dropped", "\x1b[?1;2c", {}},
      {"mode report is no y", "\x1b[?2026;2$y\x1b[4;1$yz", {'z'}},
      {"st's del outside transmit mode", "\x1b[P\x1b[1;2P", Ext(kDel) + Ext(59)},
      {"control strings dropped whole", "\x1bP1$r0;48:2::1:2:3m\x1b\\q\x1b]4;6;rgb:aaaa/5555/0000\x07w"
       "\x1bP>|xterm(379)\x1b\\\x1b_Gi=1\x1b\\", {'q', 'w'}},
      {"control string broken by a sequence", "\x1bP1$r\x1b[A", Ext(kScanUp)},
      {"control string cut short at expiry", "\x1bP1$r0;48:2::1", {}},
      {"alt-p alone is esc and p", "\x1bP", {27, 'P'}},
      // Reports of the mouse, the focus and a paste are no keys, whatever
      // their bytes; a paste's text is typed.
      {"x10 click in column 57 is no Y", "\x1b[M Y%", {}},
      {"x10 press and release, text after", "\x1b[M!(&\x1b[M#(&z", {'z'}},
      {"x10 bytes above 127", "\x1b[M\xe0\xff\x80" "a", {'a'}},
      {"x10 bytes of broken utf-8", "\x1b[M\xc3(\xe2" "b", {'b'}},
      {"x10 bytes that are controls", "\x1b[M\x1b\r\x03" "c", {'c'}},
      {"sgr press passed on, release dropped", "\x1b[<0;57;5M\x1b[<0;57;5mz", Click(57, 5) + Keys{'z'}},
      {"sgr wheel far out", "\x1b[<65;300;120M", {}},
      {"sgr wheel both ways", "\x1b[<64;1;1M\x1b[<65;80;25M",
       Mouse(MouseAction::WheelUp, 1, 1) + Mouse(MouseAction::WheelDown, 80, 25)},
      {"sgr press with shift, alt, ctrl", "\x1b[<4;2;3M\x1b[<24;4;5M", Click(2, 3) + Click(4, 5)},
      {"sgr other buttons, motion, drag dropped", "\x1b[<1;2;3M\x1b[<2;2;3M\x1b[<35;2;3M\x1b[<32;9;9M", {}},
      {"sgr cells off the screen dropped", "\x1b[<0;81;5M\x1b[<0;5;26M\x1b[<0;0;1M\x1b[<0;1;0M", {}},
      {"sgr broken reports dropped", "\x1b[<0;5M\x1b[<0;5;5;5M\x1b[<0;99999999999;1M\x1b[<0;;5Mk", {'k'}},
      {"x10 cut short at expiry", "\x1b[M Y", {}},
      {"urxvt report", "\x1b[32;57;5My", {'y'}},
      {"focus in and out", "\x1b[I\x1b[O", {}},
      {"bracketed paste", "\x1b[200~Y\r\x1b[201~", {'Y', 13}},
      {"modifyOtherKeys dropped", "\x1b[27;5;13~", {}},
      {"intermediates dropped", "\x1b[2 q", {}},
      {"runaway sequence dropped", "\x1b[" + std::string(40, '1') + "~", {}},
      {"broken by a control byte", "\x1b[1\r", {13}},
      {"unfinished at expiry dropped", "\x1b[1;5", {}},
      {"linux form with bad letter dropped", "\x1b[[Zq", {'q'}},
      // UTF-8: characters of the PC set become their codes, others vanish.
      {"accented letters", "\xc3\xa9\xc3\xbc\xc3\x84", {130, 129, 142}},
      {"box character", "\xe2\x94\x82", {179}},
      {"no pc form dropped", "\xe2\x82\xac!", {'!'}},
      {"emoji dropped", "\xf0\x9f\x98\x80.", {'.'}},
      {"stray continuation dropped", "\x80\xbf" "a", {'a'}},
      {"broken sequence keeps next byte", "\xc3(", {'('}},
      {"overlong form dropped", "\xe0\x80\xaf" "b", {'b'}},
  };
  // A mismatch does not stop the loop, so one run names every failing case.
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.keys) << c.name;
}

// With UTF-8 off, a high byte is no key whether it stands alone, as \xe9, or in a pair, as
// \xc3\xa9; the ASCII around it is kept.
TEST(KeyDecoder, WithoutUtf8HighBytesAreDropped) {
  EXPECT_EQ(Decode("\xe9x\xc3\xa9", false), (Keys{'x'}));
  EXPECT_EQ(Decode("\x1b[M\xe0\xff\x80y", false), (Keys{'y'}));  // a mouse report still whole
}

// One decoder takes all the pieces, and Expire is not called, since it would settle the held bytes
// before the rest came.
TEST(KeyDecoder, HoldsIncompleteInputUntilTheRestArrives) {
  KeyDecoder decoder(true);
  Keys keys;
  decoder.Feed("a\x1b", keys);
  EXPECT_EQ(keys, (Keys{'a'}));
  EXPECT_TRUE(decoder.Incomplete());
  decoder.Feed("[", keys);
  decoder.Feed("1;5", keys);
  EXPECT_TRUE(decoder.Incomplete());
  decoder.Feed("Ab", keys);  // the sequence is Ctrl-Up, not Esc and text
  // The inner parentheses are needed: the macro would otherwise split its arguments at the commas
  // inside the braces.
  EXPECT_EQ(keys, (Keys{'a', 0, kScanUp, 'b'}));
  EXPECT_FALSE(decoder.Incomplete());

  // Feed appends, so the list is emptied between parts; the decoder itself carries on.
  keys.clear();
  decoder.Feed("\x1b[M", keys);  // a mouse report in pieces
  // Two of the report's three bytes are in, so it is still open. The '%' of the next piece
  // completes it, and only the x after that is typed.
  decoder.Feed(" Y", keys);
  EXPECT_TRUE(decoder.Incomplete());
  decoder.Feed("%x", keys);
  EXPECT_EQ(keys, (Keys{'x'}));

  keys.clear();
  decoder.Feed("\xe2\x94", keys);  // half a UTF-8 character
  EXPECT_TRUE(keys.empty());
  // The bytes e2 94 80 give 2 * 4096 + 20 * 64 + 0 = U+2500, the horizontal line, which is 196 in
  // the PC set.
  decoder.Feed("\x80", keys);
  EXPECT_EQ(keys, (Keys{196}));
}

TEST(KeyDecoder, ExpiryTurnsAHeldEscIntoEscOnly) {
  KeyDecoder decoder(true);
  Keys keys;
  decoder.Feed("\x1b", keys);
  decoder.Expire(keys);
  EXPECT_EQ(keys, (Keys{27}));
  EXPECT_FALSE(decoder.Incomplete());
  // The list still holds the earlier 27, so the expected keys are that Esc and then the Down pair.
  decoder.Feed("\x1b[B", keys);  // later input is decoded afresh
  EXPECT_EQ(keys, (Keys{27, 0, kScanDown}));
}

// Added strings are tried before the generic rules, which would read "\x1bOw" as '7' and "\x1b_"
// as the start of a control string.
TEST(KeyDecoder, TerminalKeyStringsComeFirst) {
  KeyDecoder decoder(true);
  decoder.AddSequence("\x1bOw", 68);   // overrides the keypad's 7
  decoder.AddSequence("\x1b_x", 59);   // a form the generic rules do not know
  decoder.AddSequence("\x7f", 83);     // not an escape sequence: left to the plain rules
  Keys keys;
  decoder.Feed("\x1bOw\x1b_", keys);
  EXPECT_EQ(keys, (Keys{0, 68}));
  EXPECT_TRUE(decoder.Incomplete());  // "ESC _" may still become the longer string
  // The x completes the added string, giving 0, 59. The \x7f is still backspace, 8, and not the 83
  // it was added with.
  decoder.Feed("x\x7f", keys);
  EXPECT_EQ(keys, (Keys{0, 68, 0, 59, 8}));
}

// Replies from the terminal are collected byte for byte beside the keys, however the reads cut
// them. A mouse press is not a reply: it takes its place among the typed keys.
TEST(KeyDecoder, KeepsRepliesApartFromKeysAcrossReads) {
  KeyDecoder decoder(true);
  Keys keys;
  std::vector<std::string> replies;
  // A reply cut into pieces, with keys typed between the replies.
  decoder.Feed("a\x1bP1$r48:2", keys);
  // The piece ends inside the two-byte terminator ESC \, so this Esc must be held as part of the
  // reply and not taken for a key.
  decoder.Feed("::1:2:3m\x1b", keys);
  EXPECT_TRUE(decoder.Incomplete());
  decoder.Feed("\\b\x1b[?64;1", keys);
  decoder.Feed(";2c\x1b[<0;3;4Mc", keys);
  EXPECT_EQ(keys, (Keys{'a', 'b'} + Click(3, 4) + Keys{'c'}));
  decoder.TakeReplies(replies);
  EXPECT_EQ(replies, (std::vector<std::string>{"\x1bP1$r48:2::1:2:3m\x1b\\", "\x1b[?64;1;2c"}));
  // The second call adds nothing and leaves the caller's list as it was, so the size stays 2.
  decoder.TakeReplies(replies);
  EXPECT_EQ(replies.size(), 2u);  // taken once

  // A flood of replies keeps the first ones only.
  std::vector<std::string> flood;
  // The earlier replies have been taken, so the count starts from zero here. Five more than the
  // limit are sent with no take in between.
  for (size_t i = 0; i < KeyDecoder::kMostReplies + 5; ++i) decoder.Feed("\x1b[?6c", keys);
  decoder.TakeReplies(flood);
  EXPECT_EQ(flood.size(), KeyDecoder::kMostReplies);
}

// Both forms of the editing keys, with and without keypad transmit mode, as
// each terminal's description names them and as it sends them outside it.
TEST(KeyDecoder, EditingKeysInBothKeypadForms) {
  const struct {
    const char* term;
    std::string transmit, normal;  // Del, Home, End
  } cases[] = {
      {"xterm-256color", "\x1b[3~\x1bOH\x1bOF", "\x1b[3~\x1b[H\x1b[F"},
      {"st-256color", "\x1b[3~\x1b[1~\x1b[4~", "\x1b[P\x1b[H\x1b[4~"},
  };
  for (const auto& c : cases) {
    int fd = open("/dev/null", O_WRONLY);
    // Stops the test if the terminal's description cannot be loaded, since the decoder's added
    // strings come from it.
    ASSERT_TRUE(LoadTerminfo(fd, c.term)) << c.term;
    close(fd);
    KeyDecoder decoder(true);
    for (int i = 0; i < kTerminfoKeyCount; ++i)
      decoder.AddSequence(TerminfoString(kTerminfoKeys[i].name), kTerminfoKeys[i].scanCode);
    // The strings must be fetched before this call. Decoding comes after it, so the decoder must
    // work without the loaded description.
    UnloadTerminfo();
    // The same decoder must read both forms: adding the description's strings may not disturb the
    // generic rules that the other form relies on.
    for (const std::string& bytes : {c.transmit, c.normal}) {
      Keys keys;
      decoder.Feed(bytes, keys);
      EXPECT_EQ(keys, Ext(kDel) + Ext(kScanHome) + Ext(kScanEnd)) << c.term;
    }
  }
}

// Text that is not wholly digits gives the default, and a number that is too large gives the
// longest delay. "0025" is decimal 25, not octal 21, and the twenty-digit value, too big for 64
// bits, must be capped and not wrap round.
TEST(KeyDecoder, EscapeDelayComesFromEscdelayInMilliseconds) {
  const struct {
    const char* setting;
    int milliseconds;
  } cases[] = {
      {nullptr, kDefaultEscapeDelayMs}, {"", kDefaultEscapeDelayMs}, {"400", 400}, {"0", 0},
      {"0025", 25},  {"10000", 10000}, {"10001", kLongestEscapeDelayMs},
      {"99999999999999999999", kLongestEscapeDelayMs},
      {"-5", kDefaultEscapeDelayMs}, {"12ms", kDefaultEscapeDelayMs}, {" 50", kDefaultEscapeDelayMs},
  };
  // The unset case is a null pointer, which must not be streamed as text, so the failure message
  // puts a word in its place.
  for (const auto& c : cases)
    EXPECT_EQ(EscapeDelayMs(c.setting), c.milliseconds) << (c.setting ? c.setting : "(unset)");
}

}  // namespace
}  // namespace vantor
