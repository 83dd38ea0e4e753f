#include "console/line_editor.h"

#include "console/helpers.h"
#include "state/state.h"
#include "platform/pc/ascii.h"
#include "platform/pc/console.h"
#include "platform/pc/keys.h"

namespace vantor {

namespace {

// Extended keys the editor translates into plain codes that a caller may
// list among its terminators.
struct Translation {
  uint8_t scanCode;
  uint8_t code;
};
constexpr Translation kTranslations[] = {
    {kKeyEsc, kKeyEsc},  // Esc sent as an extended key
    {kScanF1, 17},
    {kScanF10, 26},
    {kScanUp, 5},
    {kScanDown, 24},
};

std::string_view From(const ShortString<255>& text, int position) {  // 1-based start
  return text.View().substr(static_cast<size_t>(position - 1));
}

void WriteFieldFromStart(const ShortString<255>& text, int16_t maxLength, int column, int row) {
  MoveCursor(column, row);
  WriteText(text);
  WriteText(Replicate('_', static_cast<int16_t>(maxLength - text.Length())));
}

}  // namespace

void EditLine(ShortString<255>& text, int16_t maxLength, int column, int row,
              const KeySet& terminators, uint8_t& lastKey) {
  ShowCursor();
  TextAttribute = ColourRole[1];
  WriteAt(static_cast<int16_t>(column), static_cast<int16_t>(row), ColourRole[1],
          Concat<255>(text, Replicate('_', static_cast<int16_t>(maxLength - text.Length()))));
  int position = 0;
  bool firstKey = true;
  const ShortString<255> entry = text;
  uint8_t key = 0;

  for (;;) {
    MoveCursor(column + position, row);
    key = ReadKey();
    if (firstKey && key >= 32 && key <= 126) {
      text.Clear();
      position = 0;
      WriteAt(static_cast<int16_t>(column), static_cast<int16_t>(row), ColourRole[1],
              Replicate('_', maxLength));
      MoveCursor(column, row);
    }
    firstKey = false;

    if (key >= 32 && key <= 126) {
      if (position < maxLength) {
        if (text.Length() >= maxLength) text.length = static_cast<uint8_t>(maxLength - 1);
        text.Insert(position + 1, static_cast<char>(key));
        ++position;
        MoveCursor(column + position - 1, row);
        WriteText(From(text, position));
      }
    } else if (key == kKeyBackspace) {
      if (position > 0) {
        text.Delete(position);
        WriteChar(kKeyBackspace);
        WriteText(From(text, position));
        WriteText("_");
        --position;
      }
    } else if (key == 0) {
      if (!KeyPressed()) {
        text = entry;
        position = 0;
        WriteFieldFromStart(text, maxLength, column, row);
        key = kKeyEnter;
      } else {
        uint8_t scan = ReadKey();
        for (const Translation& t : kTranslations)
          if (t.scanCode == scan) key = t.code;
        if (scan == kScanF4) {
          text.Clear();
          position = 0;
          WriteFieldFromStart(text, maxLength, column, row);
        } else if (scan == kScanHome) {
          position = 0;
        } else if (scan == kScanLeft) {
          if (position > 0) --position;
        } else if (scan == kScanRight) {
          if (position < text.Length()) ++position;
        } else if (scan == kScanEnd) {
          position = text.Length();
        } else if (scan == kScanDelete) {
          if (position < text.Length()) {
            text.Delete(position + 1);
            WriteText(From(text, position + 1));
            WriteText("_");
          }
        }
      }
    }
    if (terminators.Contains(key)) break;
  }

  MoveCursor(column + text.Length(), row);
  WriteText("", maxLength - text.Length());
  lastKey = key;
  HideCursor();
}

bool AskYesNo(bool defaultAnswer) {
  while (KeyPressed()) ReadKey();
  for (;;) {
    const auto key = static_cast<uint8_t>(AsciiUpper(static_cast<char>(ReadKey())));
    if (key == kKeyEsc) return false;
    if (key == kKeyEnter) return defaultAnswer;
    if (key == 'Y') return true;
    if (key == 'N') return false;
  }
}

}  // namespace vantor
