#include "platform/dos/write_section.h"

#include <signal.h>

namespace vantor {

void BeginWriteSection(DosFile& f) {
  if (f.signalsHeld) return;
  sigset_t all;
  sigfillset(&all);  // SIGKILL and SIGSTOP stay as they are: they cannot be held
  sigprocmask(SIG_BLOCK, &all, &f.signalsBefore);
  f.signalsHeld = true;
}

void EndWriteSection(DosFile& f) {
  if (!f.signalsHeld) return;
  f.signalsHeld = false;
  sigprocmask(SIG_SETMASK, &f.signalsBefore, nullptr);
}

}  // namespace vantor
