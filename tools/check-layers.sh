#!/usr/bin/env bash
# Holds every #include "..." under src/ to the table of allowed edges in
# tools/layers.txt: each file belongs to the layer of its folder, and may
# include only headers of its own layer and of the layers its row names.
# The libraries of CMakeLists.txt are held to the same table: vantor_LAYER
# holds only sources of its layer's folder and links only the libraries of
# layers its row names. Prints one line for each break, and fails when there
# is one, or when a file lies outside every layer.
#
#   tools/check-layers.sh [SOURCE_ROOT]    the tree to check (default: the
#                                          one this script belongs to)
#   tools/check-layers.sh --self-test      plants lines that break the table
#                                          into a copy of the tree, one at a
#                                          time, and fails unless each is
#                                          caught (and an allowed one is not)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
table=$here/layers.txt

# The awk function both checks read the table with: folders[layer] its
# folder, allowed[layer, other] each edge (a layer's own included); the
# number of layers read.
read_table='
  function read_table(table,   line, n, f, i, layer, count) {
    while ((getline line < table) > 0) {
      sub(/#.*/, "", line)
      n = split(line, f, /[[:space:]]+/)
      if (n == 0 || f[1] == "") continue
      layer = f[1]; folders[layer] = f[2]; count++
      allowed[layer, layer] = 1
      for (i = 3; i <= n; i++) if (f[i] != "-") allowed[layer, f[i]] = 1
    }
    close(table)
    return count
  }'

check() {
  local root=$1
  [ -d "$root/src" ] || { echo "check-layers: no src/ under $root" >&2; return 2; }
  # Every quoted include, as "file:line:path", the path as written.
  (cd "$root" && grep -rnoE --include='*.h' --include='*.cpp' \
      '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' src) |
    awk -v table="$table" -v shown="tools/layers.txt" -v root="$root" "$read_table"'
      BEGIN {
        listing = "cd \"" root "\" && find src -type f"
        while ((listing | getline line) > 0) exists[line] = 1
        close(listing)
        if (read_table(table) == 0) { print "check-layers: no layers in " table > "/dev/stderr"; exit 2 }
      }
      # The layer whose folder holds the path (the longest folder that does).
      function layer_of(path,   best, length_best, l) {
        best = ""; length_best = 0
        for (l in folders)
          if (index(path, folders[l] "/") == 1 && length(folders[l]) > length_best) {
            best = l; length_best = length(folders[l])
          }
        return best
      }
      {
        split($0, part, ":")
        file = part[1]; at = part[2]
        included = $0; sub(/^[^"]*"/, "", included); sub(/"$/, "", included)
        # An include names a header from src/, or one beside the file.
        header = included ~ /\// ? "src/" included : file
        if (included !~ /\//) sub(/[^\/]*$/, included, header)
        from = layer_of(file); to = layer_of(header)
        if (from == "") { printf "%s: in no layer of %s\n", file, shown; bad++; next }
        if (!(header in exists)) { printf "%s:%s: includes \"%s\", which is not under src/\n", file, at, included; bad++; next }
        if (to == "") { printf "%s:%s: includes \"%s\", which is in no layer\n", file, at, included; bad++; next }
        if (!((from, to) in allowed)) {
          printf "%s:%s: %s includes %s (\"%s\"): not an edge of %s\n", file, at, from, to, included, shown
          bad++
        }
        checked++
      }
      END {
        if (bad) { printf "check-layers: %d include(s) break the layers\n", bad; exit 1 }
        printf "check-layers: %d includes under src/ follow the layers\n", checked
      }' || return 1
  check_libraries "$root"
}

# The libraries: the sources each lists and the vantor_ libraries it links,
# read from the add_library and target_link_libraries calls.
check_libraries() {
  local root=$1
  [ -f "$root/CMakeLists.txt" ] || return 0
  awk -v table="$table" -v shown="tools/layers.txt" "$read_table"'
    BEGIN { read_table(table) }
    {
      sub(/#.*/, "")
      gsub(/[()]/, " & ")
      for (i = 1; i <= NF; i++) {
        word = $i
        if (word == ")") { call = ""; continue }
        if (word == "add_library" || word == "target_link_libraries") { call = word; owner = ""; continue }
        if (call == "" || word == "(") continue
        if (owner == "") {
          owner = word; layer = owner; sub(/^vantor_/, "", layer)
          if (!(layer in folders)) call = ""  # not a layer library
          else if (!(owner in seen)) { seen[owner] = 1; libraries++ }
          continue
        }
        if (call == "add_library" && word ~ /\.cpp$/ && index(word, folders[layer] "/") != 1) {
          printf "CMakeLists.txt:%d: %s lists %s, which is not in %s/\n", NR, owner, word, folders[layer]
          bad++
        }
        if (call == "target_link_libraries" && word ~ /^vantor_/) {
          other = word; sub(/^vantor_/, "", other)
          if (!((layer, other) in allowed)) {
            printf "CMakeLists.txt:%d: %s links %s: not an edge of %s\n", NR, owner, word, shown
            bad++
          }
        }
      }
    }
    END {
      if (bad) { printf "check-layers: %d library line(s) break the layers\n", bad; exit 1 }
      printf "check-layers: the %d layer libraries of CMakeLists.txt follow the layers\n", libraries
    }' "$root/CMakeLists.txt"
}

# Each case plants one line into a copy of src/ and CMakeLists.txt: an
# include at the end of a file, or a line at the end of CMakeLists.txt; and
# says what the check makes of it: "yes" allowed, "no" refused as a break of
# the table, "absent" refused as an include of no header under src/. The
# reason is checked too, so that a case whose header has gone from the tree
# does not pass as an absent one while its edge goes untried.
self_test() {
  local cases=(
    "no src/platform/pc/console.cpp #include \"platform/dos/files.h\""
    "no src/platform/pc/console.cpp #include \"target/defaults.h\""
    "no src/platform/dos/files.cpp #include \"state/state.h\""
    "no src/platform/dos/files.cpp #include \"platform/stdio/text_output.h\""
    "no src/platform/stdio/batch_host.cpp #include \"platform/terminal/host.h\""
    "no src/state/state.cpp #include \"platform/terminal/host.h\""
    "no src/console/helpers.cpp #include \"target/defaults.h\""
    "no src/target/defaults.cpp #include \"editor/menu.h\""
    "no src/target/defaults.cpp #include \"platform/terminal/host.h\""
    "no src/editor/menu.cpp #include \"script/settings.h\""
    "no src/script/settings.cpp #include \"editor/menu.h\""
    "no src/script/settings.cpp #include \"driver/run.h\""
    "no src/editor/menu.cpp #include \"platform/terminal/host.h\""
    "absent src/editor/menu.cpp #include \"tools/sample_target.h\""
    "absent src/console/helpers.h #include \"nowhere.h\""
    "no CMakeLists.txt target_link_libraries(vantor_pc PUBLIC vantor_state)"
    "no CMakeLists.txt target_link_libraries(vantor_script PUBLIC vantor_editor)"
    "no CMakeLists.txt add_library(vantor_console STATIC src/target/defaults.cpp)"
    "yes src/driver/run.cpp #include \"platform/terminal/host.h\""
    "yes src/target/defaults.cpp #include \"platform/stdio/text_output.h\""
    "yes CMakeLists.txt target_link_libraries(vantor_driver PUBLIC vantor_pc)"
  )
  local failures=0 allowed file planted verdict expected reason output
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  check "$here/.." >/dev/null || { echo "self-test: the tree itself breaks the layers" >&2; return 1; }
  for c in "${cases[@]}"; do
    read -r allowed file planted <<<"$c"
    rm -rf "$scratch/src" && cp -r "$here/../src" "$here/../CMakeLists.txt" "$scratch/"
    printf '%s\n' "$planted" >> "$scratch/$file"
    if output=$(check "$scratch" 2>&1); then verdict=yes; else verdict=no; fi
    case $allowed in
      yes) expected=yes reason="" ;;
      no) expected=no reason="not an edge of|, which is not in " ;;
      *) expected=no reason="which is not under src/" ;;
    esac
    if [ "$verdict" != "$expected" ]; then
      echo "self-test: $planted in $file: allowed=$verdict, expected $expected" >&2
      echo "$output" >&2
      failures=$((failures + 1))
    elif [ -n "$reason" ] && ! grep -qE "^$file:.*($reason)" <<<"$output"; then
      echo "self-test: $planted in $file was not refused on its line as $allowed:" >&2
      echo "$output" >&2
      failures=$((failures + 1))
    fi
  done
  [ "$failures" -eq 0 ] || return 1
  echo "check-layers self-test: ${#cases[@]} planted lines judged as the table says"
}

if [ "${1:-}" = --self-test ]; then
  self_test
else
  check "${1:-$here/..}"
fi
