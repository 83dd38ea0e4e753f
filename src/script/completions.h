// Completions for bash, zsh and fish: the long options, the switches, the
// setting names of --set and the words of their values, from the tables
// --show and --set use.
#pragma once

#include <string_view>

namespace vantor {

// The shells there is a script for.
inline constexpr std::string_view kCompletionShells[] = {"bash", "zsh", "fish"};

// Puts the completion script for `shell` on standard output (kept until it
// is flushed); false for a shell there is none for.
bool PrintCompletions(std::string_view shell);

}  // namespace vantor
