// The terminal host: the virtual PC screen shown on a terminal, keys read
// from standard input in raw mode. The terminal is cleared when the run
// starts, the 80x25 screen stands at its top left, and when the run ends the
// last screen stays visible with the terminal's modes as they were found.
// Frames are written through a descriptor of the host's own that never
// blocks: while the terminal takes nothing, the host waits for room with the
// ending signals let through, so that a kill ends a stalled run at once.
// The host's jobs have a file each in platform/terminal/, named below where
// they are declared.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <termios.h>
#include <vector>

#include "platform/pc/console_host.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/presenter.h"
#include "platform/terminal/signals.h"

namespace vantor {

class TerminalHost : public ConsoleHost {
 public:
  // Takes over the terminal: keys from inputFd, the screen drawn on
  // outputFd (both a terminal). Null, with the terminal untouched and the
  // reason in `refusal` (a message for the user naming TERM), when they are
  // not a terminal that can be driven: neither TERM's terminfo description
  // nor its stand-in is installed, the one loaded lacks cursor addressing or
  // clearing, or the modes cannot be read. With `mouse`, the mouse's
  // presses and wheel turns are reported while the screen is taken, where
  // the terminal's description names a mouse (never on the Linux console,
  // whose mouse selects text).
  static std::unique_ptr<TerminalHost> Start(int inputFd, int outputFd,
                                             std::string* refusal = nullptr, bool mouse = true);
  ~TerminalHost() override;

  bool Monochrome() const override {
    return presenter_.profile().colours == ColourDepth::Monochrome;
  }
  // The key queue is read into only while it holds fewer codes than this;
  // the rest waits in the terminal.
  static constexpr size_t kTypeAheadKeys = 1024;

  int NextKey() override;                      // keys.cpp
  int NextKeyOrMouse(MouseEvent& event) override;  // keys.cpp
  bool KeyWaiting() override;                  // keys.cpp
  void StartTone(unsigned hertz) override;     // tone.cpp
  void StopTone() override;                    // tone.cpp
  void Delay(unsigned milliseconds) override;  // wait.cpp
  void Present() override;                     // frames.cpp
  void Finish(int exitCode) override;          // host.cpp

  // When the run ends, the final screen is also written to this descriptor
  // as text (standard output when it is not the terminal), after the
  // terminal is restored; an ending signal writes it too.
  void WriteFinalScreenTo(int fd);             // host.cpp

  // What has gone to the terminal so far: frames (screens presented that
  // needed any bytes) and bytes in all.
  struct OutputCounts {
    uint64_t frames = 0;
    uint64_t bytes = 0;
  };
  const OutputCounts& outputCounts() const { return counts_; }
  // What has been asked of the terminal's input so far: polls that watched
  // it, reads of it, and the most key codes queued at once.
  struct InputCounts {
    uint64_t polls = 0;
    uint64_t reads = 0;
    size_t mostQueued = 0;
  };
  const InputCounts& inputCounts() const { return inputCounts_; }

 private:
  using Clock = std::chrono::steady_clock;
  static long long MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  }

  TerminalHost(int inputFd, int outputFd, const termios& saved, const TerminalProfile& profile,
               bool utf8, bool linuxConsole);
  // host.cpp: installs the signal handlers and enters raw mode; the clear
  // (and the direct-colour question) wait to go out with the first frame.
  void Begin();

  // host.cpp: the end's bytes (the screen's text in the terminal's own
  // colours, the modes given back), the answers awaited, the modes restored.
  void GiveBackTerminal();

  // modes.cpp
  void EnterRawMode();
  void RestoreModes();

  // frames.cpp: Send writes all the bytes, waiting for room for
  // as long as it takes; an ending signal that comes meanwhile stops it
  // (Cut). Once an ending signal has come, it waits for room only until the
  // terminal has taken nothing for kExitGraceMs (Cut; after that, sends wait
  // no more). Write sends a frame and ends the run when an ending signal
  // cut it.
  enum class Sent { Whole, Gone, Cut };
  Sent Send(std::string_view bytes);
  void Write(std::string_view bytes);
  void ClearAndPaint();
  // What a signal handler writes if the run ends while this frame goes out
  // or after it, before the next one (told to the handlers only when it
  // changes): set before the frame's first byte is written, so that a
  // signal in the middle of the first frame finds what gives back the
  // modes it turned on.
  void SetExitBytes(int column, int row);
  int exitColumn_ = -1, exitRow_ = -1;
  bool exitShape_ = false;

  // size.cpp: re-reads the terminal's size: below 80x25 the notice
  // replaces the screen; otherwise the screen is painted afresh if asked or
  // if the notice had replaced it.
  void CheckSize(bool repaint);
  void ShowNotice(int width, int height);

  // wait.cpp: handles what signals asked for, then waits until
  // input can be read (true), the time is up or a signal comes (false); a
  // negative time never ends by itself. A wait for input while the size
  // notice shows returns false at once unless whileTooSmall says so: the
  // caller goes on to wait for the size.
  bool Wait(int milliseconds, bool forInput, bool whileTooSmall = false);
  void HandleSignals();

  // suspend.cpp
  void Suspend();

  // query.cpp: what the terminal's replies to the direct-colour question
  // say (the colours change from the next frame on); at the end of the
  // run, the wait for the rest of them, so that none reaches the shell.
  void HandleReplies();
  void AwaitQueryAnswers();
  // Puts the question in front of what is about to be written, if it has
  // not gone out yet.
  void AppendQuery(std::string& out);

  // keys.cpp: InputWaiting polls the input without waiting;
  // ReadInput reads once, as much as the queue has room for, and decodes
  // it into the queue; ExpireHeldInput takes an escape sequence left
  // incomplete past the escape delay as it stands. Queue puts what they
  // decoded in the queue, Ctrl-Z suspending at once.
  bool InputWaiting();
  void ReadInput();
  void ExpireHeldInput();
  void Queue();
  int TakeKey();
  // NextKey and NextKeyOrMouse: the next code, mouse codes among them only
  // when `mouse` (otherwise they are dropped); DropMouseAhead drops those at
  // the front of the queue.
  int NextCode(bool mouse);
  void DropMouseAhead();

  // tone.cpp: what silences a sounding tone ("" when nothing does).
  std::string ToneStopBytes() const;

  int in_, out_;  // out_ is the host's own non-blocking descriptor
  int sharedFlags_ = -1;  // or, when it shares its open file, that file's flags
  termios saved_;
  ScreenPresenter presenter_;
  KeyDecoder decoder_;
  int escapeDelayMs_ = EscapeDelayMs(std::getenv("ESCDELAY"));
  bool queryToSend_ = false;  // the direct-colour question goes out with the next write
  bool clearToSend_ = false;  // the start's clear goes out with the first frame
  bool queryOpen_ = false;  // the direct-colour question awaits its sentinel's answer
  Clock::time_point queried_{};
  std::vector<std::string> replies_;
  std::string term_;  // TERM, for the answers that name a terminal
  bool linuxConsole_;
  WakePipe wake_;
  std::deque<int> keys_;
  std::vector<int> decoded_;  // what one read or expiry decoded
  bool moreInputMayWait_ = true;  // input may have come since the last read
  bool loneZero_ = false;  // the last key was a lone 0: nothing waits until the next read
  // The last read, and when the bytes the decoder holds began to wait. A
  // key's sequence waits an escape delay from its last byte, a control
  // string (a reply) from its first: half a reply would otherwise swallow
  // every key typed after it.
  Clock::time_point lastInput_{}, heldSince_{};
  Clock::time_point HeldFrom() const {
    return decoder_.HoldsControlString() ? heldSince_ : lastInput_;
  }
  bool tooSmall_ = false;
  bool toneSounding_ = false;
  bool cut_ = false;      // the last frame sent is only partly written
  bool stalled_ = false;  // the terminal took nothing for kExitGraceMs at the end
  std::string cutBytes_;  // what ends a cut frame: CAN and, in the line-drawing set, its exit
  int transcriptFd_ = -1;
  std::string buffer_;
  OutputCounts counts_;
  InputCounts inputCounts_;
};

}  // namespace vantor
