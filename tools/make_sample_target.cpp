// vantor-sample-target PATH: writes a sample target program file to PATH, to
// try VANTOR on (as ZUMO.EXE in the directory VANTOR is started from).
#include <cstdio>
#include <cstring>
#include <string>

#include "sample_target.h"

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf("usage: vantor-sample-target PATH\n"
                "Writes a sample Brisko 3.1H program file to PATH, to try vantor on.\n");
    return 0;
  }
  if (argc != 2 || argv[1][0] == '-') {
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
