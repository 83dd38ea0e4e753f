// The tone: the terminal's bell, which the Linux console rings at a pitch.
#include <string>

#include "platform/terminal/host.h"

namespace vantor {

void TerminalHost::StartTone(unsigned hertz) {
  Present();
  std::string bell;
  if (linuxConsole_)  // the console's bell takes a pitch and a length
    bell = "\x1b[10;" + std::to_string(hertz) + "]\x1b[11;60]";
  bell += '\a';
  Write(bell);
  toneSounding_ = true;
}

void TerminalHost::StopTone() {
  Write(ToneStopBytes());
  toneSounding_ = false;
}

// The console's pitch and length back to its defaults.
std::string TerminalHost::ToneStopBytes() const {
  return toneSounding_ && linuxConsole_ ? "\x1b[10]\x1b[11]" : "";
}

}  // namespace vantor
