#include "platform/terminal/terminfo.h"

#include <cstring>

#include "platform/terminal/decimal.h"

// term.h defines macros named after every capability (lines, columns, ...):
// it comes last, and nothing below uses such a name.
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
    // and a width before %l as well, and takes a ':' anywhere among them
    // ("%2:-3s" is a string).
    while (k < capability.size() && std::strchr(":-+# 0123456789.", capability[k]) != nullptr) ++k;
    if (k < capability.size() && (capability[k] == 's' || capability[k] == 'l')) return true;
    i = k - 1;  // the character after the flags is looked at again: a % there begins a conversion
  }
  return false;
}

std::string TerminfoNumericString(const char* name) {
  std::string value = TerminfoString(name);
  return TakesStringParameters(value) ? std::string() : value;
}

std::string FormatCapability(const std::string& capability, int first, int second) {
  if (capability.empty() || TakesStringParameters(capability)) return std::string();
  // Nine numbers, as many as a capability may name (%p1 to %p9): one that
  // names more than two reads zeros, not whatever follows on the stack.
  const char* text = tiparm(capability.c_str(), first, second, 0, 0, 0, 0, 0, 0, 0);
  return text == nullptr ? std::string() : WithoutPadding(text);
}

namespace {

// The pieces of a formatted capability: runs of digits and the text
// between them.
std::vector<std::string> DigitRuns(const std::string& text) {
  std::vector<std::string> runs;
  for (size_t i = 0; i < text.size();) {
    const bool digits = text[i] >= '0' && text[i] <= '9';
    size_t end = i;
    while (end < text.size() && (text[end] >= '0' && text[end] <= '9') == digits) ++end;
    runs.push_back(text.substr(i, end - i));
    i = end;
  }
  return runs;
}

bool IsNumber(const std::string& run) { return !run.empty() && run[0] >= '0' && run[0] <= '9'; }

}  // namespace

// The capability is formatted with two sets of parameters far apart, (100,
// 200) and (300, 700): a number that moves by 200 is the first parameter
// plus an offset, one that moves by 500 the second, one that stays is text.
// The template is then held to the library's own formatting at the corners
// and the middle of the screen, and given up where they differ.
CapabilityTemplate::CapabilityTemplate(const std::string& capability, int parameters)
    : capability_(capability) {
  if (capability.empty() || TakesStringParameters(capability)) return;
  const std::vector<std::string> a = DigitRuns(FormatCapability(capability, 100, 200));
  const std::vector<std::string> b = DigitRuns(FormatCapability(capability, 300, 700));
  if (a.size() != b.size()) return;
  for (size_t i = 0; i < a.size(); ++i) {
    Piece piece;
    if (!IsNumber(a[i]) || a[i] == b[i]) {
      if (a[i] != b[i]) return;
      piece.text = a[i];
    } else {
      if (!IsNumber(b[i]) || a[i].size() > 6 || b[i].size() > 6) return;
      const int va = std::stoi(a[i]), vb = std::stoi(b[i]);
      if (vb - va == 200) {
        piece.parameter = 0;
        piece.offset = va - 100;
      } else if (vb - va == 500 && parameters == 2) {
        piece.parameter = 1;
        piece.offset = va - 200;
      } else {
        return;
      }
    }
    pieces_.push_back(piece);
  }
  templated_ = true;
  for (auto [first, second] : {std::pair{0, 0}, {24, 79}, {79, 24}, {5, 9}, {12, 40}, {1, 10}})
    if (Filled(first, second) != FormatCapability(capability, first, second)) {
      templated_ = false;
      pieces_.clear();
      return;
    }
}

void CapabilityTemplate::Fill(std::string& out, int first, int second) const {
  if (!templated_) {
    out += FormatCapability(capability_, first, second);
    return;
  }
  for (const Piece& piece : pieces_) {
    if (piece.parameter < 0) {
      out += piece.text;
      continue;
    }
    int value = (piece.parameter == 0 ? first : second) + piece.offset;
    if (value < 0) {  // a form no screen position needs: as the library writes it
      out += '-';
      value = -value;
    }
    AppendDecimal(out, static_cast<unsigned>(value));
  }
}

}  // namespace vantor
