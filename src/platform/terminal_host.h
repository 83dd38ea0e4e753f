// The terminal host: the virtual PC screen shown on the terminal that
// standard input and output are connected to, keys read from it in raw mode.
// The terminal is cleared when the run starts, the 80x25 screen stands at its
// top left, and when the run ends the last screen stays visible with the
// terminal's modes as they were found.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <termios.h>

#include "platform/console_host.h"
#include "platform/terminal_input.h"
#include "platform/terminal_output.h"

namespace vantor {

class TerminalHost : public ConsoleHost {
 public:
  // Takes over the terminal on these descriptors; null (and the terminal
  // untouched) when they are not a terminal that can be driven: no terminfo
  // description, or one without cursor addressing or clearing.
  static std::unique_ptr<TerminalHost> Start(int inputFd, int outputFd);
  ~TerminalHost() override;

  bool Monochrome() const override {
    return presenter_.profile().colours == ColourDepth::Monochrome;
  }
  int NextKey() override;
  bool KeyWaiting() override;
  void StartTone(unsigned hertz) override;
  void StopTone() override;
  void Delay(unsigned milliseconds) override;
  void Present() override;
  void Finish(int exitCode) override;

  // What has gone to the terminal so far: frames (screens presented that
  // needed any bytes) and bytes in all.
  struct OutputCounts {
    uint64_t frames = 0;
    uint64_t bytes = 0;
  };
  const OutputCounts& outputCounts() const { return counts_; }

 private:
  TerminalHost(int inputFd, int outputFd, const termios& saved, const TerminalProfile& profile,
               bool utf8, bool linuxConsole, int wakeRead, int wakeWrite);
  void Begin();
  void EnterRawMode();
  void RestoreModes();
  void Write(const std::string& bytes);
  void ClearAndPaint();
  // What a signal handler writes if the run ends before the next frame.
  void SetExitBytes(int column, int row);
  // Re-reads the terminal's size: below 80x25 the notice replaces the
  // screen; otherwise the screen is painted afresh if asked or if it had
  // been replaced.
  void CheckSize(bool repaint);
  void ShowNotice(int width, int height);
  // Handles what signals asked for, then waits until input can be read
  // (true), the time is up or a signal comes (false); a negative time never
  // ends by itself. Input is watched while the size notice shows only when
  // whileTooSmall says so.
  bool Wait(int milliseconds, bool forInput, bool whileTooSmall = false);
  void HandleSignals();
  void Suspend();
  // Reads what input is waiting, without waiting, and decodes it.
  void ReadWaitingInput();
  int TakeKey();

  int in_, out_;
  termios saved_;
  ScreenPresenter presenter_;
  KeyDecoder decoder_;
  bool linuxConsole_;
  int wakeRead_, wakeWrite_;
  std::deque<int> keys_;
  bool loneZero_ = false;  // the last key was a lone 0: nothing waits until the next read
  std::chrono::steady_clock::time_point lastInput_{};
  bool tooSmall_ = false;
  bool toneSounding_ = false;
  bool finished_ = false;
  std::string buffer_;
  OutputCounts counts_;
};

}  // namespace vantor
