/*
 * Sets up known colours and cell contents, then compares what was drawn with what a test expects.
 * Loading the colours and filling the screen come before the drawing, and the cell assertion reads
 * the result back from the virtual screen.
 */
#include "screen_checks.h"

#include <cstring>

#include "console/helpers.h"
#include "platform/pc/console.h"
#include "run_harness.h"
#include "state/colours.h"
#include "state/defaults_record.h"
#include "state/layout.h"

namespace vantor::testing {

// The leading 0 fills slot 0, so that role n stands at index n.
const ColourTable kDistinctColours = {
    0,
    0x1E, 0x2F, 0x3A, 0x4B, 0x17, 0x5C, 0x6D, 0x71, 0x13, 0x24, 0x35, 0x46,
    0x0F, 0x09, 0x01, 0x0B, 0x70, 0x0A, 0x0C, 0x0D, 0x0E, 0x78, 0x79, 0x7A,
};

std::string Times(int n, const std::string& key) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += key;
  return keys;
}

std::string Blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

void LoadDistinctColours() {
  std::memcpy(WorkingColours, kDistinctColours, sizeof WorkingColours);
  std::memcpy(DefaultsRecord.TargetColours, kDistinctColours, sizeof WorkingColours);
  std::memcpy(FactoryColours, kBuiltInColours, sizeof FactoryColours);
  DefaultsRecord.TargetVersion = "3.1H";
  // Comes last because the roles are derived from the tables filled above.
  ApplyColourRoles();
}

void FillScreen() {
  uint8_t* screen = ScreenMemory();
  for (int i = 0; i < kScreenBytes; i += 2) {
    screen[i] = '#';
    // 0x99 is not in kDistinctColours, so an untouched cell cannot pass for one drawn in a role.
    screen[i + 1] = 0x99;
  }
}

::testing::AssertionResult Cells(int column, int row, std::string_view text, uint8_t attribute) {
  // The last column is included: three characters from column 5 end at 7. Empty text succeeds
  // without looking at a cell.
  int last = column + static_cast<int>(text.size()) - 1;
  std::string shown = RowBytes(row, column, last);
  if (shown != text)
    return ::testing::AssertionFailure()
           << "row " << row << " from column " << column << ": \"" << shown << "\", expected \""
           << text << "\"";
  for (int c = column; c <= last; ++c)
    if (CellAttribute(c, row) != attribute)
      return ::testing::AssertionFailure() << "cell (" << c << "," << row << ") has attribute "
                                           << int{CellAttribute(c, row)} << ", expected "
                                           << int{attribute};
  return ::testing::AssertionSuccess();
}

}  // namespace vantor::testing
