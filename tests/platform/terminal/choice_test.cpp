// What the environment decides for the terminal host: UTF-8 from a locale
// not installed here.
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/choice.h"

namespace vantor {
namespace {

TEST(TerminalChoice, TheFirstLocaleVariableSetNamesTheCharacterSet) {
  struct Case {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    bool utf8;
  } cases[] = {
      {nullptr, nullptr, nullptr, false},
      {nullptr, nullptr, "xx_NOWHERE.UTF-8", true},
      {"", "", "xx_NOWHERE.utf8", true},              // empty counts as unset
      {"C", nullptr, "xx_NOWHERE.UTF-8", false},      // LC_ALL decides
      {nullptr, "xx_NOWHERE.Utf-8", "C", true},       // then LC_CTYPE, in any case
      {nullptr, "xx_NOWHERE.ISO-8859-1", "xx_NOWHERE.UTF-8", false},
  };
  for (const Case& c : cases) {
    auto shown = [](const char* value) { return value ? '"' + std::string(value) + '"' : "unset"; };
    EXPECT_EQ(LocaleNamesUtf8(c.lcAll, c.lcCtype, c.lang), c.utf8)
        << shown(c.lcAll) << " " << shown(c.lcCtype) << " " << shown(c.lang);
  }
}

}  // namespace
}  // namespace vantor
