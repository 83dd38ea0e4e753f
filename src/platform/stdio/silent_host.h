// The console host of a run that shows no screen (--show, --set): nothing
// is presented or printed, no tone sounds, no delay waits, and there are no
// keys: a question would be answered as Ctrl-Break. Such a run asks none;
// it reports through standard output and standard error (text_output.h).
#pragma once

#include "platform/pc/console_host.h"

namespace vantor {

class SilentHost : public ConsoleHost {
 public:
  bool Monochrome() const override { return false; }
  int NextKey() override { return kKeyBreak; }
  bool KeyWaiting() override { return false; }
  void StartTone(unsigned) override {}
  void StopTone() override {}
  void Delay(unsigned) override {}
  void Present() override {}
  void Finish(int) override {}
};

}  // namespace vantor
