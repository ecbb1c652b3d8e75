// SPDX-License-Identifier: MIT
// A console program with no control handler of its own, which sends its
// console a Ctrl-C: how the system ends any console program on Ctrl-C, the
// handling tavlen.exe starts with. It ends with 7 only when it outlives it.
#include "tests/win32/ctrl_c.h"

int main() {
  return tavlen::tests::CtrlCOutlived() ? 7 : 6;
}
