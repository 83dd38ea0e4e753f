/*
 * Ends the run through one replaceable handler, which by default finishes the current console
 * host, flushes stdio and exits.
 */
#include "platform/pc/terminate.h"

#include <cstdio>
#include <cstdlib>

#include "platform/pc/console_host.h"

namespace vantor {

namespace {

void DefaultTerminate(int code) {
  if (ConsoleHost* host = CurrentConsoleHost()) host->Finish(code);
  // _Exit need not flush stdio's buffers, so this comes before it.
  std::fflush(nullptr);
  std::_Exit(code);
}
TerminateHandler terminateHandler = DefaultTerminate;

}  // namespace

void SetTerminateHandler(TerminateHandler handler) {
  terminateHandler = handler ? handler : DefaultTerminate;
}

void Terminate(int code) {
  terminateHandler(code);
  std::_Exit(code);  // a handler that returns still ends the process
}

}  // namespace vantor
