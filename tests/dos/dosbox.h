// SPDX-License-Identifier: MIT
// Runs tavlen.com under DOSBox for a batch of cases, each in a folder the
// caller has arranged, in few DOSBox sessions: starting one costs far more
// than a run. For each case it gives the exit status and what the program
// wrote to standard output; the files the program left stay in the case's
// folder for the caller to read.
//
// DOSBox runs headless (SDL's dummy video and audio drivers) with a
// configuration of its own whose [autoexec] is empty; the session's batch
// file runs every case and ends in "exit", without which DOSBox would wait
// for a user, and the whole session runs under a time limit. A case's
// status is read with a chain of "IF ERRORLEVEL n", which holds for every
// status of n or more, from 255 down; its standard output goes to a file of
// the session's through ">".
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavlen::dos_test {

struct DosCase {
  // Given to the program on its command line, each after a space.
  std::vector<std::string> arguments;
  // The folder to run the case in: the session links to it, and the
  // program reads and writes it there.
  std::filesystem::path folder;
};

struct DosRun {
  int status = -1;     // -1 when the session never got to note one
  std::string output;  // standard output
};

struct DosBox {
  std::filesystem::path program;  // tavlen.com
  std::filesystem::path dosbox = "dosbox";
  std::size_t cases_per_session = 40;
  std::chrono::seconds session_limit{120};
};

struct DosBoxResults {
  std::vector<DosRun> runs;                         // one per case, in the order given
  std::vector<std::chrono::milliseconds> sessions;  // how long each session took
  std::string failure;  // empty, or why a session did not run to its end
};

// The file of `folder` whose name is `name` whatever its case, as DOS names
// have none and DOSBox gives a file it creates an upper-case name; empty
// when there is none.
std::filesystem::path FindAnyCase(const std::filesystem::path& folder, std::string_view name);

// Builds the sessions under `work`, which must exist and be empty.
DosBoxResults RunUnderDosBox(const DosBox& box, const std::filesystem::path& work,
                             const std::vector<DosCase>& cases);

}  // namespace tavlen::dos_test
