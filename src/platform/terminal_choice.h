// How to drive the terminal, chosen from the environment: which terminfo
// description stands in for a TERM not described here, and whether the
// locale's character set is UTF-8.
#pragma once

#include <string_view>

#include "platform/terminal_profile.h"

namespace vantor {

// TERM, COLORTERM, NO_COLOR and the locale's character set, as this process
// finds them.
TerminalEnvironment ReadTerminalEnvironment();

// The description that drives a terminal whose own is not installed here (a
// newer emulator's own TERM reaching this machine over SSH, typically): such
// a terminal is nearly always an xterm descendant, so xterm, or
// xterm-256color when its name or COLORTERM says that it has more colours.
const char* StandInDescription(const TerminalEnvironment& environment);

// For a locale that is not installed here (one passed on by SSH from another
// machine, typically): its name says UTF-8. The first of LC_ALL, LC_CTYPE
// and LANG that is set and not empty decides; null is unset.
bool LocaleNamesUtf8(const char* lcAll, const char* lcCtype, const char* lang);

// TERM names the Linux console.
bool IsLinuxConsole(std::string_view term);

}  // namespace vantor
