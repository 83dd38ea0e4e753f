#!/usr/bin/env bash
# Checks for the Debian packages that one make command needs:
#
#   build, install  the program: CMake, Ninja, a C++20 compiler, ncurses'
#                   terminfo headers. Only names what is missing and stops:
#                   building or installing the program installs no packages.
#   demo            the same, and installs what is missing (as root).
#   bench           the program and Google Benchmark; installs.
#   fuzz            the program, GoogleTest, clang and libFuzzer; installs.
#   test            everything `make test` runs: the above, tmux, python3,
#                   git, mandoc, zsh and fish; installs.
#
# Does nothing when everything is there. Without root (or apt-get) it names
# the packages and stops.
set -euo pipefail

purpose=${1:-}
case "$purpose" in
  build | install | demo | bench | fuzz | test) ;;
  *)
    echo "usage: $0 build|install|demo|bench|fuzz|test" >&2
    exit 2
    ;;
esac

need=()
have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_file() { [ -e "$1" ]; }
wants() {  # wants PURPOSE...: true when this run's purpose is one of them
  local p
  for p in "$@"; do [ "$p" = "$purpose" ] && return 0; done
  return 1
}

have_cmd cmake || need+=(cmake)
have_cmd ninja || need+=(ninja-build)
have_cmd "${CXX:-c++}" || need+=(g++)
# term.h for the terminfo library; for the benchmark's comparison with
# ncurses (make bench, and its smoke run in make test) ncursesw itself.
if ! have_file /usr/include/term.h; then
  need+=(libncurses-dev)
elif wants bench test && { ! have_file /usr/include/ncursesw/curses.h ||
                           ! ls /usr/lib/*/libncursesw.so >/dev/null 2>&1; }; then
  need+=(libncurses-dev)
fi
if wants fuzz test; then
  have_file /usr/include/gtest/gtest.h || need+=(libgtest-dev)
  have_cmd clang++ || need+=(clang)
  # libFuzzer's runtime comes with clang's runtime libraries.
  if have_cmd clang++; then
    resource=$(clang++ -print-resource-dir 2>/dev/null || true)
    ls "$resource"/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || need+=(libclang-rt-dev)
  fi
fi
if wants bench test; then
  have_file /usr/include/benchmark/benchmark.h || need+=(libbenchmark-dev)
fi
if wants test; then
  have_cmd tmux || need+=(tmux)
  have_cmd python3 || need+=(python3)
  have_cmd git || need+=(git)
  have_cmd mandoc || need+=(mandoc)
  # The completions are loaded in each shell they are for.
  have_cmd zsh || need+=(zsh)
  have_cmd fish || need+=(fish)
fi

[ ${#need[@]} -eq 0 ] && exit 0
echo "make $purpose needs these missing Debian packages: ${need[*]}" >&2
if ! wants build install && [ "$(id -u)" -eq 0 ] && have_cmd apt-get; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${need[@]}"
else
  echo "install them with: sudo apt-get install ${need[*]}" >&2
  exit 1
fi
