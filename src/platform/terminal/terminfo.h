// The terminal description database: the one place that talks to it, so
// that its header's many macros stay out of every other file.
#pragma once

#include <string>

namespace vantor {

// Loads the description of the terminal named by TERM (or of `termName`
// when given) for the terminal on this descriptor. False when there is none.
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

}  // namespace vantor
