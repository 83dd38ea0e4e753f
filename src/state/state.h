// The run's shared state: single, statically allocated variables that live
// for the whole run, declared by concern so that a source includes only
// the ones it uses (a change to one rebuilds only its users):
//   state/layout.h           the defaults block's shape
//   state/defaults_record.h  the working copy of the defaults
//   state/colours.h          the installer's own colours
//   state/target_access.h    the target, how it is reached, what was read
//   state/run_flags.h        the run's flags and the menus' bars
#pragma once

namespace vantor {

// Puts every shared variable into its load-time state (the start of a run).
// The console keeps its own screen save stack; the driver resets both.
void InitialiseState();

}  // namespace vantor
