// Style changes on a terminal: SGR parameter lists for each colour depth,
// and the monochrome attributes.
#include "platform/terminal/style.h"

#include "platform/pc/palette.h"
#include "platform/terminal/decimal.h"

namespace vantor {

namespace {

// One SGR parameter list under construction.
class SgrParameters {
 public:
  void Add(unsigned n) {
    Separate();
    AppendDecimal(text_, n);
  }
  void AddColour(unsigned selector, unsigned index) {  // 38;5;n or 48;5;n
    Add(selector);
    Add(5);
    Add(index);
  }
  void AddRgb(unsigned selector, const PcColour& c) {  // 38;2;r;g;b or 48;2;r;g;b
    Add(selector);
    Add(2);
    Add(c.red);
    Add(c.green);
    Add(c.blue);
  }
  void AppendTo(std::string& out) const {
    // An empty list writes nothing, because ESC [ m without parameters counts as 0 and would reset
    // the style.
    if (text_.empty()) return;
    out += "\x1b[";
    out += text_;
    out += 'm';
  }

 private:
  void Separate() {
    if (!text_.empty()) text_ += ';';
  }
  std::string text_;
};

}  // namespace

void AppendStyle(const TerminalProfile& profile, uint8_t from, uint8_t to, bool known,
                 std::string& out) {
  SgrParameters sgr;
  if (profile.colours == ColourDepth::Monochrome) {
    if (!profile.ansiAttributes) {
      // These capabilities are not joined into one list, so from and known play no part:
      // everything is reset, then each bit of to is set.
      out += profile.resetAttributes;
      if (to & kMonoBold) out += profile.bold;
      if (to & kMonoUnderline) out += profile.underline;
      if (to & kMonoBlink) out += profile.blink;
      if (to & kMonoReverse) out += profile.reverse;
      return;
    }
    // Adding attributes needs only them; taking any away starts from 0.
    bool onlyAdds = known && (from & ~to) == 0;
    // From bold and underline (0x03) to underline (0x02), from & ~to is 0x01, so the list is 0;4;
    // the other way round it is just 1.
    if (!onlyAdds) sgr.Add(0);
    uint8_t add = onlyAdds ? static_cast<uint8_t>(to & ~from) : to;
    if (add & kMonoBold) sgr.Add(1);
    if (add & kMonoUnderline) sgr.Add(4);
    if (add & kMonoBlink) sgr.Add(5);
    if (add & kMonoReverse) sgr.Add(7);
    sgr.AppendTo(out);
    return;
  }

  const PcColour& fgFrom = kPcPalette[from & 0x0F];
  const PcColour& fg = kPcPalette[to & 0x0F];
  // Bit 7 of the attribute is blink, which leaves three bits for the background: 0x9F is blink,
  // background 1, foreground 15.
  const PcColour& bg = kPcPalette[(to >> 4) & 0x07];
  bool fgChanged = !known || ((from ^ to) & 0x0F) != 0;
  bool bgChanged = !known || ((from ^ to) & 0x70) != 0;
  bool blink = (to & 0x80) != 0;
  // From an unknown style the 0 below already ends blinking, so 25 is needed only when a known
  // style blinked.
  bool blinkChanged = known ? ((from ^ to) & 0x80) != 0 : blink;
  // Has to lead the list: parameters apply from left to right, and a later 0 would undo the
  // colours.
  if (!known) sgr.Add(0);
  switch (profile.colours) {
    case ColourDepth::Ansi8:
      // Brightness is the bold attribute here, so it is compared apart from the colour: two
      // entries that share fg.ansi cost only 1 or 22.
      if (!known || fg.ansi != fgFrom.ansi) sgr.Add(30u + fg.ansi);
      if (known ? fg.bright != fgFrom.bright : fg.bright) sgr.Add(fg.bright ? 1 : 22);
      if (bgChanged) sgr.Add(40u + bg.ansi);
      break;
    case ColourDepth::Ansi16:
      if (fgChanged) sgr.Add((fg.bright ? 90u : 30u) + fg.ansi);
      if (bgChanged) sgr.Add(40u + bg.ansi);
      break;
    case ColourDepth::Xterm256:
      if (fgChanged) sgr.AddColour(38, fg.xterm256);
      if (bgChanged) sgr.AddColour(48, bg.xterm256);
      break;
    case ColourDepth::TrueColour:
      if (fgChanged) sgr.AddRgb(38, fg);
      if (bgChanged) sgr.AddRgb(48, bg);
      break;
    case ColourDepth::Monochrome:
      break;
  }
  if (blinkChanged) sgr.Add(blink ? 5 : 25);
  sgr.AppendTo(out);
}

}  // namespace vantor
