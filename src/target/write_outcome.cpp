#include "target/write_outcome.h"

#include <cstring>

#include "console/helpers.h"
#include "platform/dos/locks.h"
#include "platform/dos/runtime_error.h"
#include "platform/pc/console.h"
#include "platform/pc/console_host.h"
#include "state/colours.h"
#include "state/target_access.h"
#include "target/access.h"
#include "target/locate.h"

namespace vantor {

namespace {

inline constexpr int kMaxPlanned = 40;
inline constexpr int kMaxValueBytes = 24;

struct PlannedValue {
  ShortString<40> label;
  int32_t at = 0;
  int32_t length = 0;
  uint8_t before[kMaxValueBytes] = {};
  uint8_t after[kMaxValueBytes] = {};
};
PlannedValue planned[kMaxPlanned];
int plannedCount = 0;
FileName planSubject;

// A message of any length, built up in place.
struct Message {
  char text[4096] = {};
  size_t length = 0;
  void Add(std::string_view part) {
    const size_t room = sizeof text - length;
    const size_t n = part.size() < room ? part.size() : room;
    std::memcpy(text + length, part.data(), n);
    length += n;
  }
  std::string_view View() const { return std::string_view(text, length); }
};

// Adds "a, b and c" and what is said of them.
void AddList(Message& message, const int* items, int count, std::string_view what, bool& first) {
  if (count == 0) return;
  if (!first) message.Add("; ");
  first = false;
  for (int i = 0; i < count; ++i) {
    if (i > 0) message.Add(i + 1 == count ? " and " : ", ");
    message.Add(planned[items[i]].label.View());
  }
  message.Add(what);
}

void Say(const Message& message) {
  if (TargetAccess.script) {
    ReportProblem(TargetSubject(), message.View());
    return;
  }
  WriteText(planSubject);
  WriteText(" ");
  WriteText(message.View());
  WriteText(".");
  WriteNewLine();
}

// After the report of a failed write: which of the values planned reached
// the file, which only in part, which not at all.
void NoteFailedWrite(const DosFile& file) {
  int written[kMaxPlanned], cut[kMaxPlanned], missing[kMaxPlanned];
  int writtenCount = 0, cutCount = 0, missingCount = 0;
  for (int i = 0; i < plannedCount; ++i) {
    const PlannedValue& value = planned[i];
    int changed = 0, reached = 0;
    for (int32_t k = 0; k < value.length; ++k) {
      if (value.after[k] == value.before[k]) continue;
      ++changed;
      if (WriteReached(file, value.at + k)) ++reached;
    }
    if (changed == 0) continue;
    if (reached == changed) written[writtenCount++] = i;
    else if (reached == 0) missing[missingCount++] = i;
    else cut[cutCount++] = i;
  }
  Message message;
  bool first = true;
  if (writtenCount + cutCount == 0 && TargetWritten) {
    AddList(message, missing, missingCount, " not written", first);  // an earlier write of the run stands
  } else if (writtenCount + cutCount == 0) {
    message.Add("nothing written");
  } else if (!WritesFlushed(file)) {
    message.Add("written, but perhaps not kept by the device: ");
    AddList(message, written, writtenCount, "", first);
  } else if (cutCount + missingCount == 0) {
    message.Add("written: ");  // the failure came after: in the close
    AddList(message, written, writtenCount, "", first);
  } else {
    message.Add("partly written: ");
    AddList(message, written, writtenCount, " written", first);
    AddList(message, cut, cutCount, " cut short", first);
    AddList(message, missing, missingCount, " not written", first);
  }
  if (writtenCount + cutCount > 0) TargetWritten = true;
  Say(message);
}

// Row 25 as it was before a wait's notice covered it, and the cursor.
uint8_t savedRow[kScreenColumns * 2];
int savedColumn = 1, savedRowNumber = 1;
uint8_t savedAttribute = 7;

void Present() {
  if (ConsoleHost* host = CurrentConsoleHost()) host->Present();
}

void NoteWait(WaitStage stage, std::string_view path) {
  if (TargetAccess.script || TargetAccess.waitsOnStandardError) {
    if (stage == WaitStage::Begins) ReportProblem(path, "waiting for another program to finish with the file");
    return;
  }
  if (stage == WaitStage::GoesOn) {
    // The screen says that the run waits: Ctrl-C ends it (ReadKey) and
    // Ctrl-Z suspends it as at any key; the other keys typed meanwhile are
    // let go, since nothing shown could take them.
    while (KeyPressed()) ReadKey();
    return;
  }
  uint8_t* row = ScreenMemory() + (kScreenRows - 1) * kScreenColumns * 2;
  if (stage == WaitStage::Begins) {
    std::memcpy(savedRow, row, sizeof savedRow);
    savedColumn = CursorColumn();
    savedRowNumber = CursorRow();
    savedAttribute = TextAttribute;
    Message message;
    message.Add("Waiting for another program to finish with ");
    message.Add(path);
    message.Add("...");
    // Row 25 holds at most 79 characters: nothing goes into its last cell.
    WriteAt(1, kScreenRows, ColourRole[5], message.View().substr(0, kScreenColumns - 1));
  } else {
    std::memcpy(row, savedRow, sizeof savedRow);
    MoveCursor(savedColumn, savedRowNumber);
    TextAttribute = savedAttribute;
  }
  Present();
}

}  // namespace

void BeginWritePlan(std::string_view subject) {
  plannedCount = 0;
  planSubject = subject;
}

void WriteValue(DosFile& file, std::string_view label, int32_t at, const uint8_t* before, const uint8_t* after,
                int32_t length) {
  if (plannedCount < kMaxPlanned && length <= kMaxValueBytes) {
    PlannedValue& value = planned[plannedCount++];
    value.label = label;
    value.at = at;
    value.length = length;
    std::memcpy(value.before, before, static_cast<size_t>(length));
    std::memcpy(value.after, after, static_cast<size_t>(length));
  }
  SeekFile(file, at);
  for (int32_t k = 0; k < length; ++k) WriteByte(file, after[k]);
}

bool PlanChangesBytes() {
  for (int i = 0; i < plannedCount; ++i)
    if (std::memcmp(planned[i].before, planned[i].after, static_cast<size_t>(planned[i].length)) != 0) return true;
  return false;
}

void CommitTargetWrite(DosFile& file) {
  CloseFile(file);
  if (PlanChangesBytes()) TargetWritten = true;
  plannedCount = 0;
  // Another user's file was known not to take it; this one was expected to.
  if (StampRefused(file) && StampLost == StampLoss::None) {
    StampLost = StampLoss::NotSetBack;
    if (TargetAccess.script) ReportProblem(TargetSubject(), "written, but its date and time could not be set back");
  }
}

void InstallTargetNotices() {
  plannedCount = 0;
  SetWaitNotice(NoteWait);
  SetWriteFailureNote(NoteFailedWrite);
}

}  // namespace vantor
