// The terminal description database: the one place that talks to it, so
// that its header's many macros stay out of every other file.
#pragma once

#include <string>
#include <vector>

namespace vantor {

// Loads the description of the terminal named by TERM (or of `termName`
// when given) for the terminal on this descriptor (-1: none, when only the
// description is wanted). False when there is none.
bool LoadTerminfo(int fd, const char* termName = nullptr);
// Unloads it again (tests load several in turn).
void UnloadTerminfo();

// A string capability with its padding marks removed; empty when absent.
std::string TerminfoString(const char* name);
// A numeric capability; -1 when absent.
int TerminfoNumber(const char* name);
bool TerminfoFlag(const char* name);

// The capability takes a parameter as a string (%s, or %l for its length).
// The capabilities filled in here take numbers: formatting one that reads a
// string would read a number as an address, so such a one counts as absent.
bool TakesStringParameters(const std::string& capability);

// A string capability that takes numbers (cup, hpa, ech...), with its
// padding removed; empty when absent or when it takes a string.
std::string TerminfoNumericString(const char* name);

// A parameterised string capability with its parameters filled in and its
// padding removed; empty when the capability is empty or takes a string.
std::string FormatCapability(const std::string& capability, int first, int second = 0);

// A capability of one or two numeric parameters formatted once into a
// template of literal text and decimal numbers, so that filling it in costs
// a few appends where the library's formatting interprets the whole string
// each time. Forms a template cannot hold (padded or character-coded
// numbers, arithmetic that is not an offset) are formatted by the library.
class CapabilityTemplate {
 public:
  CapabilityTemplate() = default;
  CapabilityTemplate(const std::string& capability, int parameters);

  // Appends the capability filled in, as FormatCapability would give it
  // (nothing when the capability is empty).
  void Fill(std::string& out, int first, int second = 0) const;
  std::string Filled(int first, int second = 0) const {
    std::string out;
    Fill(out, first, second);
    return out;
  }
  // Fill appends the template rather than formatting through the library.
  bool templated() const { return templated_; }

 private:
  struct Piece {
    std::string text;    // literal text, for parameter < 0
    int parameter = -1;  // 0: the first, 1: the second, as a decimal number
    int offset = 0;      // added to it
  };
  std::string capability_;
  std::vector<Piece> pieces_;
  bool templated_ = false;
};

}  // namespace vantor
