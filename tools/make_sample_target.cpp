// vantor-sample-target PATH: writes a sample target program file to PATH, to
// try VANTOR on (as ZUMO.EXE in the directory VANTOR is started from).
#include <cstdio>
#include <string>

#include "sample_target.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vantor-sample-target PATH\n");
    return 1;
  }
  std::string error;
  if (!vantor::sample::WriteSampleTarget(argv[1], &error)) {
    std::fprintf(stderr, "vantor-sample-target: cannot write %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  return 0;
}
