// SPDX-License-Identifier: MIT
// A PC with nothing on it but a .COM image: no DOS beyond function 4Ch, for
// a test image that only computes (tests/dos/divide_probe.S). The image is
// loaded at offset 100h of its segment with CS = DS = ES = SS, SP = FFFEh
// and the upper halves of every 32-bit register non-zero, as DOS may leave
// them; the test's input is put in the segment first, and the whole
// segment comes back once the image has ended.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavlen::dos_test {

struct BareRun {
  std::vector<std::uint8_t> segment;  // the 64 KB of the program's segment at the end
  std::uint64_t instructions = 0;
  std::string failure;  // empty when the image ended through function 4Ch
};

BareRun RunBare(const std::vector<std::uint8_t>& image, std::uint16_t input_at,
                const std::vector<std::uint8_t>& input);

}  // namespace tavlen::dos_test
