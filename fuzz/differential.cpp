// SPDX-License-Identifier: MIT
#include "fuzz/differential.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>

#include "fuzz/differential_seam.h"
#include "fuzz/number_model.h"
#include "textio/textio.h"

namespace tavlen::differential {
namespace {

// The text the seam serves, and how much of it has gone out.
struct Memory {
  std::string_view text;
  std::size_t offset = 0;
  std::size_t chunk = 0;
  std::size_t delivered = 0;
} memory;

// The bytes read so far less those still waiting in the buffer.
std::size_t Used(const textio::TextFile& file) {
  return memory.delivered - (file.end - file.position);
}

std::string Show(const std::vector<Step>& steps) {
  std::ostringstream out;
  for (const Step& s : steps)
    out << " (" << s.value << ", " << s.error << ", @" << s.position << ")";
  return out.str();
}

}  // namespace

std::size_t Deliver(void* buffer, std::size_t count) {
  const std::size_t n = std::min({count, memory.chunk, memory.text.size() - memory.offset});
  std::memcpy(buffer, memory.text.data() + memory.offset, n);
  memory.offset += n;
  memory.delivered += n;
  return n;
}

void Rewind() {
  memory.offset = 0;
  memory.delivered = 0;
}

std::size_t TextSize() {
  return memory.text.size();
}

std::vector<Step> RunReader(std::string_view text, std::size_t chunk) {
  ServeFromMemory();
  memory.text = text;
  memory.chunk = chunk;

  std::vector<Step> steps;
  textio::PendingIoError = 0;
  textio::TextFile file;
  textio::BindName(file, "tavlen.in");
  textio::OpenForReading(file);
  if (textio::PendingIoError == 0) {
    for (int round = 0; round < kRounds; ++round) {
      const std::int32_t value = textio::ReadInteger(file);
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
  ServeFromTheSystem();
  if (leftover != 0) steps.push_back({0, leftover, 0});
  return steps;
}

std::vector<Step> RunModel(std::string_view text) {
  std::vector<Step> steps;
  model::TextModel model(text);
  for (int round = 0; round < kRounds; ++round) {
    const std::int32_t value = model.ReadInteger();
    steps.push_back({value, model.error(), model.position()});
    model.SkipLine();
    steps.push_back({0, model.error(), model.position()});
  }
  return steps;
}

std::string Compare(std::string_view text) {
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
