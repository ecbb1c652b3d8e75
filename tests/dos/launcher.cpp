// SPDX-License-Identifier: MIT
// The launcher for tavlen.com: its runs go to DOSBox (tests/dos/dosbox.h),
// a batch of them in few sessions, each run in its own folder, which the
// session links to. A DOS program gets its status to the test through
// "IF ERRORLEVEL" and its standard output through ">" to a file, so that is
// all a run gives back: no signal, no pipe, nothing done while it runs.
#include <cstdio>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "tests/dos/dosbox.h"
#include "tests/kit.h"
#include "tests/launcher.h"
#include "tests/scratch.h"

namespace tavlen::tests {

// DOS arranges nothing of its own for a process.
struct PlatformSettings {};

namespace {

namespace fs = std::filesystem;

// What DOSBox can carry out of a launch: the program and its arguments.
bool OnlyWhatDosBoxCanDo(const Launch& launch, const fs::path& program) {
  bool can = true;
  if (launch.settings) {
    ADD_FAILURE() << "the launch asks for what DOS cannot do";
    can = false;
  }
  if (launch.output != Launch::Output::kPipe) {
    ADD_FAILURE() << "under DOSBox standard output only goes to a file through '>'";
    can = false;
  }
  if (launch.ignore_interrupt || launch.while_running) {
    ADD_FAILURE() << "DOSBox runs the program to its end, with Ctrl-C as it comes";
    can = false;
  }
  if (launch.program != program) {
    ADD_FAILURE() << "one batch runs one program: " << launch.program << ", " << program;
    can = false;
  }
  return can;
}

}  // namespace

void LimitFileSize(Launch&, std::uint64_t) {
  ADD_FAILURE() << "DOS cannot limit the size of the files a process writes";
}

void LimitOpenFiles(Launch&, std::uint64_t) {
  ADD_FAILURE() << "DOSBox sets the files a process may open for the whole session";
}

void RemoveTheFolderFirst(Launch&) {
  ADD_FAILURE() << "DOSBox sees a host folder, which cannot be removed from under DOS";
}

Exit RunTavlen(const Launch& launch) {
  std::vector<Exit> exits = RunTavlenInEach({fs::current_path()}, {launch});
  return exits.empty() ? Exit{} : exits.front();
}

std::vector<Exit> RunTavlenInEach(const std::vector<fs::path>& folders,
                                  const std::vector<Launch>& launches) {
  EXPECT_EQ(folders.size(), launches.size());
  if (folders.empty() || folders.size() != launches.size()) return {};
  dos_test::DosBox box;
  box.program = launches.front().program;
  box.dosbox = TAVLEN_DOSBOX;
  std::vector<dos_test::DosCase> cases;
  for (std::size_t i = 0; i < folders.size(); ++i) {
    if (!OnlyWhatDosBoxCanDo(launches[i], box.program)) return {};
    cases.push_back({launches[i].arguments, folders[i]});
  }

  // The sessions' own folders go under a scratch folder of their own.
  const fs::path previous = fs::current_path();
  const dos_test::DosBoxResults results = [&] {
    const ScratchFolder sessions;
    return dos_test::RunUnderDosBox(box, sessions.path(), cases);
  }();
  fs::current_path(previous);
  EXPECT_EQ(results.failure, "");
  for (std::size_t i = 0; i < results.sessions.size(); ++i)
    std::printf("DOSBox session %zu: %lld ms\n", i,
                static_cast<long long>(results.sessions[i].count()));

  std::vector<Exit> exits;
  for (const dos_test::DosRun& run : results.runs) {
    Exit exit;
    exit.status = run.status;
    exit.output = run.output;
    exits.push_back(exit);
  }
  EXPECT_EQ(exits.size(), folders.size());
  return exits;
}

fs::path FileOfTheProgram(const fs::path& folder, std::string_view name) {
  fs::path found = dos_test::FindAnyCase(folder, name);
  return found.empty() ? folder / name : found;
}

// DOSBox reads host files through the C library, to their end or a byte
// count: a FIFO fed while the program runs never reaches it.
FifoInput::FifoInput() {
  ADD_FAILURE() << "no FIFO reaches a program under DOSBox";
}

FifoInput::~FifoInput() {
  Close();
}

bool FifoInput::WaitForTheReader() {
  return false;
}

bool FifoInput::Write(std::string_view) {
  return false;
}

void FifoInput::Close() {
  writer_ = -1;
}

// The emulated PC makes DOS's Ctrl-C (tests/dos/emulator_test.cpp); DOS's
// function 06h, which writes the report, tells of no failure.
const char* CannotMeet(Need need) {
  switch (need) {
    case Need::kFailingReport:
      return "no report fails under DOSBox: DOS has no pipes, DOSBox reports the whole count for "
             "a write to a full disk, and DOS's shell cannot start a program with its standard "
             "output closed";
    case Need::kInterrupt:
      return "DOSBox never calls int 23h for a program";
    case Need::kFeedWhileRunning:
      return "no FIFO that a test feeds while the program runs reaches a program under DOSBox";
  }
  return "an end-to-end need this launcher does not know";
}

}  // namespace tavlen::tests
