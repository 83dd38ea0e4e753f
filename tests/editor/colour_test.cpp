// The colour menu, the attribute picker and its box.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "console/helpers.h"
#include "console/save_stack.h"
#include "state/colours.h"
#include "state/defaults_record.h"
#include "state/layout.h"
#include "state/run_flags.h"
#include "editor/colour.h"
#include "editor/menu.h"
#include "platform/pc/console.h"
#include "platform/pc/console_host.h"
#include "quiet_host.h"
#include "run_harness.h"
#include "screen_checks.h"

namespace vantor {
namespace {

using namespace std::string_literals;
using testing::CatchEnd;
using testing::FreshConsole;
using testing::RowBytes;
using namespace vantor::testing;

constexpr uint8_t kRole4 = 0x4B, kRole5 = 0x17, kRole7 = 0x6D;

// From the start of the defaults menu into the colour menu.
const std::string kToColours = Times(6, kDown) + "\r";

void LoadDefaults() { LoadDistinctColours(); }

// A host that stops the run when its keys are used up, without the "^C" and
// line end of a break, so that the screen stays as it was at the key wait.
struct KeysUsedUp {};
class StopHost : public ConsoleHost {
 public:
  explicit StopHost(std::string keys) : keys_(std::move(keys)) {}
  bool Monochrome() const override { return false; }
  int NextKey() override {
    if (next_ >= keys_.size()) throw KeysUsedUp{};
    auto key = static_cast<uint8_t>(keys_[next_++]);
    afterZero_ = key == 0 && !afterZero_;
    return key;
  }
  bool KeyWaiting() override { return afterZero_ && next_ < keys_.size(); }
  void StartTone(unsigned) override {}
  void StopTone() override {}
  void Delay(unsigned) override {}
  void Present() override {}
  void Finish(int) override {}

 private:
  std::string keys_;
  size_t next_ = 0;
  bool afterZero_ = false;
};

// Runs the defaults menu on a colour adapter until the keys are used up.
bool MenuUntilKeysUsedUp(const std::string& keys) {
  FreshConsole("");
  StopHost host(keys);
  InstallConsoleHost(&host);
  LoadDefaults();
  bool usedUp = false;
  try {
    DefaultsMenu();
  } catch (const KeysUsedUp&) {
    usedUp = true;
  }
  InstallConsoleHost(nullptr);
  return usedUp;
}



// ---------------------------------------------------------------------------
// The box

struct BoxCase {
  uint8_t b, f;
  uint8_t top[3];     // top-left corner, top edge, top-right corner
  uint8_t middle[2];  // left and right side
  uint8_t bottom[3];  // bottom-left corner, bottom edge, bottom-right corner
};

TEST(PickerBox, CornersAndMiddle) {
  // Bright white on the background of the grid column under each box
  // character, and 15 where the box leaves the grid.
  const BoxCase cases[] = {
      {0, 0, {15, 15, 15}, {15, 0x1F}, {15, 15, 0x1F}},
      {7, 0, {15, 15, 15}, {0x6F, 15}, {0x6F, 0x7F, 15}},
      {0, 15, {15, 15, 0x1F}, {15, 0x1F}, {15, 15, 15}},
      {7, 15, {0x6F, 0x7F, 15}, {0x6F, 15}, {15, 15, 15}},
      {3, 5, {0x2F, 0x3F, 0x4F}, {0x2F, 0x4F}, {0x2F, 0x3F, 0x4F}},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE("b=" + std::to_string(c.b) + " f=" + std::to_string(c.f));
    FreshConsole("");
    FillScreen();
    DrawPickerBox(c.b, c.f);
    const int left = 3 * c.b + 3, top = c.f + 2;
    EXPECT_TRUE(Cells(left, top, "\xDA", c.top[0]));
    EXPECT_TRUE(Cells(left + 1, top, "\xC4\xC4\xC4", c.top[1]));
    EXPECT_TRUE(Cells(left + 4, top, "\xBF", c.top[2]));
    EXPECT_TRUE(Cells(left, top + 1, "\xB3", c.middle[0]));
    EXPECT_TRUE(Cells(left + 1, top + 1, "###", 0x99));  // the cell itself stays
    EXPECT_TRUE(Cells(left + 4, top + 1, "\xB3", c.middle[1]));
    EXPECT_TRUE(Cells(left, top + 2, "\xC0", c.bottom[0]));
    EXPECT_TRUE(Cells(left + 1, top + 2, "\xC4\xC4\xC4", c.bottom[1]));
    EXPECT_TRUE(Cells(left + 4, top + 2, "\xD9", c.bottom[2]));
    // Nothing else on the screen is touched.
    int touched = 0;
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column)
        if (CellChar(column, row) != '#') ++touched;
    EXPECT_EQ(touched, 12);
  }
}

// ---------------------------------------------------------------------------
// The picker

TEST(ColourPicker, ScreenWhileWaiting) {
  FreshConsole("");  // the keys run out at the first key
  LoadDefaults();
  ColourMenuIndex = 4;  // "Normal File Name Display", slot 6
  EXPECT_EQ(CatchEnd([] { ColourPicker(0x25, 6); }), 255);

  EXPECT_TRUE(Cells(8, 1, "Color Selections", kRole7));
  EXPECT_TRUE(Cells(45, 1, "Sample Brisko Display", kRole7));
  EXPECT_TRUE(Cells(1, 21, std::string(24, ' ') + "Use cursor keys to select color," + std::string(24, ' '), kRole7));
  EXPECT_TRUE(Cells(1, 22,
                    std::string(17, ' ') + "then <Enter> to accept it, or <ESC> to abort.," +
                        std::string(17, ' '),
                    kRole7));

  // The grid: cell (b, f) in columns 3b+4 to 3b+6 of row f+3, in b*16+f.
  EXPECT_TRUE(Cells(1, 3, "   ", kRole7));
  EXPECT_TRUE(Cells(1, 4, "   ", kRole5));
  for (int b = 0; b <= 7; ++b) {
    EXPECT_TRUE(Cells(3 * b + 4, 3, " x ", static_cast<uint8_t>(b * 16)));
    EXPECT_TRUE(Cells(3 * b + 4, 18, " x ", static_cast<uint8_t>(b * 16 + 15)));
  }
  EXPECT_TRUE(Cells(7, 14, " x ", 0x1B));

  // The box around the entry's cell (b 2, f 5), the sample in the candidate.
  EXPECT_TRUE(Cells(9, 7, "\xDA", 0x1F));
  EXPECT_TRUE(Cells(10, 7, "\xC4\xC4\xC4", 0x2F));
  EXPECT_TRUE(Cells(13, 7, "\xBF", 0x3F));
  EXPECT_TRUE(Cells(9, 8, "\xB3", 0x1F));
  EXPECT_TRUE(Cells(10, 8, " x ", 0x25));
  EXPECT_TRUE(Cells(13, 8, "\xB3", 0x3F));
  EXPECT_EQ(WorkingColours[6], 0x25);
  EXPECT_EQ(CellAttribute(37, 5), 0x25);  // a normal file line of the sample

  EXPECT_TRUE(Cells(1, 25, std::string(23, ' ') + "Setting Normal File Name Display" + std::string(24, ' '),
                    kRole4));
  EXPECT_EQ(ScreenSaveDepth, 1);
}

TEST(ColourPicker, KeysAndResult) {
  struct Case {
    const char* name;
    uint8_t entry;
    std::string keys;
    uint8_t result;
    uint8_t working;  // WorkingColours[slot] afterwards; it held 0x33 before
  };
  const Case cases[] = {
      {"Enter at once", 0x1E, "\r", 0x1E, 0x1E},
      {"Right", 0x1E, kRight + "\r", 0x2E, 0x2E},
      {"Right wraps", 0x7E, kRight + "\r", 0x0E, 0x0E},
      {"Left wraps", 0x0E, kLeft + "\r", 0x7E, 0x7E},
      {"Up wraps", 0x10, kUp + "\r", 0x1F, 0x1F},
      {"Down wraps", 0x1F, kDown + "\r", 0x10, 0x10},
      {"plain M acts as Right", 0x1E, "M\r", 0x2E, 0x2E},
      {"other keys change nothing", 0x1E, "x \0;\r"s, 0x1E, 0x1E},
      {"Esc after moving", 0x1E, kRight + kDown + "\x1b", 0x1E, 0x33},
      {"blink kept, Enter at once", 0x9E, "\r", 0x9E, 0x9E},
      {"blink kept through a move", 0x9E, kRight + "\r", 0xAE, 0xAE},
      {"blink with background 7 wraps", 0xFE, kRight + "\r", 0x8E, 0x8E},
      {"blink, Esc", 0xF0, kLeft + kUp + "\x1b", 0xF0, 0x33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshConsole(c.keys);
    LoadDefaults();
    WorkingColours[6] = 0x33;
    uint8_t result = 0;
    EXPECT_EQ(CatchEnd([&] { result = ColourPicker(c.entry, 6); }), -1);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(WorkingColours[6], c.working);
    EXPECT_EQ(ScreenSaveDepth, 0);
    // The box is gone again: its left side is back to a blank of the grid.
    EXPECT_EQ(CellChar(3 * ((c.result >> 4) & 7) + 3, (c.result & 15) + 3), ' ');
    EXPECT_EQ(CellAttribute(37, 5), c.working);  // the sample shows what stays
  }
}

TEST(ColourPicker, BlinkingEntryBoxStaysOnGrid) {
  FreshConsole("");
  LoadDefaults();
  EXPECT_EQ(CatchEnd([] { ColourPicker(0xDE, 6); }), 255);
  // Background 5 without the blink bit, foreground 14: the box on that cell.
  EXPECT_TRUE(Cells(18, 16, "\xDA", 0x4F));
  EXPECT_TRUE(Cells(19, 17, " x ", 0x5E));
  EXPECT_EQ(WorkingColours[6], 0xDE);
}

// ---------------------------------------------------------------------------
// The colour menu, reached from the defaults menu

TEST(ColourMenu, PickerSetsTheItemsSlot) {
  struct Case {
    const char* name;
    int downs;  // in the colour menu
    bool monochrome, monoOverride;
    int slot;
  };
  const Case cases[] = {
      {"path name", 0, false, false, 1},
      {"normal file name", 3, false, false, 6},
      {"sign-on help", 4, false, false, 4},
      {"key letters", 9, false, false, 12},
      {"normal file name, monochrome adapter", 3, true, false, 18},
      {"current file, monochrome adapter", 8, true, false, 23},
      {"normal file name, /M", 3, false, true, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshConsole(kToColours + Times(c.downs, kDown) + "\r" + kRight + "\r" + "\x1b", c.monochrome);
    LoadDefaults();
    MonoOverride = c.monoOverride;
    // Leaves through Esc in the colour menu; the keys run out in the main menu.
    EXPECT_EQ(CatchEnd(DefaultsMenu), 255);
    ColourTable expected;
    std::memcpy(expected, kDistinctColours, sizeof expected);
    expected[c.slot] = static_cast<uint8_t>((kDistinctColours[c.slot] + 16) & 0x7F);
    for (int i = 1; i <= kColourSlots; ++i) {
      EXPECT_EQ(DefaultsRecord.TargetColours[i], expected[i]) << "slot " << i;
      EXPECT_EQ(WorkingColours[i], expected[i]) << "slot " << i;
    }
    EXPECT_EQ(ColourMenuIndex, c.downs + 1);
    EXPECT_TRUE(Changed);
    EXPECT_EQ(MenuIndex, 7);
  }
}

// The mouse: a press on an item moves the bar there, a second press acts as
// Enter; the wheel is Up and Down; in the picker a press moves the box and a
// second one takes the colour. The text field takes only keys.
TEST(ColourMenu, TheMouseChoosesAsTheKeysDo) {
  FreshConsole("");
  PointingHost host({
      PressAt(10, 6), PressAt(40, 6),           // item 3 on its label, then on its value: cycles
      Wheel(false),                             // item 4
      PressAt(60, 6), PressAt(5, 12), PressAt(4, 4),  // beside the items: nothing
      PressAt(10, 5), PressAt(10, 5),           // the mask's field
      PressAt(12, 13), Wheel(true), 'A', 'B', '\r',
      PressAt(6, 10), PressAt(6, 10),           // Colors
      PressAt(20, 16), PressAt(56, 16),         // colour item 4: the picker for slot 6
      PressAt(10, 8), Wheel(true),              // the box on background 2, foreground 5, then 4
      PressAt(3, 7), PressAt(28, 7),            // beside the grid: nothing
      PressAt(12, 7),                           // on the box: taken
      0x1b,                                     // the colour menu left; the keys run out
  });
  InstallConsoleHost(&host);
  LoadDefaults();
  DefaultsRecord.ArcUtility = 1;
  EXPECT_EQ(CatchEnd(DefaultsMenu), 255);
  InstallConsoleHost(nullptr);
  EXPECT_EQ(DefaultsRecord.ArcUtility, 2);
  EXPECT_EQ(DefaultsRecord.FileMask.View(), "AB");
  EXPECT_EQ(DefaultsRecord.TargetColours[6], 0x24 | (kDistinctColours[6] & 0x80));
  EXPECT_EQ(ColourMenuIndex, 4);
  EXPECT_EQ(MenuIndex, 7);
}

TEST(ColourMenu, EscInPickerKeepsColours) {
  FreshConsole(kToColours + Times(3, kDown) + "\r" + kRight + kDown + kDown + "\x1b" + "\x1b");
  LoadDefaults();
  EXPECT_EQ(CatchEnd(DefaultsMenu), 255);
  EXPECT_EQ(std::memcmp(DefaultsRecord.TargetColours, kDistinctColours, sizeof kDistinctColours), 0);
  EXPECT_EQ(std::memcmp(WorkingColours, kDistinctColours, sizeof kDistinctColours), 0);
  EXPECT_TRUE(Changed);
}

TEST(ColourMenu, MovesWrapAndIndexIsKept) {
  struct Case {
    std::string keys;  // in the colour menu
    int index;
  };
  const Case cases[] = {
      {kUp, 11},
      {kUp + kDown, 1},
      {Times(11, kDown), 1},
      {"PP", 3},
      // Esc keeps the item for the next visit.
      {Times(2, kDown) + "\x1b" + "\r" + kDown, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.keys));
    EXPECT_TRUE(MenuUntilKeysUsedUp(kToColours + c.keys));  // in the colour menu
    EXPECT_EQ(ColourMenuIndex, c.index);
    EXPECT_EQ(CellAttribute(5, 12 + c.index), 0x35);  // its line in role 11
  }
}

TEST(ColourMenu, RestoreItemBringsFactoryColours) {
  for (bool monoOverride : {false, true}) {
    SCOPED_TRACE(monoOverride ? "with /M" : "without /M");
    FreshConsole(kToColours + kUp + "\r");
    LoadDefaults();
    MonoOverride = monoOverride;
    EXPECT_EQ(CatchEnd(DefaultsMenu), 255);  // back in the main menu
    for (int i = 1; i <= kColourSlots; ++i) {
      EXPECT_EQ(DefaultsRecord.TargetColours[i], kBuiltInColours[i]) << "slot " << i;
      EXPECT_EQ(WorkingColours[i], kBuiltInColours[i]) << "slot " << i;
    }
    EXPECT_EQ(ColourMenuIndex, 1);
    EXPECT_TRUE(Changed);
  }
}

TEST(ColourMenu, RepaintsInTheChosenColours) {
  // Item 3 sets slot 5, role 5: the colour menu drawn after the picker shows
  // its unselected lines in the new colour. The keys run out there.
  EXPECT_TRUE(MenuUntilKeysUsedUp(kToColours + Times(2, kDown) + "\r" + kRight + "\r"));
  EXPECT_EQ(WorkingColours[5], 0x27);
  EXPECT_TRUE(Cells(5, 13, " Path Name - Program Action Prompts", 0x27));
  // Row 24 is left from the clear after the picker, in the setting line's role 4.
  EXPECT_EQ(CellAttribute(1, 24), kRole4);
}

}  // namespace
}  // namespace vantor
