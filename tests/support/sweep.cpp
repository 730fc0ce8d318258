/*
 * Runs a scenario undisturbed, then again with one or two file operations made to fail, and judges
 * the outcome by screen, messages and files. The clean run comes first: it lists the operations
 * seen and supplies the .cnf that faulted runs are measured against. Both kinds of run reset the
 * directory and consume their log, so one does not colour the next. Findings are collected as text
 * rather than thrown, so a single run can report several.
 */
#include "sweep.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace quillset::test {

namespace {

// The interposer's log lives beside the directory, never in it.
std::string logPathFor(const TemporaryBbs& directory) {
  // Kept outside, the log does not add to the names counted after a refused run.
  return directory.path().string() + ".log";
}

std::string takeLog(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Removed once read, so the next run cannot pick up old entries. A log that was never written
  // reads as empty text.
  std::filesystem::remove(path);
  return text;
}

std::vector<Operation> operationsIn(const std::string& log) {
  std::vector<Operation> operations;
  for (const std::string& line : lines(log)) {
    std::istringstream fields(line);
    std::string kind;
    Operation op;
    // The kind is judged after four fields have been read, so short lines are dropped too. "op
    // write 3 SFMCONF.DAT" gives call write, nth 3 and that file.
    if (fields >> kind >> op.call >> op.nth >> op.file && kind == "op") operations.push_back(op);
  }
  return operations;
}

std::string injectedIn(const std::string& log) {
  // With two faults, the first one logged is the one returned.
  for (const std::string& line : lines(log)) {
    if (line.starts_with("injected ")) return line;
  }
  return {};
}

}  // namespace

CleanRun runClean(const Scenario& scenario, const TemporaryBbs& directory) {
  directory.reset(scenario.files);
  ChildOptions options = optionsFor(scenario, directory);
  std::string log = logPathFor(directory);
  // The call name "none" asks for no failure; the run is made for its log.
  options.environment.merge(faultEnvironment(directory.path(), "none", 0, log));
  CleanRun clean;
  clean.result = runChild(options);
  clean.operations = operationsIn(takeLog(log));
  // A .cnf that is missing counts as empty text here.
  if (!scenario.cnfName.empty()) clean.cnf = directory.read(scenario.cnfName).value_or("");
  return clean;
}

FaultRun runWithFault(const Scenario& scenario, const TemporaryBbs& directory, const Fault& fault,
                      const CleanRun& clean) {
  directory.reset(scenario.files);
  ChildOptions options = optionsFor(scenario, directory);
  std::string log = logPathFor(directory);
  std::string calls = fault.call;
  std::string nths = std::to_string(fault.nth);
  // The two lists pair up by position: "write,close" with "3,1" means the third write and the
  // first close.
  if (!fault.secondCall.empty()) {
    calls += "," + fault.secondCall;
    nths += "," + std::to_string(fault.secondNth);
  }
  options.environment.merge(faultEnvironment(directory.path(), calls, 0, log, fault.fileFilter,
                                             fault.error, fault.shortWrite));
  // Assigned after the merge, because merge leaves keys already present unchanged while assignment
  // replaces them.
  options.environment["QUILLSET_FAULT_NTH"] = nths;
  FaultRun run;
  run.result = runChild(options);
  run.injected = injectedIn(takeLog(log));
  run.ending = endingOf(scenario, run.result.output);

  if (run.result.timedOut) run.problems.push_back("the run did not end");
  // Without this check, a fault aimed at a call that never happens would pass as a fault survived.
  if (run.injected.empty()) run.problems.push_back("the fault never struck");
  // A lock that cannot be taken refuses the run before it touches anything.
  bool atTheLock = (fault.call == "open" || fault.call == "flock") &&
                   run.injected.find(" .quillset.lock") != std::string::npos;
  // Only a file system without locks lets the run go on, saying so.
  bool noLocksHere =
      atTheLock && fault.call == "flock" && (fault.error == ENOLCK || fault.error == EOPNOTSUPP);
  if (noLocksHere &&
      run.result.errors.find("); going on without the lock\n") == std::string::npos) {
    run.problems.push_back("a file system without locks was not reported");
  }
  // A refused run has its own rules and returns early, since the checks further down expect status
  // 0 and a final screen.
  if (atTheLock && !noLocksHere) {
    if (!run.result.exited || run.result.code != 1) {
      run.problems.push_back("a run without the lock was not refused (exit status " +
                             std::to_string(run.result.code) + ")");
    }
    if (run.result.errors.find("quillset: cannot lock this directory: ") == std::string::npos) {
      run.problems.push_back("a lock that could not be taken was not reported");
    }
    if (!run.result.output.empty()) run.problems.push_back("a refused run showed a screen");
    for (const auto& [name, bytes] : scenario.files) {
      // A deleted file is caught as well, because a read without a value differs from the expected
      // bytes.
      if (directory.read(name) != bytes) run.problems.push_back("a refused run changed " + name);
    }
    // The lock file may be left, made before the lock on it failed.
    std::set<std::string> names = directory.names();
    names.erase(".quillset.lock");
    // Comparing counts is enough: the loop above has already checked the starting files by name,
    // so a surplus means a new one.
    if (names.size() != scenario.files.size()) {
      run.problems.push_back("a refused run created a file");
    }
    return run;
  }
  // Status 0 is expected even after the error screen; a failure past the lock is told by screen
  // and messages, not by the exit status.
  if (!run.result.exited || run.result.code != 0) {
    run.problems.push_back("exit status " + std::to_string(run.result.code) + ", signal " +
                           std::to_string(run.result.signal));
  }
  if (run.ending == Ending::unknown) run.problems.push_back("the screen is no final screen");
  // Only a failed close of a file this run never wrote through loses nothing; any other
  // failure must end on the error screen.
  bool harmless = (fault.call == "close" && run.injected.ends_with(" unwritten")) || noLocksHere;
  // Declining the configuration counts as success too, so a harmful fault must not end there
  // either.
  bool finished = run.ending == Ending::closingScreen || run.ending == Ending::declined;
  if (finished && !harmless) run.problems.push_back("a failure was reported as success");
  if (run.ending == Ending::errorScreen || run.ending == Ending::plainReport) {
    // Standard error is not a terminal here, so the cause must be named there.
    if (run.result.errors.find("quillset: ") == std::string::npos) {
      run.problems.push_back("no cause on standard error");
    }
  }
  // The killed argument stays false: this run ended by itself, so the allowances for a SIGKILL do
  // not apply.
  std::vector<std::string> files = fileProblems(scenario, directory, run.ending, clean.cnf);
  run.problems.insert(run.problems.end(), files.begin(), files.end());
  return run;
}

// A third write failing with ENOSPC, followed by a second fault, reads like "write #3 on
// SFMCONF.DAT (No space left on device), then close #1". An error of 0 and an empty filter are
// left out.
std::string describe(const Fault& fault) {
  std::string text = fault.call + " #" + std::to_string(fault.nth);
  if (!fault.fileFilter.empty()) text += " on " + fault.fileFilter;
  if (fault.error != 0) text += " (" + std::string(std::strerror(fault.error)) + ")";
  if (fault.shortWrite) text += " (short)";
  if (!fault.secondCall.empty()) {
    text += ", then " + fault.secondCall + " #" + std::to_string(fault.secondNth);
  }
  return text;
}

// The files are listed as they are now, so call this before the directory is reset for another
// run.
std::string describe(const FaultRun& run, const TemporaryBbs& directory) {
  std::ostringstream out;
  out << "injected: " << (run.injected.empty() ? "nothing" : run.injected) << "\n"
      << "ending: " << nameOf(run.ending) << "\n";
  for (const std::string& problem : run.problems) out << "problem: " << problem << "\n";
  out << "standard output:\n"
      << run.result.output << "standard error:\n"
      << run.result.errors << "files:\n"
      << describeDirectory(directory);
  return out.str();
}

}  // namespace quillset::test
