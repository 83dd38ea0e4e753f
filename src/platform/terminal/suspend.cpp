// Suspending the run: Ctrl-Z typed, or SIGTSTP from outside.
#include "platform/pc/console.h"
#include "platform/terminal/host.h"

namespace vantor {

// The terminal as it was found, the screen's text standing, the process
// stopped; on continuing, raw mode again and the whole screen painted afresh.
void TerminalHost::Suspend() {
  {
    SignalBlock block;
    buffer_.clear();
    presenter_.GiveBack(ScreenMemory(), CursorColumn(), CursorRow(), buffer_);
    Write(buffer_);
    AwaitQueryAnswers();
    RestoreModes();
  }
  StopAsTheTerminalWould();
  EnterRawMode();
  CheckSize(true);
}

}  // namespace vantor
