// The program's entry: Linux conventions first (--help, --version), then the
// host for this run and the installer's own run sequence.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <memory>
#include <optional>
#include <string>

#include "driver/run.h"
#include "script/runs.h"
#include "state/target_access.h"
#include "platform/stdio/batch_host.h"
#include "platform/pc/console.h"
#include "platform/dos/process.h"
#include "platform/stdio/silent_host.h"
#include "platform/terminal/host.h"
#include "platform/pc/exit_status.h"

namespace {

const char kUsage[] =
    "Usage: vantor [--file PATH] [--no-mouse] [/M] [/NOVICE] [/EGA|/VGA|/CGA] [/I]\n"
    "              [/MOUSE]\n"
    "       vantor [--file PATH] --show [--json] [--names]\n"
    "       vantor [--file PATH] --set [--dry-run] [--quiet] [--allow-new-time]\n"
    "              NAME=VALUE...\n"
    "       vantor --help | --version | --completions bash|zsh|fish\n"
    "Installs the start-up defaults of the DOS file manager Brisko 3.x into its\n"
    "program file, Zumo.exe, looked for in the current directory, then in the\n"
    "directory that holds vantor, then along PATH; when it is not found a prompt\n"
    "asks for its name. Names follow DOS rules: case and trailing blanks do not\n"
    "count, \\ separates directories, C:\\ is the root and C: the current directory.\n"
    "\n"
    "Switches (whole words, in any case; other words are ignored):\n"
    "  /M              use the target's monochrome colours on a colour screen; a\n"
    "                  write then stores them in the colour slots too\n"
    "  /NOVICE         flip between novice and intermediate user level\n"
    "  /EGA /VGA /CGA  flip between EGA/VGA and CGA video mode\n"
    "  /I              flip ascending and descending size and date sorting\n"
    "  /MOUSE          flip between recognising and ignoring the mouse\n"
    "  --file PATH     the target is the file at this Linux path, as it stands:\n"
    "                  no look-up and no DOS name rules (with the options below too)\n"
    "  --no-mouse      leave the mouse to the terminal (its own selection)\n"
    "  --completions SHELL  print the completions for bash, zsh or fish\n"
    "  --              end the options: the words after it follow the switch rule\n"
    "  --help          show this help and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "Scripts: these draw nothing and read no key.\n"
    "  --show          print every setting of the target, one NAME=VALUE a line\n"
    "  --json          with --show: one JSON object of the same names and values\n"
    "  --names         with --show: colours in words (yellow on blue), not digits\n"
    "  --set NAME=VALUE...  write the settings named, values as --show prints them,\n"
    "                  and print NAME: OLD -> NEW for each one changed; when any\n"
    "                  pair is bad, or no value differs, nothing is written\n"
    "  --dry-run       with --set: print what it would change, write nothing\n"
    "  --quiet         with --set: print nothing\n"
    "  --allow-new-time  with --set: write another user's file too, although its\n"
    "                  date and time cannot be kept (it gets the time of the write)\n"
    "Names: file, version, marked (these three are checked, never written), sort,\n"
    "mask, archiver, check_snow, direct_video, confirm_exit, colour.ELEMENT and\n"
    "mono.ELEMENT (two hexadecimal digits, or words: 'blink white on red'),\n"
    "novice, vid, inv, mse. Give one copy's colours to every copy in a tree (bash):\n"
    "  mapfile -t c < <(vantor --file a/ZUMO.EXE --show | grep -E '^(colour|mono)')\n"
    "  find tree -iname zumo.exe -exec vantor --set \"${c[@]}\" --file {} \\;\n"
    "\n"
    "Keys: Up and Down (or H and P) move the bar, Enter changes or opens, Space\n"
    "changes, Esc leaves; in the colour picker the arrows (or H, P, K and M) move\n"
    "the box, Enter takes the colour, Esc keeps the old one; in a text field\n"
    "Left, Right, Home, End, Backspace and Del edit, F4 empties it, Ctrl-Space\n"
    "ends it with the text it began with. Y answers yes; N, Esc and Enter no.\n"
    "Mouse: a click on a menu item or a colour moves there, a second click takes\n"
    "it; the wheel is Up and Down. Text fields and questions take keys only.\n"
    "Ctrl-C is Ctrl-Break; Ctrl-Z suspends, fg resumes.\n"
    "\n"
    "Batch mode: with standard input not a terminal its bytes are the keys, as\n"
    "PC key codes (an extended key is 0 and its scan code), and each screen shown\n"
    "is printed as text; keys that run out count as Ctrl-Break. Flip the user\n"
    "level, then leave the menu:  printf 'y\\033' | vantor /NOVICE\n"
    "With only standard output redirected (vantor > log) the screen is drawn on\n"
    "/dev/tty and the final screen is written to standard output as text.\n"
    "\n"
    "A write goes only into a file that still holds what was read, and only the\n"
    "bytes that change; runs on one file take turns (a lock that programs other\n"
    "than vantor may ignore), and past a second a run says that it waits.\n"
    "\n"
    "Exit status: 0 normally; the DOS error number after a failed file operation\n"
    "(\"Runtime error NNN at SSSS:OOOO.\"; after a write that failed partway a\n"
    "line says what reached the file); 75 when a confirmed write could not go\n"
    "ahead (the target not found, or changed since it was read); 78 when TERM\n"
    "cannot show the screen (TERM=dumb); 255 after Ctrl-Break or the end of piped\n"
    "input; 128 plus the signal's number after a signal that ends it (129 SIGHUP,\n"
    "130 SIGINT, 131 SIGQUIT, 141 SIGPIPE, 143 SIGTERM); 1 when --help, --version,\n"
    "--completions, --show or --set cannot write its text. A batch transcript\n"
    "that cannot be written is said on standard error, the run goes on. With the\n"
    "long options also: 2 a bad option or pair (nothing written), 90 target not\n"
    "found, 91 not a regular file, 92 not writable, 93 wrong version or too\n"
    "large, 94 another user's file whose date and time could not be kept\n"
    "(nothing written).\n"
    "Environment: PATH; TERM (terminfo; no colour: monochrome adapter; not\n"
    "described here: xterm-256color); COLORTERM=truecolor (exact colours; else\n"
    "the terminal is asked whether it takes them); NO_COLOR (monochrome); LANG,\n"
    "LC_ALL, LC_CTYPE (without UTF-8: the terminal's line-drawing set); ESCDELAY\n"
    "(milliseconds an Esc waits for the rest of a key's sequence; 100).\n"
    "The manual page vantor(1) tells the whole story.\n";

// Prints the text on standard output: exit status 0, or, when it could not
// be written, 1 with the reason on standard error, as GNU tools report it
// (a reader that has gone away included: no SIGPIPE ends the process).
int PrintText(const char* text) {
  std::signal(SIGPIPE, SIG_IGN);
  std::fputs(text, stdout);
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  const int error = errno;
  std::fprintf(stderr, "vantor: write error: %s\n", std::strerror(error != 0 ? error : EIO));
  return vantor::kExitOutputFailed;
}

}  // namespace

int main(int argc, char** argv, char** envp) {
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) return PrintText(kUsage);
    if (std::strcmp(argv[i], "--version") == 0) {
      char version[80];
      std::snprintf(version, sizeof version, "vantor %s (VANTOR 1.7 for Brisko 3.x)\n", VANTOR_VERSION);
      return PrintText(version);
    }
  }
  vantor::LongOptions options;
  if (int status = vantor::TakeLongOptions(argc, argv, options)) return status;
  // The modes that print instead of drawing (--completions, --show, --set):
  // a reader of their output that has gone away is a failed write (1), not
  // an end by SIGPIPE.
  if (options.mode != vantor::RunMode::Interactive) std::signal(SIGPIPE, SIG_IGN);
  if (options.mode == vantor::RunMode::Completions) return vantor::RunCompletions(options);
  vantor::InitDosServices(argc, argv, envp);
  if (options.mode != vantor::RunMode::Interactive) {
    // --show and --set draw nothing: no terminal is taken over and no
    // transcript printed; what they say goes to standard output and error.
    static vantor::SilentHost silent;
    vantor::InstallConsoleHost(&silent);
    vantor::ResetConsole(vantor::Adapter::Colour);
    vantor::StartRun();
    vantor::RunScript(options);
  }
  // A target --file names is checked before the screen is taken over.
  if (options.file != nullptr)
    if (int status = vantor::CheckTargetPath(options.file)) return status;
  // Keys from a terminal get the full-screen host, drawn on standard output
  // when it is that terminal and on the controlling terminal otherwise (the
  // final screen then goes to standard output as text); any other input is
  // batch mode. A terminal that cannot show the screen is refused.
  // Only batch mode has the batch host: it ignores SIGPIPE, which must end
  // a full-screen run (141) as any other ending signal does.
  static std::optional<vantor::BatchHost> batch;
  static std::unique_ptr<vantor::TerminalHost> terminal;
  if (isatty(STDIN_FILENO)) {
    bool outputIsTerminal = isatty(STDOUT_FILENO);
    int screen = STDOUT_FILENO;
    if (!outputIsTerminal) {
      screen = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (screen < 0) screen = STDIN_FILENO;  // no controlling terminal: the keys' own
    }
    std::string refusal;
    terminal = vantor::TerminalHost::Start(STDIN_FILENO, screen, &refusal, !options.noMouse);
    if (screen != STDOUT_FILENO && screen != STDIN_FILENO) close(screen);  // the host has its own
    if (!terminal) {
      std::fputs(refusal.c_str(), stderr);
      return vantor::kExitNoTerminal;
    }
    if (!outputIsTerminal) terminal->WriteFinalScreenTo(STDOUT_FILENO);
  }
  if (!terminal) batch.emplace(STDIN_FILENO, STDOUT_FILENO);
  vantor::ConsoleHost* host = terminal ? static_cast<vantor::ConsoleHost*>(terminal.get()) : &*batch;
  vantor::InstallConsoleHost(host);
  vantor::ResetConsole(host->Monochrome() ? vantor::Adapter::Monochrome : vantor::Adapter::Colour);
  vantor::StartRun();
  // A batch run shows no screen while it goes on: a wait is said on
  // standard error.
  vantor::TargetAccess.waitsOnStandardError = batch.has_value();
  if (options.file != nullptr) vantor::UseTargetPath(options.file);
  vantor::RunSequence();
}
