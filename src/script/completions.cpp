/*
 * Writes a completion script for one of three shells to standard output, putting fixed shell code
 * around words taken from the option and setting tables. PrintCompletions picks the shell's
 * printer, which calls shared helpers for the option list, the setting names and the value cases.
 * Each script follows the same plan: it scans the words before the cursor to learn whether a --set
 * is open, then offers NAME= pairs, the values of a name already typed, or the options and
 * switches. The pieces go out in order as they are made, so the order of the calls is the order of
 * the script.
 */
#include "script/completions.h"

#include "platform/stdio/text_output.h"
#include "script/long_options.h"
#include "script/settings.h"
#include "script/text_forms.h"

namespace vantor {

namespace {

// The DOS-style switches, as --help names them.
constexpr std::string_view kSwitches[] = {"/M", "/NOVICE", "/EGA", "/VGA", "/CGA", "/I", "/MOUSE"};

void Put(std::string_view text) { WriteTextTo(TextStream::Output, text); }

// A word in single quotes, for any of the three shells (none of the words
// holds a quote).
void PutQuoted(std::string_view word) {
  Put("'");
  Put(word);
  Put("'");
}

void PutList(const std::string_view* words, int count) {
  for (int i = 0; i < count; ++i) {
    Put(i == 0 ? "" : " ");
    Put(words[i]);
  }
}

void PutOptionsAndSwitches() {
  // Each option brings its own trailing space, so the switches can follow directly.
  for (const LongOption& option : kLongOptions) {
    Put(option.name);
    Put(" ");
  }
  PutList(kSwitches, static_cast<int>(std::size(kSwitches)));
}

// The names a pair of --set may have: the target's file, then the settings.
void PutSettingNames() {
  // Written by hand because it does not come from kSettings. The names end in "=" so that a value
  // can be typed straight after.
  Put("file=");
  for (const Setting& setting : kSettings) {
    Put(" ");
    Put(setting.name);
    Put("=");
  }
}

// For each setting with named values: the lines a shell's case statement
// takes, `before` NAME `middle` the quoted words `after`.
void PutValueCases(std::string_view before, std::string_view middle, std::string_view after) {
  for (const Setting& setting : kSettings) {
    std::string_view words[kMaxValueWords];
    const int count = ValueWords(setting, words);
    // A setting without named values gets no case, so the script offers nothing for it.
    if (count == 0) continue;
    Put(before);
    Put(setting.name);
    Put(middle);
    for (int i = 0; i < count; ++i) {
      Put(i == 0 ? "" : " ");
      PutQuoted(words[i]);
    }
    Put(after);
  }
}

void PrintBash() {
  Put("# bash completion for vantor, made by vantor --completions bash from the\n"
      "# tables of its options and settings.\n"
      "_vantor_values() {\n"
      "  case $1 in\n");
  // Gives lines of the form NAME) printf '%s\n' 'one' 'two' ;; with each value printed on its own
  // line, so that values holding spaces survive the split at newlines below.
  PutValueCases("    ", ") printf '%s\\n' ", " ;;\n");
  // in_set is on after --set and off again after another long option or "--". As bash splits
  // name=val into three words, the name is the previous word when the cursor is on "=", and two
  // words back when it is on val. Values are compared in lower case and escaped by printf %q.
  // nospace keeps the cursor right after "name=".
  Put("  esac\n"
      "}\n"
      "_vantor() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} name= in_set= i\n"
      "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
      "    case ${COMP_WORDS[i]} in\n"
      "      --) in_set=; break ;;\n"
      "      --set) in_set=1 ;;\n"
      "      --*) in_set= ;;\n"
      "    esac\n"
      "  done\n"
      "  case $prev in\n"
      "    --file) COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n"
      "    --completions) COMPREPLY=($(compgen -W 'bash zsh fish' -- \"$cur\")); return ;;\n"
      "  esac\n"
      "  if [[ -n $in_set && $cur != -* ]]; then\n"
      "    # bash splits name=value at the \"=\".\n"
      "    if [[ $cur == = ]]; then name=$prev cur=; elif [[ $prev == = ]]; then name=${COMP_WORDS[COMP_CWORD-2]}; fi\n"
      "    if [[ -n $name ]]; then\n"
      "      local IFS=$'\\n' value typed=${cur//\\\\ / }\n"
      "      COMPREPLY=()\n"
      "      for value in $(_vantor_values \"$name\"); do\n"
      "        [[ ${value,,} == \"${typed,,}\"* ]] && COMPREPLY+=(\"$(printf '%q' \"$value\")\")\n"
      "      done\n"
      "      return\n"
      "    fi\n"
      "    compopt -o nospace\n"
      "    COMPREPLY=($(compgen -W '");
  PutSettingNames();
  Put("' -- \"$cur\"))\n"
      "    return\n"
      "  fi\n"
      "  COMPREPLY=($(compgen -W '");
  PutOptionsAndSwitches();
  Put("' -- \"$cur\"))\n"
      "}\n"
      "complete -F _vantor vantor\n");
}

void PrintZsh() {
  Put("#compdef vantor\n"
      "# zsh completion for vantor, made by vantor --completions zsh from the\n"
      "# tables of its options and settings.\n"
      "_vantor() {\n"
      "  local -a options names values\n"
      "  options=(");
  PutOptionsAndSwitches();
  Put(")\n"
      "  names=(");
  PutSettingNames();
  // The loop starts at 2 because zsh counts words from 1 and the first is the command. Unlike
  // bash, zsh leaves name=value whole in PREFIX, so the name is cut out with %%=* to choose the
  // case.
  Put(")\n"
      "  local i in_set=0\n"
      "  for (( i = 2; i < CURRENT; i++ )); do\n"
      "    case $words[i] in\n"
      "      (--) in_set=0; break ;;\n"
      "      (--set) in_set=1 ;;\n"
      "      (--*) in_set=0 ;;\n"
      "    esac\n"
      "  done\n"
      "  case $words[CURRENT-1] in\n"
      "    (--file) _files; return ;;\n"
      "    (--completions) compadd bash zsh fish; return ;;\n"
      "  esac\n"
      "  if (( in_set )) && [[ $PREFIX != -* ]]; then\n"
      "    if [[ $PREFIX == *=* ]]; then\n"
      "      case ${PREFIX%%=*} in\n");
  PutValueCases("        (", ") values=(", ") ;;\n");
  // compset takes "name=" off the part to be matched, so the bare values can be offered, in either
  // case of letters. The empty -S suffix stops a space after a name.
  Put("      esac\n"
      "      compset -P '*='\n"
      "      compadd -M 'm:{a-zA-Z}={A-Za-z}' -a values\n"
      "    else\n"
      "      compadd -S '' -a names\n"
      "    fi\n"
      "    return\n"
      "  fi\n"
      "  compadd -a options\n"
      "}\n"
      "_vantor \"$@\"\n");
}

void PrintFish() {
  Put("# fish completion for vantor, made by vantor --completions fish from the\n"
      "# tables of its options and settings.\n"
      "function __vantor_in_set\n"
      "    set -l in_set 0\n"
      "    for word in (commandline -opc)[2..-1]\n"
      "        switch $word\n"
      "            case --\n"
      "                return 1\n"
      "            case --set\n"
      "                set in_set 1\n"
      "            case '--*'\n"
      "                set in_set 0\n"
      "        end\n"
      "    end\n"
      "    test $in_set = 1\n"
      "end\n"
      "function __vantor_pairs\n"
      "    set -l token (commandline -ct)\n"
      "    if not string match -q -- '*=*' $token\n"
      "        printf '%s\\n' ");
  PutSettingNames();
  Put("\n"
      "        return\n"
      "    end\n"
      "    switch (string split -m 1 = -- $token)[1]\n");
  PutValueCases("        case ", "\n            printf '%s\\n' ", "\n");
  // Fish replaces the whole token, so each value gets "name=" put back in front. The -f turns file
  // names off for the command; --file turns them on again below with -F.
  Put("    end | string replace -r '^' (string split -m 1 = -- $token)[1]=\n"
      "end\n"
      "complete -c vantor -f\n"
      "complete -c vantor -n __vantor_in_set -a '(__vantor_pairs)'\n");
  for (const LongOption& option : kLongOptions) {
    // The bare "--" would leave an empty name once its two dashes are cut off.
    if (option.name == std::string_view("--")) continue;
    Put("complete -c vantor -l ");
    // Fish takes a long option's name without dashes: "--set" becomes "set".
    Put(option.name.substr(2));
    if (option.takesWord) Put(" -r");
    if (option.name == std::string_view("--file")) Put(" -F");
    if (option.name == std::string_view("--completions")) Put(" -a 'bash zsh fish'");
    Put(" -d ");
    // The summary goes into single quotes unescaped, so it must not hold one itself.
    PutQuoted(option.summary);
    Put("\n");
  }
  Put("complete -c vantor -n 'not __vantor_in_set' -a '");
  PutList(kSwitches, static_cast<int>(std::size(kSwitches)));
  Put("'\n");
}

}  // namespace

// The name must match exactly, in lower case, and nothing is written for an unknown one. A shell
// added to kCompletionShells needs a branch here too.
bool PrintCompletions(std::string_view shell) {
  if (shell == "bash")
    PrintBash();
  else if (shell == "zsh")
    PrintZsh();
  else if (shell == "fish")
    PrintFish();
  else
    return false;
  return true;
}

}  // namespace vantor
