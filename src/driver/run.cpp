/*
 * Drives one run from the command line to the end of the process. Switch words set flags, the
 * flags trigger SettingSwitch calls, and only after those are the defaults read, the colour tables
 * prepared and the menu opened. RunSequence does not call StartRun itself.
 */
#include "driver/run.h"

#include <cstring>
#include <string_view>

#include "console/helpers.h"
#include "console/save_stack.h"
#include "state/colours.h"
#include "state/defaults_record.h"
#include "state/layout.h"
#include "state/run_flags.h"
#include "state/state.h"
#include "editor/menu.h"
#include "platform/pc/console.h"
#include "platform/dos/process.h"
#include "target/defaults.h"
#include "target/switches.h"
#include "target/write_outcome.h"
#include "platform/pc/terminate.h"
#include "platform/pc/exit_status.h"

namespace vantor {

namespace {

struct SwitchWord {
  std::string_view word;
  bool* flag;
};
// Words are upper-cased before the lookup, so entries must be in capitals. The whole word has to
// match, and an unknown word is ignored.
const SwitchWord kSwitchTable[] = {
    {"/M", &MonoOverride},   {"/NOVICE", &DoNovice}, {"/EGA", &DoVideo}, {"/VGA", &DoVideo},
    {"/CGA", &DoVideo},      {"/I", &DoSortDir},     {"/MOUSE", &DoMouse},
};

}  // namespace

void StartRun() {
  InitialiseState();
  ResetScreenSaveStack();
  ResetDosServices();
  InstallTargetNotices();
}

void ParseCommandLine() {
  int n = ArgumentCount();
  for (int i = 1; i <= n; ++i) {
    ShortString<255> word = Argument(i);
    word.UpperCase();
    for (const SwitchWord& entry : kSwitchTable)
      if (word.View() == entry.word) *entry.flag = true;
  }
  ApplyColourRoles();
}

// The first loop has to run first: it keeps the colours that the menu's restore item brings back,
// before the second overwrites them. With MonoOverride, slot 13 is copied to 1, 14 to 2 and so on.
void PrepareColours() {
  for (int i = 1; i <= kColourSlots; ++i) FactoryColours[i] = WorkingColours[i];
  for (int i = 1; i <= kColourSlots; ++i) WorkingColours[i] = DefaultsRecord.TargetColours[i];
  if (MonoOverride)
    for (int i = 13; i <= kColourSlots; ++i)
      DefaultsRecord.TargetColours[i - 12] = DefaultsRecord.TargetColours[i];
}

void RunSequence() {
  // ParseCommandLine only sets flags and never clears one.
  Changed = MonoOverride = DoNovice = DoVideo = DoSortDir = DoMouse = false;
  ParseCommandLine();
  if (DoNovice) SettingSwitch(kNoviceSwitch);
  if (DoVideo) SettingSwitch(kVideoSwitch);
  if (DoSortDir) SettingSwitch(kSortDirSwitch);
  if (DoMouse) SettingSwitch(kMouseSwitch);
  ReadDefaults();
  PrepareColours();
  DefaultsMenu();
  ShowCursor();
  TextAttribute = ColourRole[5];
  Terminate(kExitNormal);
}

}  // namespace vantor
