// The summary of the new defaults and the write question.
#pragma once

namespace vantor {

void SummaryScreen();

}  // namespace vantor
