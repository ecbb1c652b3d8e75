// SPDX-License-Identifier: MIT
#include "tests/dos/dosbox.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace tavlen::dos_test {
namespace {

namespace fs = std::filesystem;

// DOS text: CR LF line ends.
void WriteDosText(const fs::path& file, const std::vector<std::string>& lines) {
  // Binary mode keeps each CR LF as written; a text stream on a host that translates line ends
  // would add a second CR.
  std::ofstream out(file, std::ios::binary);
  for (const std::string& line : lines) out << line << "\r\n";
}

// A file that is empty and one that cannot be opened both give an empty string, with no error
// raised.
std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The index counts over the whole batch, not within a session, so 7 gives C007 whichever session
// runs it. The name serves as folder, .ST and .OUT alike, and fits DOS's eight characters up to
// seven digits.
std::string CaseName(std::size_t index) {
  char name[16];
  (void)std::snprintf(name, sizeof name, "C%03zu", index);
  return name;
}

// STATUS.BAT, called with the file to note the status in: the first
// "IF ERRORLEVEL n" from 255 down that holds names the status. Nothing on
// an IF line is redirected: DOS opens a redirection before it looks at the
// condition, so every such line would make the file.
std::vector<std::string> StatusBatch() {
  std::vector<std::string> lines = {"@echo off"};
  // The order must be downward: for status 5 the tests from 255 to 6 fail and "if errorlevel 5"
  // jumps to s5. Counting up, "if errorlevel 1" would catch every status but 0.
  for (int n = 255; n >= 1; --n)
    lines.push_back("if errorlevel " + std::to_string(n) + " goto s" + std::to_string(n));
  // Reached only when no IF held, which leaves status 0.
  lines.emplace_back("echo 0 >%1");
  lines.emplace_back("goto end");
  for (int n = 255; n >= 1; --n) {
    lines.push_back(":s" + std::to_string(n));
    lines.push_back("echo " + std::to_string(n) + " >%1");
    lines.emplace_back("goto end");
  }
  lines.emplace_back(":end");
  return lines;
}

const char kConfiguration[] =
    "[sdl]\nfullscreen=false\noutput=surface\n"
    "[dosbox]\nmemsize=16\n"
    "[cpu]\ncore=normal\ncycles=max\n"
    "[mixer]\nnosound=true\n"
    "[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n"
    "[dos]\nxms=true\nems=false\numb=false\n"
    "[autoexec]\n";

// What is not found keeps its default, so a missing .OUT file looks the same as a program that
// printed nothing; only the status of -1 tells them apart.
DosRun Collect(const fs::path& root, const std::string& name) {
  DosRun run;
  const fs::path status = FindAnyCase(root / "R", name + ".ST");
  if (!status.empty()) {
    // The digit test keeps std::stoi from throwing on text with no number; the conversion then
    // stops at the space or line end after the digits.
    const std::string text = Slurp(status);
    if (!text.empty() && std::isdigit(static_cast<unsigned char>(text[0])) != 0)
      run.status = std::stoi(text);
  }
  const fs::path output = FindAnyCase(root / "R", name + ".OUT");
  if (!output.empty()) run.output = Slurp(output);
  return run;
}

}  // namespace

fs::path FindAnyCase(const fs::path& folder, std::string_view name) {
  const auto lower = [](std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
  };
  const std::string wanted = lower(std::string(name));
  std::error_code error;
  // With the error code given, a folder that cannot be opened makes an empty range and so an empty
  // path, not an exception.
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (lower(entry.path().filename().string()) == wanted) return entry.path();
  return {};
}

DosBoxResults RunUnderDosBox(const DosBox& box, const fs::path& work,
                             const std::vector<DosCase>& cases) {
  DosBoxResults results;
  // 90 cases at 40 a session make S0 with cases 0 to 39, S1 with 40 to 79 and S2 with 80 to 89.
  // The session size must not be 0, as it is the step and the divisor.
  for (std::size_t first = 0; first < cases.size(); first += box.cases_per_session) {
    const std::size_t last = std::min(cases.size(), first + box.cases_per_session);
    const fs::path root = work / ("S" + std::to_string(first / box.cases_per_session));
    fs::create_directories(root / "R");
    fs::create_directories(root / "HOME");
    // Throws if the target exists, so a work folder cannot be used twice.
    fs::copy_file(box.program, root / "TAVLEN.COM");
    WriteDosText(root / "STATUS.BAT", StatusBatch());

    std::vector<std::string> batch = {"@echo off"};
    for (std::size_t i = first; i < last; ++i) {
      const std::string name = CaseName(i);
      // DOSBox follows a link to a folder as the host does.
      fs::create_directory_symlink(fs::absolute(cases[i].folder), root / name);
      std::string command = "C:\\TAVLEN.COM";
      for (const std::string& argument : cases[i].arguments) command.append(" ").append(argument);
      command.append(" >C:\\R\\").append(name).append(".OUT");
      batch.push_back("cd \\" + name);
      batch.push_back(command);
      // Without "call", DOS would not come back to RUN.BAT and the later cases would not run. It
      // must directly follow the program, before another command can change the error level.
      batch.push_back("call C:\\STATUS.BAT C:\\R\\" + name + ".ST");
    }
    batch.emplace_back("exit");
    WriteDosText(root / "RUN.BAT", batch);
    { std::ofstream(root / "dosbox.conf", std::ios::binary) << kConfiguration; }

    // DOSBox writes its own settings under HOME; the session's folder
    // takes them.
    const std::string command =
        "cd '" + root.string() + "' && HOME='" + (root / "HOME").string() +
        "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout " +
        std::to_string(box.session_limit.count()) + " '" + box.dosbox.string() +
        "' -conf dosbox.conf -c 'mount c .' -c 'c:' -c 'RUN.BAT' >dosbox.log 2>&1";
    const auto start = std::chrono::steady_clock::now();
    // On POSIX this is a wait status, with the exit code in the high byte: 124, which timeout
    // gives when time runs out, shows as 31744.
    const int status = std::system(command.c_str());
    results.sessions.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start));
    if (status != 0 && results.failure.empty())
      results.failure = "DOSBox session " + root.string() + " ended with " +
                        std::to_string(status) + "; see dosbox.log there";
    // Collected even after a failed session, so that runs[i] still belongs to cases[i]; only the
    // first failure's text is kept.
    for (std::size_t i = first; i < last; ++i) results.runs.push_back(Collect(root, CaseName(i)));
  }
  return results;
}

}  // namespace tavlen::dos_test
