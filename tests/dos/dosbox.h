// SPDX-License-Identifier: MIT
// Runs tavlen.com under DOSBox for a batch of cases, each in a folder of its
// own, in few DOSBox sessions: starting one costs far more than a run. For
// each case it gives the exit status, what the program wrote to standard
// output and the folder's files afterwards.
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
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tavlen::dos_test {

struct DosCase {
  std::string what;
  // Runs with the case's folder, empty, as the current folder.
  std::function<void()> arrange;
  // Given to the program on its command line, each after a space.
  std::vector<std::string> arguments;
  // A folder already arranged, to run the case in instead of a fresh one:
  // the session links to it, and the program reads and writes it there;
  // its files stay the caller's to read (DosRun::files is left empty).
  std::filesystem::path folder;
};

struct DosRun {
  int status = -1;     // -1 when the session never got to note one
  std::string output;  // standard output
  // The folder afterwards, names in lower case (DOSBox writes a name it
  // creates in upper case): every file with its bytes, every folder.
  std::map<std::string, std::string> files;
  std::set<std::string> folders;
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

// Builds the sessions under `work`, which must exist and be empty.
DosBoxResults RunUnderDosBox(const DosBox& box, const std::filesystem::path& work,
                             const std::vector<DosCase>& cases);

}  // namespace tavlen::dos_test
