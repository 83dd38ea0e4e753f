#include "editor/summary.h"

#include "console/helpers.h"
#include "console/line_editor.h"
#include "state/colours.h"
#include "state/defaults_record.h"
#include "state/run_flags.h"
#include "state/target_access.h"
#include "editor/sample.h"
#include "platform/pc/console.h"
#include "target/defaults.h"
#include "target/target_file.h"
#include "target/values.h"

namespace vantor {

namespace {

// What the write will store: any byte but 0 is written as 1, which is yes.
const char* YesNo(uint8_t value) { return value != 0 ? "Yes" : "No"; }

void SummaryLine(int16_t row, std::string_view label, std::string_view value) {
  WriteAt(1, row, ColourRole[1], label);
  WriteAt(CursorColumn(), CursorRow(), ColourRole[3], value);
}

}  // namespace

void SummaryScreen() {
  ClearScreen();  // in the attribute the last menu drawing left
  if (Changed || MonoOverride) {
    Beep();
    SampleDisplay(false);
    TextAttribute = ColourRole[3];
    WriteAt(1, 4, ColourRole[3], "New defaults...");

    const DefaultsRecordType& d = DefaultsRecord;
    SummaryLine(6, "File mask........... ", d.FileMask.View());
    SummaryLine(7, "SortChoice.......... ", SortChoiceText(d.SortChoice));
    SummaryLine(8, "ARC Utilities....... ", ArcUtilityName(d.ArcUtility));
    SummaryLine(9, "Check Snow.......... ", YesNo(d.CheckSnow));
    SummaryLine(10, "Direct Video........ ", YesNo(d.DirectVideo));
    SummaryLine(11, "Confirm Quit........ ", YesNo(d.ConfirmExit));

    WriteAt(1, 1, ColourRole[1], "Do you want to write new defaults to Brisko?  Y/[N]");
    TextAttribute = ColourRole[5];
    if (AskYesNo(false)) {
      // The confirmation is said once it is so: after the write, which
      // leaves its screen cleared; the version as the summary knew it.
      const ShortString<6> version = d.TargetVersion;
      WriteDefaults();
      TextAttribute = ColourRole[5];
      ClearScreen();
      WriteText("New defaults written to ");
      WriteText(TargetFileName);
      WriteText(" (BRISKO version ");
      WriteText(version);
      WriteChar(')');
      WriteNewLine();
      WriteNewLine();
      if (StampLost != StampLoss::None) {
        WriteText(StampLostLine());
        WriteNewLine();
      }
    } else {
      ClearScreen();
    }
  }
  TextAttribute = ColourRole[5];
  ShowCursor();
}

}  // namespace vantor
