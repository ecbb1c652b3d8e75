// SPDX-License-Identifier: MIT
// The porting kit: all a platform <p> supplies, in the order a port fills
// it in. The shared code and tests call it and name no platform.
//
// platform/<p>/, what a build for it needs:
//   platform.cpp     the functions of platform/platform.h, with the one
//                    mapping of the system's failures onto the error
//                    numbers (platform/error_number.h)
//   syscalls.h       the seam: a table of every call the layer makes to the
//                    system, which the injector (4.) replaces
//   platform.cmake   TAVLEN_PLATFORM_SOURCES, what every file built for the
//                    system needs, and tavlen_platform_program(target)
//   packaging.cmake  the install rules and the packages
//
// tests/<p>/, what its tests need, one file per part below, each hook
// declared here once:
//   1. CMakeLists.txt  tavlen_port(...): how its tests are built and run
//                      (tests/CMakeLists.txt); add_subdirectory(packaging)
//   2. scratch.cpp     what the scratch folders need of the system, for a
//                      platform whose test programs run on it (DOS's run on
//                      the build machine and have none)
//   3. launcher.cpp    how an end-to-end test starts the program
//   4. injector.h, injector.cpp
//                      the fault injector on the platform's seam
//   5. oracle.cpp      what each failure must give, by hand
//   6. cases.cpp       the fault sweep's run (or, in-process, the keyboard
//                      handler's snapshot), and the fault cases only the
//                      platform has
//   7. program_test.cpp (if it has any) its own end-to-end cases
//   8. packaging/      its package tests (packaging/CMakeLists.txt)
// and in a shared file:
//   9. its column of the end-to-end case table (tests/program_test.cpp):
//      its name in kPlatformNames and Platform, and a cell in every row
//
// Beside the hooks, a port fills in what four shared headers give the shape
// of, each included or named here:
//   tests/launcher.h        Launch, which its launcher carries out whole
//                           (arguments, Ctrl-C ignored, where standard
//                           output goes, settings, while_running); Exit,
//                           what a run gives back; Running, which it
//                           implements for while_running
//   tests/fault/injector.h  Syscall, whose platform slots its injector.h
//                           names; Injector, whose Match, PlanWrite and
//                           Record its wrappers answer and record each
//                           call with; PlatformFileCall, for its own calls
//                           on a file
//   tests/fault/oracle.h    OracleRow, NamedCode, HandWorkedCase and
//                           CloseCase, the rows of its oracle.cpp's tables
//   tests/fault/run.h       RunResult, which its RunProgramUnder fills
//                           (status, fired, events, console, handlers) when
//                           its program runs outside the test process
//
// The build refuses to configure a platform that lacks one of the files
// above, or builds from or includes another platform's folders, naming the
// file (cmake/Port.cmake); a file that leaves a hook out fails to link, the
// linker naming the hook; a row of the case table without a cell for every
// platform fails to compile at the row.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "tests/fault/injector.h"
#include "tests/fault/oracle.h"
#include "tests/launcher.h"

namespace tavlen::tests {

// ---------------------------------------------------------------------------
// 2. Scratch folders (tests/<p>/scratch.cpp), on the system the tests run on.

// Removes from a scratch folder what the test system itself cannot see or
// remove, before the folder is removed as usual.
void RemoveWhatOnlyTheHostSees(const std::filesystem::path& folder);

// Makes link a symbolic link to target, which need not exist.
void MakeSymlink(const std::filesystem::path& target, const std::filesystem::path& link);

// Makes a FIFO.
void MakeFifo(const std::filesystem::path& name);

// Makes a socket bound to the name, which stays in the folder after the
// socket is closed; throws where the system has none.
void MakeSocket(const std::filesystem::path& name);

// ---------------------------------------------------------------------------
// 3. The launcher (tests/<p>/launcher.cpp), for the system the program is
// built for.

// What only this launcher can arrange for the process (a Launch's
// settings), filled by the requests below; the shared tests never look
// inside.
struct PlatformSettings;

// A limit on the size of the files the process writes, on the files it has
// open at once (standard input, output and error among them), and a current
// folder that is gone by the time it starts. A case that makes one has an
// outcome only on the platforms whose launcher can; any other launcher
// fails the test that asks.
void LimitFileSize(Launch& launch, std::uint64_t bytes);
void LimitOpenFiles(Launch& launch, std::uint64_t count);
void RemoveTheFolderFirst(Launch& launch);

// Runs the program in the current folder as the launch says.
Exit RunTavlen(const Launch& launch = {});

// Runs the program once in each folder, that folder its current folder, as
// the launch of the same place says, and gives back how each run ended, in
// that order. tests/run_in_each.cpp runs them one after another, with
// FileOfTheProgram below as the host names the file; a launcher for which a
// start costs far more than a run (a whole emulated machine) runs them in
// few starts.
std::vector<Exit> RunTavlenInEach(const std::vector<std::filesystem::path>& folders,
                                  const std::vector<Launch>& launches);

// The host's name of the file the program knows as `name` in `folder`.
std::filesystem::path FileOfTheProgram(const std::filesystem::path& folder, std::string_view name);

// "tavlen.in" as a FIFO in the current folder, fed by the test while the
// program runs.
class FifoInput {
 public:
  FifoInput();
  ~FifoInput();
  FifoInput(const FifoInput&) = delete;
  FifoInput& operator=(const FifoInput&) = delete;

  // Called while the program runs. Returns once the program is inside its
  // read of the FIFO, with the writing end open; false when that never
  // happened.
  bool WaitForTheReader();
  bool Write(std::string_view bytes);
  // Closes the writing end: the program then meets the end of the file.
  void Close();

 private:
  std::intptr_t writer_ = -1;
};

// What some end-to-end tests need of a launcher beyond starting the program
// and collecting what it gives.
enum class Need : std::uint8_t {
  kFailingReport,    // standard output to a broken pipe, a full disk or nowhere
  kInterrupt,        // Ctrl-C while it runs, or ignored from its start
  kFeedWhileRunning  // a FifoInput fed while it runs
};
// Why this launcher cannot meet the need, which the tests that have it give
// as their reason to skip; nullptr when it can.
const char* CannotMeet(Need need);

}  // namespace tavlen::tests

namespace tavlen::fault {

// ---------------------------------------------------------------------------
// 4. The injector (tests/<p>/injector.h, injector.cpp).
//
// tests/<p>/injector.h names the seam's own calls in the platform slots of
// Syscall (`inline constexpr Syscall kSigPipe = Syscall::kPlatform3;`), and
// defines what only its wrappers keep, where its own cases ask for it:

// What this platform's wrappers keep beyond the shared bookkeeping, which its
// own cases reach through Injector::platform(); an empty struct where there
// is nothing.
struct PlatformState;

// tests/<p>/injector.cpp defines `struct Wrappers`, the seam's table entries
// (a friend of Injector, so they can name, match and record each call), and:

// Puts the wrappers in the seam's table, with a fresh PlatformState; and
// the real calls back, letting go what a failed run left open.
void InstallWrappers(Injector& injector);
void RemoveWrappers(Injector& injector);

// The name of one of this platform's slots; nullptr for a slot it does not
// use.
const char* PlatformSyscallName(Syscall call);

// This platform's own calls on a file, with what each is for; none where it
// has none.
std::span<const PlatformFileCall> PlatformFileCalls();

// ---------------------------------------------------------------------------
// 5. The oracle (tests/<p>/oracle.cpp), written from the system's own
// documentation, never from the platform layer.

// Every code the platform's table names, and one it does not.
std::span<const OracleRow> OracleRows();

// The number the input's open gives for code once the current folder has
// been removed, where that differs from the row; error::kNone elsewhere.
ErrorNumber OpenNumberWithFolderGone(int code);

// A code a transfer gives when a signal cut it short, which the program
// tries again at once; code 0 where the platform has none.
NamedCode InterruptedCode();

// The calls that put the keyboard interrupt's handler in or take it out.
CallMask HandlerCalls();

// Every call of a clean run of the fixture, in order.
std::span<const Syscall> CleanRunCalls();

// Hand-worked numbers for single failures, which the run is held to
// directly: one place where a mistake in the sweep's own reckoning of a
// run's number and check from the rows above (Expect() in
// tests/fault/fault_test.cpp) shows.
std::span<const HandWorkedCase> HandWorkedCases();

// A write-out that fails and the close after it: the close has the last word.
std::span<const CloseCase> CloseAfterWriteCases();

// ---------------------------------------------------------------------------
// 6. The run (tests/<p>/cases.cpp, beside the cases only this platform has).

struct RunResult;

// The fault sweep's run of the program, once, in the current folder as it
// is, under the injector's rules: the status, whether a rule answered a
// call, the calls, the console and the handlers (tests/fault/run.h); and
// every check a run on the platform must pass whatever it met, the handler
// put back among them. The tests of a build's own platform run the program
// in this process, and tests/fault/in_process.cpp gives the run, from the
// snapshot below; a platform whose program runs on a machine of the tests'
// own gives the run itself (DOS: tavlen.com on an emulated PC).
RunResult RunProgramUnder(std::vector<Rule> rules);

// The keyboard interrupt's handler as a run found it and left it, the
// platform's own way (a signal disposition, a registered handler, an
// interrupt vector).
struct HandlerSnapshot;

// For a run in this process (tests/fault/in_process.cpp): taken with the
// injector in place, before the program runs.
std::shared_ptr<HandlerSnapshot> SnapshotHandlers(Injector& injector);

// For a run in this process: after the run, with the injector still in
// place, fails the test when the run did not leave the handler as it found
// it, and puts it right, so a handler left behind cannot pass for the one
// the next run finds.
void CheckHandlersPutBack(HandlerSnapshot& snapshot, Injector& injector);

}  // namespace tavlen::fault
