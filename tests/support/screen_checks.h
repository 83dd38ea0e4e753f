// Helpers for tests that look at the virtual screen: a colour table whose
// roles are all distinct, key strings, and cell assertions.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "state/layout.h"

namespace vantor::testing {

// Twelve distinct roles in each half, none of them 7 or 15, so that every
// attribute on the screen tells which role (or fixed attribute) drew it.
extern const ColourTable kDistinctColours;

// Extended keys as the batch host reads them (inline, so that other
// namespace-scope constants may be built from them).
inline const std::string kUp("\0H", 2), kDown("\0P", 2), kLeft("\0K", 2), kRight("\0M", 2);
// The key string n times.
std::string Times(int n, const std::string& key);
std::string Blanks(int n);

// Puts kDistinctColours into the working and target tables, the built-in
// colours into the factory table, version 3.1H, and derives the roles.
void LoadDistinctColours();

// Fills every cell with '#' in 0x99, to show which cells a drawing touches.
void FillScreen();

// The cells from (column, row) on hold text, all in the attribute.
::testing::AssertionResult Cells(int column, int row, std::string_view text, uint8_t attribute);

}  // namespace vantor::testing
