// SPDX-License-Identifier: MIT
#include "fuzz/differential.h"

#include <cstdint>
#include <sstream>

#include "fuzz/number_model.h"
#include "tests/memory_platform.h"
#include "textio/textio.h"

namespace tavlen::differential {
namespace {

// The bytes read so far less those still waiting in the buffer.
std::size_t Used(const textio::TextFile& file) {
  // With 128 bytes delivered, end at 128 and position at 3, this is 128 - 125 = 3, whatever the
  // chunk size.
  return memory::Delivered() - (file.end - file.position);
}

std::string Show(const std::vector<Step>& steps) {
  std::ostringstream out;
  for (const Step& s : steps)
    out << " (" << s.value << ", " << s.error << ", @" << s.position << ")";
  return out.str();
}

}  // namespace

std::vector<Step> RunReader(std::string_view text, std::size_t chunk) {
  memory::Serve(text, chunk);

  std::vector<Step> steps;
  // Shared between runs: an error left here would pass for a failed open below.
  textio::PendingIoError = 0;
  textio::TextFile file;
  textio::BindName(file, "tavlen.in");
  textio::OpenForReading(file);
  if (textio::PendingIoError == 0) {
    for (int round = 0; round < kRounds; ++round) {
      const std::int32_t value = textio::ReadInteger(file);
      // The error stays pending between rounds, so the trace also shows how later calls behave
      // under it.
      steps.push_back({value, textio::PendingIoError, Used(file)});
      textio::SkipLine(file);
      steps.push_back({0, textio::PendingIoError, Used(file)});
    }
    // The error is taken as seen, or closing would keep it pending.
    textio::PendingIoError = 0;
    textio::CloseFile(file);
  }
  const std::uint16_t leftover = textio::PendingIoError;
  textio::PendingIoError = 0;
  // A failed open leaves this as the only step, a failed close makes it the seventh; neither can
  // equal the model's six.
  if (leftover != 0) steps.push_back({0, leftover, 0});
  return steps;
}

std::vector<Step> RunModel(std::string_view text) {
  std::vector<Step> steps;
  model::TextModel model(text);
  for (int round = 0; round < kRounds; ++round) {
    const std::int32_t value = model.ReadInteger();
    // An error sticks in the model: "x 5" gives (0, 106, @1) here and in all five later steps.
    steps.push_back({value, model.error(), model.position()});
    model.SkipLine();
    steps.push_back({0, model.error(), model.position()});
  }
  return steps;
}

std::string Compare(std::string_view text) {
  // The model takes no chunk size, so one trace serves every comparison.
  const std::vector<Step> expected = RunModel(text);
  for (const std::size_t chunk : kChunks) {
    const std::vector<Step> got = RunReader(text, chunk);
    if (got != expected) {
      std::ostringstream out;
      out << "reads of " << chunk << " bytes: reader" << Show(got) << "\n  model "
          << Show(expected);
      return out.str();
    }
  }
  return {};
}

}  // namespace tavlen::differential
