// How to drive the terminal, chosen from the environment: which terminfo
// description stands in for a TERM not described here, and whether the
// locale's character set is UTF-8.
#pragma once

#include <string_view>

#include "platform/terminal/profile.h"

namespace vantor {

// TERM, COLORTERM, NO_COLOR and the locale's character set, as this process
// finds them.
TerminalEnvironment ReadTerminalEnvironment();

// The description that drives a terminal whose own is not installed here,
// or whose TERM is not set: a newer emulator's own TERM reaching this
// machine over SSH, typically, which does not pass COLORTERM on. Such a
// terminal is nearly always an xterm descendant with 256 colours, and many
// of them do not brighten bold text, so 8-colour xterm's bold for the bright
// colours would show them as the dark ones.
inline constexpr const char kStandInDescription[] = "xterm-256color";

// For a locale that is not installed here (one passed on by SSH from another
// machine, typically): its name says UTF-8. The first of LC_ALL, LC_CTYPE
// and LANG that is set and not empty decides; null is unset.
bool LocaleNamesUtf8(const char* lcAll, const char* lcCtype, const char* lang);

// TERM names the Linux console.
bool IsLinuxConsole(std::string_view term);

// GNU screen with mouse reporting on holds a lone ESC back until the next
// byte comes (the start of a report, for all it knows), so that Esc would
// act only with the next key; and it reports the mouse only in the X10
// form. Its mouse is left to it: not taken where the environment names it
// (TerminalEnvironment::gnuScreen), and given back where its answer to the
// start's question names it (this reply, its kind: 83).
bool NamesGnuScreen(std::string_view reply);

}  // namespace vantor
