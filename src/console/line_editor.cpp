#include "console/line_editor.h"

#include "console/helpers.h"
#include "state/colours.h"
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

// One edit: the caller's text, its field on the screen, and the position,
// the number of characters in front of the cursor (0 to the text's length).
struct Field {
  ShortString<255>& text;
  int16_t maxLength;
  int column;
  int row;
  int position = 0;
};

bool Printable(uint8_t key) { return key >= ' ' && key <= '~'; }

// The text from the 1-based place on.
std::string_view From(const Field& field, int place) {
  return field.text.View().substr(static_cast<size_t>(place - 1));
}

// Rewrites the whole field from its first cell: the text, then underscores.
void RedrawField(const Field& field) {
  MoveCursor(field.column, field.row);
  WriteText(field.text);
  WriteText(Replicate('_', static_cast<int16_t>(field.maxLength - field.text.Length())));
}

// The first-key rule: a printable first key replaces the whole text, so
// the field is emptied before the key is typed into it.
void EmptyForFirstKey(Field& field) {
  field.text.Clear();
  field.position = 0;
  WriteAt(static_cast<int16_t>(field.column), static_cast<int16_t>(field.row), ColourRole[1],
          Replicate('_', field.maxLength));
  MoveCursor(field.column, field.row);
}

// A printable key is inserted in front of the cursor while the cursor is
// inside the field; in a full field the last character makes room for it.
void TypeCharacter(Field& field, char c) {
  if (field.position >= field.maxLength) return;
  if (field.text.Length() >= field.maxLength) field.text.length = static_cast<uint8_t>(field.maxLength - 1);
  field.text.Insert(field.position + 1, c);
  ++field.position;
  MoveCursor(field.column + field.position - 1, field.row);
  WriteText(From(field, field.position));
}

// Backspace deletes the character in front of the cursor.
void DeleteBeforeCursor(Field& field) {
  if (field.position == 0) return;
  field.text.Delete(field.position);
  WriteChar(kKeyBackspace);
  WriteText(From(field, field.position));
  WriteText("_");
  --field.position;
}

// Del deletes the character under the cursor.
void DeleteUnderCursor(Field& field) {
  if (field.position >= field.text.Length()) return;
  field.text.Delete(field.position + 1);
  WriteText(From(field, field.position + 1));
  WriteText("_");
}

// The editing keys among the extended ones: F4 empties the field, Home,
// Left, Right and End move the cursor within the text, Del deletes.
void EditingKey(Field& field, uint8_t scan) {
  switch (scan) {
    case kScanF4:
      field.text.Clear();
      field.position = 0;
      RedrawField(field);
      break;
    case kScanHome: field.position = 0; break;
    case kScanLeft:
      if (field.position > 0) --field.position;
      break;
    case kScanRight:
      if (field.position < field.text.Length()) ++field.position;
      break;
    case kScanEnd: field.position = field.text.Length(); break;
    case kScanDelete: DeleteUnderCursor(field); break;
    default: break;
  }
}

// An extended key (the 0 has been read): the code the caller's terminators
// see, 0 for one without a translation, after its edit is made. A 0 with
// nothing after it (Ctrl-Space) gives the text back as it was on entry and
// counts as Enter.
uint8_t ExtendedKey(Field& field, const ShortString<255>& entry) {
  if (!KeyPressed()) {
    field.text = entry;
    field.position = 0;
    RedrawField(field);
    return kKeyEnter;
  }
  const uint8_t scan = ReadKey();
  EditingKey(field, scan);
  for (const Translation& t : kTranslations)
    if (t.scanCode == scan) return t.code;
  return 0;
}

}  // namespace

void EditLine(ShortString<255>& text, int16_t maxLength, int column, int row,
              const KeySet& terminators, uint8_t& lastKey) {
  ShowCursor();
  TextAttribute = ColourRole[1];
  WriteAt(static_cast<int16_t>(column), static_cast<int16_t>(row), ColourRole[1],
          Concat<255>(text, Replicate('_', static_cast<int16_t>(maxLength - text.Length()))));
  Field field{text, maxLength, column, row};
  const ShortString<255> entry = text;
  bool firstKey = true;
  uint8_t key = 0;
  do {
    MoveCursor(column + field.position, row);
    key = ReadKey();
    if (firstKey && Printable(key)) EmptyForFirstKey(field);
    firstKey = false;
    if (Printable(key))
      TypeCharacter(field, static_cast<char>(key));
    else if (key == kKeyBackspace)
      DeleteBeforeCursor(field);
    else if (key == 0)
      key = ExtendedKey(field, entry);
  } while (!terminators.Contains(key));

  // The underscores after the text become blanks; the cursor stays after the field.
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
