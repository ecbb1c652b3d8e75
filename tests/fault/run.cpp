// SPDX-License-Identifier: MIT
// The run helpers every platform's fault cases share.
#include "tests/fault/run.h"
#include "tests/kit.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <system_error>

#include <gtest/gtest.h>

#include "tests/expected.h"
#include "tests/fault/oracle.h"
#include "tests/scratch.h"

namespace tavlen::fault {

using tests::ReadFile;
using tests::WriteFile;

std::string InputText() {
  std::string text;
  while (text.size() < 100) text += " \t\n\r";
  text.resize(100);
  text += "+" + std::string(40, '0') + std::to_string(kN);
  text += " and the rest of the line";
  text.resize(300, 'x');
  return text;
}

// Worked out once with the pass-by-pass walk of solver/count_reference.h.
std::string TallyLine() {
  return "2719\r\n";
}

namespace {

// An mtime long past, so that any write would move it.
void Backdate(const char* path) {
  std::filesystem::last_write_time(
      path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 20));
}

// The oracle's name for a fault's code, or the code itself.
std::string CodeName(const Fault& fault) {
  const NamedCode interrupted = InterruptedCode();
  if (!fault.device && interrupted.code != 0 && fault.error == interrupted.code)
    return interrupted.name;
  const OracleRow* row = RowFor(fault);
  return row != nullptr ? row->name : std::to_string(fault.error);
}

}  // namespace

const OracleRow* RowFor(const Fault& fault) {
  for (const OracleRow& row : OracleRows())
    if (row.code == fault.error && row.device == fault.device) return &row;
  return nullptr;
}

Stamp StampOf(const char* path) {
  Stamp s;
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return s;
  s.exists = true;
  s.content = ReadFile(path);
  s.mtime = std::filesystem::last_write_time(path);
  return s;
}

int RunResult::CountOf(Syscall call) const {
  int n = 0;
  for (const Event& e : events) n += e.call == call ? 1 : 0;
  return n;
}

int RunResult::InputsOpened() const {
  int n = 0;
  for (const Event& e : events) n += e.call == Syscall::kOpenInput && e.fd >= 0 ? 1 : 0;
  return n;
}

RunResult RunWith(std::vector<Rule> rules) {
  const Stamp input_before = StampOf(kInputFile);
  const Stamp output_before = StampOf(kOutputFile);
  RunResult run = RunProgramUnder(std::move(rules));
  run.input_before = input_before;
  run.output_before = output_before;
  run.input_after = StampOf(kInputFile);
  run.output_after = StampOf(kOutputFile);
  return run;
}

RunResult RunOnFixture(std::vector<Rule> rules) {
  WriteFile(kInputFile, InputText());
  Backdate(kInputFile);
  WriteFile(kOutputFile, kSentinel);
  Backdate(kOutputFile);
  return RunWith(std::move(rules));
}

void ExpectClean(const RunResult& run) {
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.console, "");
  EXPECT_EQ(run.output_after.content, TallyLine()) << Describe(run.events);
}

std::vector<Syscall> CallsOf(const std::vector<Event>& events) {
  std::vector<Syscall> calls;
  calls.reserve(events.size());
  for (const Event& e : events) calls.push_back(e.call);
  return calls;
}

std::string Describe(const std::vector<Event>& events) {
  std::ostringstream out;
  for (const Event& e : events) {
    out << "  " << SyscallName(e.call) << " fd " << e.fd;
    if (e.asked != 0) out << " asks " << e.asked;
    if (e.injected.short_write) out << " SHORT";
    if (e.injected.device)
      out << " DEVICE FAULT " << CodeName(e.injected);
    else if (e.injected.error != 0)
      out << " FAILED " << CodeName(e.injected);
    out << "\n";
  }
  return out.str();
}

int NumberIn(std::string_view report) {
  constexpr std::string_view kLead = "Runtime error ";
  if (!report.starts_with(kLead)) return -1;
  report.remove_prefix(kLead.size());
  int number = -1;
  const auto [end, error] = std::from_chars(report.data(), report.data() + report.size(), number);
  return error == std::errc{} && end != report.data() ? number : -1;
}

}  // namespace tavlen::fault
