// What a console host supplies to the virtual text console: keys, tone,
// timer, presentation of the screen, and the end of the run.
#pragma once

#include <cstdint>

#include "platform/pc/keys.h"
#include "platform/pc/mouse.h"

namespace vantor {

class ConsoleHost {
 public:
  virtual ~ConsoleHost() = default;
  // The adapter this host shows: monochrome where the terminal has no colour.
  virtual bool Monochrome() const = 0;
  // Waits for the next byte of keyboard input as a PC key code (0..255), an
  // extended key being 0 and then its scan code; or kKeyBreak. A terminal
  // host presents the screen before it waits.
  virtual int NextKey() = 0;
  // The same, or a mouse event (kKeyMouse, the event in `event`) where the
  // host has a mouse. NextKey and KeyWaiting drop the mouse's events that
  // come before a key: only a caller of this one takes the mouse.
  virtual int NextKeyOrMouse(MouseEvent& event) {
    (void)event;
    return NextKey();
  }
  // A byte of input is waiting; never waits.
  virtual bool KeyWaiting() = 0;
  virtual void StartTone(unsigned hertz) = 0;
  virtual void StopTone() = 0;
  virtual void Delay(unsigned milliseconds) = 0;
  // Shows the virtual screen as it stands (a terminal host sends what changed).
  virtual void Present() = 0;
  // The whole screen is about to be cleared (a batch host keeps a transcript).
  virtual void ScreenClearing() {}
  // The run is ending with this exit code: leave the terminal as it was found,
  // with the last screen visible (or print the final screen).
  virtual void Finish(int exitCode) = 0;
};

// The host in use; the console and Terminate go through it.
void InstallConsoleHost(ConsoleHost* host);
ConsoleHost* CurrentConsoleHost();

}  // namespace vantor
