// The program's entry: Linux conventions first (--help, --version), then the
// host for this run and the installer's own run sequence.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "driver/run.h"
#include "driver/state.h"
#include "platform/batch_host.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/terminal_host.h"

namespace {

const char kUsage[] =
    "Usage: vantor [/M] [/NOVICE] [/EGA|/VGA|/CGA] [/I] [/MOUSE]\n"
    "Installs the start-up defaults of the file manager Brisko 3.x into its\n"
    "program file (Zumo.exe), found in the current directory, in the directory\n"
    "vantor was started from, or along PATH. File names follow DOS rules.\n"
    "\n"
    "  /M        use the target's monochrome colours on a colour screen\n"
    "  /NOVICE   flip between novice and intermediate user level\n"
    "  /EGA /VGA /CGA  flip between EGA/VGA and CGA video mode\n"
    "  /I        flip ascending and descending size and date sorting\n"
    "  /MOUSE    flip between recognising and ignoring the mouse\n"
    "  --help    show this help and exit\n"
    "  --version show the version and exit\n"
    "\n"
    "Switches are matched without regard to case; other words are ignored.\n"
    "With standard input not a terminal, keys are read from it as PC key codes\n"
    "(0 and a scan code for an extended key) and the final screen is printed.\n"
    "Exit status: 0 normally, the error number after a failed file operation,\n"
    "255 after Ctrl-Break (Ctrl-C) or the end of piped input.\n";

}  // namespace

int main(int argc, char** argv, char** envp) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("vantor %s (VANTOR 1.7 for Brisko 3.x)\n", VANTOR_VERSION);
      return 0;
    }
  }
  vantor::InitDosServices(argc, argv, envp);
  // A terminal on both sides gets the full-screen host; anything else (a
  // pipe, a file, a terminal without a usable description) the batch host.
  static vantor::BatchHost batch(STDIN_FILENO, STDOUT_FILENO);
  static std::unique_ptr<vantor::TerminalHost> terminal;
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO))
    terminal = vantor::TerminalHost::Start(STDIN_FILENO, STDOUT_FILENO);
  vantor::ConsoleHost* host = terminal ? static_cast<vantor::ConsoleHost*>(terminal.get()) : &batch;
  vantor::InstallConsoleHost(host);
  vantor::ResetConsole(host->Monochrome() ? vantor::Adapter::Monochrome : vantor::Adapter::Colour);
  vantor::InitialiseState();
  vantor::RunSequence();
}
