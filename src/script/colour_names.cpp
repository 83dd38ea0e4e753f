#include "script/colour_names.h"

#include "platform/pc/ascii.h"
#include "platform/pc/palette.h"

namespace vantor {

namespace {

// A colour's words as they are compared: in lower case, with the blanks,
// hyphens and underscores between them taken out, "gray" as "grey" and
// "bright" as "light".
ShortString<80> Folded(std::string_view words) {
  ShortString<80> folded;
  for (char c : words)
    if (c != ' ' && c != '\t' && c != '-' && c != '_') folded.Append(AsciiLower(c));
  std::string_view view = folded.View();
  ShortString<80> result;
  while (!view.empty()) {
    if (view.substr(0, 6) == "bright") {
      result.Append("light");
      view.remove_prefix(6);
    } else if (view.substr(0, 4) == "gray") {
      result.Append("grey");
      view.remove_prefix(4);
    } else {
      result.Append(view.front());
      view.remove_prefix(1);
    }
  }
  return result;
}

// The colour the words name, 0 to 15; -1 for none.
int ColourOf(std::string_view words) {
  const ShortString<80> wanted = Folded(words);
  if (wanted.Empty()) return -1;
  for (int colour = 0; colour < 16; ++colour)
    if (Folded(kPcColourNames[colour]) == wanted.View()) return colour;
  if (wanted == "lightblack") return 8;
  if (wanted == "lightwhite") return 15;
  return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The text without the blanks at either end.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Where the word `word` stands on its own in `text` (blanks or an end on
// either side), in any case; npos when it does not.
size_t FindWord(std::string_view text, std::string_view word) {
  for (size_t at = 0; at + word.size() <= text.size(); ++at) {
    const bool startsWord = at == 0 || IsBlank(text[at - 1]);
    const size_t end = at + word.size();
    const bool endsWord = end == text.size() || IsBlank(text[end]);
    if (startsWord && endsWord && SameIgnoringAsciiCase(text.substr(at, word.size()), word)) return at;
  }
  return std::string_view::npos;
}

}  // namespace

bool ReadColourNames(std::string_view text, int32_t& attribute) {
  text = Trimmed(text);
  int blink = 0;
  for (std::string_view word : {std::string_view("blinking"), std::string_view("blink")})
    if (blink == 0 && FindWord(text, word) == 0) {
      blink = 1;
      text = Trimmed(text.substr(word.size()));
    }
  std::string_view foreground = text;
  int background = 0;
  if (const size_t on = FindWord(text, "on"); on != std::string_view::npos) {
    foreground = text.substr(0, on);
    background = ColourOf(text.substr(on + 2));
    if (background < 0 || background > 7) return false;
  }
  const int colour = ColourOf(foreground);
  if (colour < 0) return false;
  attribute = blink << 7 | background << 4 | colour;
  return true;
}

ShortString<80> ColourNamesOf(uint8_t attribute) {
  return Concat<80>((attribute & 0x80) != 0 ? "blink " : "", kPcColourNames[attribute & 15], " on ",
                    kPcColourNames[attribute >> 4 & 7]);
}

}  // namespace vantor
