// The size notice, broken between words to the width of the terminal.
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/size.h"

namespace vantor {
namespace {

TEST(SizeNotice, BreaksBetweenWordsAndNeverCutsAWord) {
  struct Case {
    int width, height;
    std::string notice;
  } cases[] = {
      {80, 24, "VANTOR needs a terminal of at least 80x25; this one is 80x24. Please enlarge it."},
      {79, 25,
       "VANTOR needs a terminal of at least 80x25; this one is 79x25. Please enlarge\r\nit."},
      {20, 25,  // "terminal of at least" fills the width exactly
       "VANTOR needs a\r\nterminal of at least\r\n80x25; this one is\r\n20x25. Please\r\n"
       "enlarge it."},
      {6, 25,  // words wider than the terminal stand alone, whole
       "VANTOR\r\nneeds\r\na\r\nterminal\r\nof at\r\nleast\r\n80x25;\r\nthis\r\none is\r\n6x25.\r\n"
       "Please\r\nenlarge\r\nit."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SizeNotice(c.width, c.height), c.notice) << c.width << "x" << c.height;
}

}  // namespace
}  // namespace vantor
