#include "script/show.h"

#include <string_view>

#include "platform/stdio/text_output.h"
#include "script/escapes.h"
#include "script/text_forms.h"
#include "state/target_access.h"

namespace vantor {

namespace {

void Put(std::string_view text) { WriteTextTo(TextStream::Output, text); }

// A text form, in JSON a string's content: its quotes and backslashes escaped.
void PutForm(std::string_view form, bool json) {
  if (!json) return Put(form);
  size_t start = 0;
  for (size_t i = 0; i < form.size(); ++i) {
    if (form[i] != '"' && form[i] != '\\') continue;
    Put(form.substr(start, i - start));
    Put("\\");
    start = i;
  }
  Put(form.substr(start));
}

// One entry after the first (the file's); a null value (a setting the
// target does not hold) only in JSON.
void PutEntry(std::string_view name, const std::string_view* form, bool json) {
  if (!json) {
    Put(name);
    Put("=");
    PutForm(*form, false);
    Put("\n");
    return;
  }
  Put(",\n  \"");
  Put(name);
  Put("\": ");
  if (form == nullptr) return Put("null");
  Put("\"");
  PutForm(*form, true);
  Put("\"");
}

// The first entry, the Linux path in its text form, a byte at a time.
void PutPathEntry(bool json) {
  Put(json ? "{\n  \"file\": \"" : "file=");
  for (char byte : TargetHostPath.View()) {
    char form[4];
    PutForm(std::string_view(form, static_cast<size_t>(EscapeByte(static_cast<uint8_t>(byte), form))), json);
  }
  Put(json ? "\"" : "\n");
}

}  // namespace

void PrintSettings(const FlagReadings& flags, bool json, ColourForm colours) {
  PutPathEntry(json);
  for (const Setting& setting : kSettings) {
    if (!TargetHolds(setting, flags)) {
      if (json) PutEntry(setting.name, nullptr, true);
      continue;
    }
    const ShortString<80> text = SettingText(setting, flags, colours);
    const std::string_view form = text.View();
    PutEntry(setting.name, &form, json);
  }
  if (json) Put("\n}\n");
}

}  // namespace vantor
