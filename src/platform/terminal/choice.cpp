// The terminal host's choices from the environment: the locale's character
// set, the Linux console.
#include "platform/terminal/choice.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/pc/ascii.h"

namespace vantor {

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool NamesUtf8(const char* name) {
  std::string lower;
  for (const char* p = name; *p != '\0'; ++p) lower += AsciiLower(*p);
  return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

// The locale's character set is UTF-8: asked of the C library where the
// locale is installed, read from its name where it is not.
bool LocaleIsUtf8() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  std::string previous = current ? current : "C";
  bool utf8 = false;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const char* codeset = nl_langinfo(CODESET);
    utf8 = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  } else {
    utf8 = LocaleNamesUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  }
  std::setlocale(LC_CTYPE, previous.c_str());  // the core's character handling stays as it was
  return utf8;
}

}  // namespace

TerminalEnvironment ReadTerminalEnvironment() {
  TerminalEnvironment environment;
  environment.term = Environment("TERM");
  environment.colorTerm = Environment("COLORTERM");
  environment.noColour = !Environment("NO_COLOR").empty();
  environment.utf8 = LocaleIsUtf8();
  return environment;
}

bool LocaleNamesUtf8(const char* lcAll, const char* lcCtype, const char* lang) {
  for (const char* value : {lcAll, lcCtype, lang})
    if (value != nullptr && *value != '\0') return NamesUtf8(value);
  return false;
}

bool IsLinuxConsole(std::string_view term) { return term.starts_with("linux"); }

}  // namespace vantor
