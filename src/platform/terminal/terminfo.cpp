#include "platform/terminal/terminfo.h"

// term.h defines macros named after every capability (lines, columns, ...):
// it comes last, and nothing below uses such a name.
#include <cstring>

#include <curses.h>
#include <term.h>

namespace vantor {

namespace {

// Padding marks look like $<5> or $<2*/>; terminals that need real delays
// are long gone, so they are dropped.
std::string WithoutPadding(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* close = p + 2;
      while (*close != '\0' && *close != '>') ++close;
      if (*close == '>') {
        p = close;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

}  // namespace

bool LoadTerminfo(int fd, const char* termName) {
  int status = 0;
  return setupterm(termName, fd, &status) == OK && status == 1;
}

void UnloadTerminfo() {
  if (cur_term != nullptr) del_curterm(cur_term);
  cur_term = nullptr;
}

std::string TerminfoString(const char* name) {
  if (cur_term == nullptr) return std::string();
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return std::string();
  return WithoutPadding(value);
}

int TerminfoNumber(const char* name) {
  if (cur_term == nullptr) return -1;
  int value = tigetnum(name);
  return value < 0 ? -1 : value;
}

bool TerminfoFlag(const char* name) { return cur_term != nullptr && tigetflag(name) > 0; }

bool TakesStringParameters(const std::string& capability) {
  for (size_t i = 0; i + 1 < capability.size(); ++i) {
    if (capability[i] != '%') continue;
    size_t k = i + 1;
    if (capability[k] == '%') {  // a percent sign
      i = k;
      continue;
    }
    // %[[:]flags][width[.precision]]conversion; the library reads flags
    // and a width before %l as well.
    if (capability[k] == ':') ++k;
    while (k < capability.size() && std::strchr("-+# 0123456789.", capability[k]) != nullptr) ++k;
    if (k < capability.size() && (capability[k] == 's' || capability[k] == 'l')) return true;
    i = k;
  }
  return false;
}

std::string TerminfoNumericString(const char* name) {
  std::string value = TerminfoString(name);
  return TakesStringParameters(value) ? std::string() : value;
}

std::string FormatCapability(const std::string& capability, int first, int second) {
  if (capability.empty() || TakesStringParameters(capability)) return std::string();
  const char* text = tiparm(capability.c_str(), first, second);
  return text == nullptr ? std::string() : WithoutPadding(text);
}

}  // namespace vantor
