// Reading a terminal's profile from its terminfo description and the
// environment: the capabilities, the colour depth and the glyph set.
#include "platform/terminal/profile.h"

#include <vector>

#include "platform/terminal/terminfo.h"

namespace vantor {

TerminalProfile ReadTerminalProfile(const TerminalEnvironment& environment) {
  TerminalProfile p;
  p.cursorAddress = TerminfoNumericString("cup");
  p.columnAddress = TerminfoNumericString("hpa");
  p.rowAddress = TerminfoNumericString("vpa");
  p.cursorRightBy = TerminfoNumericString("cuf");
  p.cursorRight = TerminfoString("cuf1");
  p.cursorLeft = TerminfoString("cub1");
  p.cursorDown = TerminfoString("cud1");
  p.carriageReturn = TerminfoString("cr");
  p.clearScreen = TerminfoString("clear");
  p.clearLineEnd = TerminfoString("el");
  p.eraseCharacters = TerminfoNumericString("ech");
  p.backColourErase = TerminfoFlag("bce");
  p.resetAttributes = TerminfoString("sgr0");
  p.bold = TerminfoString("bold");
  p.underline = TerminfoString("smul");
  p.blink = TerminfoString("blink");
  p.reverse = TerminfoString("rev");
  p.hideCursor = TerminfoString("civis");
  p.showCursor = TerminfoString("cnorm");
  p.cursorShape = TerminfoNumericString("Ss");
  p.enableLineDrawing = TerminfoString("enacs");
  p.enterLineDrawing = TerminfoString("smacs");
  p.exitLineDrawing = TerminfoString("rmacs");
  p.lineDrawingMap = TerminfoString("acsc");
  p.keypadTransmit = TerminfoString("smkx");
  p.keypadLocal = TerminfoString("rmkx");
  p.wrapsImmediately = TerminfoFlag("am") && !TerminfoFlag("xenl");

  // xterm and its kin shape the cursor even where the entry does not say so.
  if (p.cursorShape.empty() && environment.term.starts_with("xterm"))
    p.cursorShape = "\x1b[%p1%d q";
  // The shape goes back to style 0, the terminal's own default, which is the
  // one its user chose. Se is not used: it names a fixed style (a steady
  // block in xterm's entry), which would take a bar or underline away.
  if (!p.cursorShape.empty()) p.cursorShapeReset = FormatCapability(p.cursorShape, 0);

  const std::string& sgr0 = p.resetAttributes;
  p.ansiAttributes = sgr0.find("\x1b[m") != std::string::npos ||
                     sgr0.find("\x1b[0m") != std::string::npos;

  int colours = TerminfoNumber("colors");
  bool canColour = colours >= 8 && !TerminfoString("setaf").empty();
  // RGB is a flag in most descriptions, a number of bits or a string in a few.
  const bool describedDirect = TerminfoFlag("RGB") || TerminfoNumber("RGB") > 0 ||
                               !TerminfoString("RGB").empty() || TerminfoFlag("Tc");
  if (environment.noColour || !canColour) {
    p.colours = ColourDepth::Monochrome;
  } else if (environment.colorTerm == "truecolor" || environment.colorTerm == "24bit" ||
             describedDirect) {
    p.colours = ColourDepth::TrueColour;
  } else {
    p.askDirectColour = true;
    if (colours >= 256)
      p.colours = ColourDepth::Xterm256;
    else if (colours >= 16)
      p.colours = ColourDepth::Ansi16;
    else
      p.colours = ColourDepth::Ansi8;
  }

  if (environment.utf8)
    p.glyphs = GlyphSet::Utf8;
  else if (!p.lineDrawingMap.empty() && !p.enterLineDrawing.empty() && !p.exitLineDrawing.empty())
    p.glyphs = GlyphSet::LineDrawing;
  else
    p.glyphs = GlyphSet::Ascii;
  return p;
}

namespace {

// The parameters of an SGR state, split at ';' and ':'.
std::vector<std::string_view> SgrParameters(std::string_view text) {
  std::vector<std::string_view> parameters;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ';' || text[i] == ':') {
      parameters.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parameters;
}

// The background 1, 2, 3 in direct colour among the parameters: 48;2;1;2;3,
// 48:2:1:2:3 or with a colour space, 48:2::1:2:3 or 48:2:0:1:2:3.
bool HoldsTheDirectColour(std::string_view state) {
  const std::vector<std::string_view> p = SgrParameters(state);
  for (size_t i = 0; i + 4 < p.size(); ++i) {
    if (p[i] != "48" || p[i + 1] != "2") continue;
    for (size_t first : {i + 2, i + 3})
      if (first + 2 < p.size() && p[first] == "1" && p[first + 1] == "2" && p[first + 2] == "3")
        return true;
  }
  return false;
}

}  // namespace

QueryReply ReadQueryReply(std::string_view reply, std::string_view term) {
  constexpr std::string_view kStringEnd = "\x1b\\";
  if (reply.starts_with("\x1b[>85;") && reply.ends_with("c")) return QueryReply::DirectColour;
  if (reply == "\x1b[?6c" && (term == "st" || term.starts_with("st-")))
    return QueryReply::DirectColour;  // and the sentinel: the host closes the question after it
  if (reply.starts_with("\x1b[?") && reply.ends_with("c")) return QueryReply::Attributes;
  if (!reply.ends_with(kStringEnd)) return QueryReply::Other;
  std::string_view body = reply.substr(2, reply.size() - 2 - kStringEnd.size());
  if (!reply.starts_with("\x1bP")) return QueryReply::Other;
  if (body.starts_with("1$r") && body.ends_with("m"))
    return HoldsTheDirectColour(body.substr(3, body.size() - 4)) ? QueryReply::DirectColour
                                                                  : QueryReply::NoDirectColour;
  if (body.starts_with("0$r")) return QueryReply::NoDirectColour;
  // 524742 is RGB in hexadecimal; a value may follow after "=".
  if (body.starts_with("1+r524742") && (body.size() == 9 || body[9] == '='))
    return QueryReply::DirectColour;
  if (body.starts_with("0+r")) return QueryReply::NoDirectColour;
  return QueryReply::Other;
}

}  // namespace vantor
