#!/usr/bin/env bash
# Makes sure the build and test tools are there. Does nothing when they are;
# otherwise installs the missing Debian packages (as root) or says which ones
# to install.
set -euo pipefail

need=()
have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_file() { [ -e "$1" ]; }

have_cmd cmake || need+=(cmake)
have_cmd ninja || need+=(ninja-build)
have_cmd g++ || need+=(g++)
# term.h for the terminfo library; ncursesw itself for the benchmark's
# comparison with ncurses (make bench, and its smoke run in make test).
if ! have_file /usr/include/term.h || ! have_file /usr/include/ncursesw/curses.h ||
   ! ls /usr/lib/*/libncursesw.so >/dev/null 2>&1; then
  need+=(libncurses-dev)
fi
have_file /usr/include/gtest/gtest.h || need+=(libgtest-dev)
have_file /usr/include/benchmark/benchmark.h || need+=(libbenchmark-dev)
have_cmd tmux || need+=(tmux)
have_cmd python3 || need+=(python3)
have_cmd clang++ || need+=(clang)
# libFuzzer's runtime comes with clang's runtime libraries.
if have_cmd clang++; then
  resource=$(clang++ -print-resource-dir 2>/dev/null || true)
  ls "$resource"/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || need+=(libclang-rt-dev)
fi

[ ${#need[@]} -eq 0 ] && exit 0
echo "missing build or test tools; Debian packages: ${need[*]}" >&2
if [ "$(id -u)" -eq 0 ] && have_cmd apt-get; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${need[@]}"
else
  echo "install them with: sudo apt-get install ${need[*]}" >&2
  exit 1
fi
