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

// The locale's name, as the C library picks it: the first of LC_ALL,
// LC_CTYPE and LANG that is set and not empty; null for none (the C locale).
const char* LocaleName(const char* lcAll, const char* lcCtype, const char* lang) {
  for (const char* value : {lcAll, lcCtype, lang})
    if (value != nullptr && *value != '\0') return value;
  return nullptr;
}

// The locale's character set is UTF-8. A name that gives its character set
// (en_US.UTF-8, C.utf8, de_DE.ISO-8859-1) says it without a file read; the
// C locale is not UTF-8; only a name without one (en_US) is asked of the C
// library, which reads the locale's files, and where that locale is not
// installed here it is taken as not UTF-8.
bool LocaleIsUtf8() {
  const char* name = LocaleName(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  if (name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0)
    return false;
  if (std::strchr(name, '.') != nullptr) return NamesUtf8(name);
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  std::string previous = current ? current : "C";
  bool utf8 = false;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const char* codeset = nl_langinfo(CODESET);
    utf8 = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  } else {
    utf8 = NamesUtf8(name);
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
  environment.gnuScreen = environment.term.starts_with("screen") && !Environment("STY").empty() &&
                          Environment("TMUX").empty();
  return environment;
}

bool LocaleNamesUtf8(const char* lcAll, const char* lcCtype, const char* lang) {
  const char* name = LocaleName(lcAll, lcCtype, lang);
  return name != nullptr && NamesUtf8(name);
}

bool IsLinuxConsole(std::string_view term) { return term.starts_with("linux"); }

bool NamesGnuScreen(std::string_view reply) {
  return reply.starts_with("\x1b[>83;") && reply.ends_with("c");
}

}  // namespace vantor
