/*
 * Runs the two outside programs of a claim import, the preprocessor and the print file translator,
 * and tells the import whether it may go on. Both entry points remove the old status file, start
 * the child in the import folder, hand it to waitForChild and turn the ChildOutcome into a message
 * and a bool. Meanwhile the child reports its progress through a two-line status file that
 * ReadTranslatorProgress reads on each turn of the wait. The preprocessor can also report a
 * failure through an error file, even when its exit code is 0.
 */
#include "claims/operations/import/child_programs.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <sstream>
#include <optional>
#include <vector>

#include "claims/operations/import/import_environment.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/program_command.h"
#include "platform/paths/paths.h"
#include "platform/process/command_line.h"
#include "platform/process/process.h"
#include "platform/safefile/followed_read.h"

namespace claims::operations::import {
namespace {

constexpr int kSliceMs = 500;
constexpr int kTerminateGraceMs = 2000;

// Exited also covers a child killed by a signal, so a caller has to look at the exit code too
// before it takes the run for a success.
enum class ChildEnd { Exited, Hung, Cancelled, Failed };

struct ChildOutcome {
  ChildEnd end = ChildEnd::Failed;
  int exitCode = 0;
};

// Accepts a whole number with an optional sign; empty text, a bare sign, another character or a
// size above 2147483647 gives nullopt. The limit is tested after every digit, so the long long
// cannot overflow however long the text is. "-12" gives -12, "12a" gives nothing.
std::optional<int> parseInteger(std::string_view text) {
  const std::string_view t = common::TrimView(text);
  if (t.empty()) return std::nullopt;
  std::size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
  if (i == t.size()) return std::nullopt;
  long long value = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return std::nullopt;
    value = value * 10 + (t[i] - '0');
    if (value > 2147483647LL) return std::nullopt;
  }
  return static_cast<int>(t[0] == '-' ? -value : value);
}

// The first two lines of a small text file.
bool readTwoLines(const std::string& path, std::string& first, std::string& second) {
  const platform::ReadResult read = platform::ReadRegularFileFollowingLinks(path, platform::kTextFileReadCap);
  if (!read.ok()) return false;
  std::istringstream in(read.bytes);
  std::getline(in, first);
  std::getline(in, second);
  return true;
}

// Acts only on a plain file name, so a setting that holds a path deletes nothing.
void removeIfPresent(const std::string& folder, const std::string& name) {
  if (!platform::isPlainFileName(name)) return;
  if (const auto path = platform::resolveCaseInsensitive(folder, name)) std::remove(path->c_str());
}

// Empty when the setting is not a plain file name. ReadTranslatorProgress takes that as no
// progress, so the stall limit in waitForChild then applies to the child's whole run.
std::string statusFile(const ImportEnvironment& env) {
  return platform::isPlainFileName(env.settings.StatusFile) ? platform::resolvePath(env.folder + env.settings.StatusFile)
                                                             : std::string();
}

void showProgress(const ImportEnvironment& env) {
  int done = 0, total = 0;
  if (ReadTranslatorProgress(statusFile(env), done, total) && env.host.Visible()) env.host.ShowProgress(total, done);
}

// Waits for the child: progress moves reset the stall clock and let a cancel
// request end it; a child without progress for longer than the limit is hung.
// A child that is given up is terminated with its process group, so it can
// no longer write what the next run reads.
ChildOutcome waitForChild(const ImportEnvironment& env, platform::ChildProcess& child, int stallSeconds) {
  using Clock = std::chrono::steady_clock;
  auto lastActivity = Clock::now();
  // Starts at 0, so a count of 0 is not yet a move and does not reset the clock.
  int lastProgress = 0;
  bool cancelled = false;
  ChildOutcome outcome;
  for (;;) {
    const platform::ProcessStatus st = child.waitPumping(kSliceMs, [&] { env.ProcessPendingMessages(); }, 50);
    if (st.ended()) {
      if (cancelled) {
        outcome.end = ChildEnd::Cancelled;
      } else if (st.state == platform::ProcessState::Exited) {
        outcome.end = ChildEnd::Exited;
        outcome.exitCode = st.exitCode;
      } else {
        outcome.end = ChildEnd::Exited;
        // Signal 9, for instance, gives 137, which the callers report as an exit code.
        outcome.exitCode = 128 + st.signal;  // a killed child is never a success
      }
      break;
    }
    if (st.state == platform::ProcessState::Failed) {
      outcome.end = ChildEnd::Failed;
      break;
    }
    int done = 0, total = 0;
    const bool counted = ReadTranslatorProgress(statusFile(env), done, total);
    if (counted && env.host.Visible()) env.host.ShowProgress(total, done);
    if (counted && done != lastProgress) {
      lastProgress = done;
      lastActivity = Clock::now();
      // Messages are handled first, so that a cancel click already waiting shows in
      // CancelRequested. After terminate the loop goes on until the child's end is reported.
      env.ProcessPendingMessages();
      if (env.host.CancelRequested && !cancelled) {
        cancelled = true;
        child.terminate(kTerminateGraceMs);
      }
    } else if (std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - lastActivity).count() > stallSeconds) {
      // Whole seconds are compared with >, so a limit of 60 is passed at 61 seconds, not at 60.9.
      child.terminate(kTerminateGraceMs);
      outcome.end = ChildEnd::Hung;
      break;
    }
  }
  return outcome;
}

struct StartedChild {
  platform::SpawnResult spawn;
  bool started() const { return spawn.started() && spawn.child.valid(); }
};

// The child works in the import folder, where the status file is looked for. Its output is
// discarded, so what it prints is never shown; the exit code and its files are what the callers go
// by.
StartedChild startChild(const ImportEnvironment& env, const std::string& program, std::vector<std::string> arguments) {
  platform::SpawnOptions options;
  options.program = program;
  options.arguments = std::move(arguments);
  options.searchFolders = {env.core.programFolder()};
  options.workingFolder = env.folder;
  options.standardOutput.mode = platform::OutputMode::Discard;
  options.standardError.mode = platform::OutputMode::Discard;
  return StartedChild{platform::spawnProcess(options)};
}

void resetProgress(const ImportEnvironment& env) {
  if (env.host.Visible()) env.host.ShowProgress(100, 0);
}

}  // namespace

// Replaces each %INPUT_FILE%, in any letter case, by the trimmed file name. The search runs in an
// upper-case copy and the text is taken from the argument itself, so both must have the same
// length. "-i %input_file% -v" with "a b.txt" gives three arguments: -i, a b.txt and -v.
std::vector<std::string> ExpandInputFileMacro(std::string_view parameters, std::string_view fileName) {
  static constexpr std::string_view kMacro = "%INPUT_FILE%";
  const std::string value(common::TrimView(fileName));
  // The parameters are split first, so the name is inside one argument
  // whatever it holds (blanks, tabs, quotes, backslashes).
  std::vector<std::string> arguments = platform::splitCommandLine("x " + std::string(parameters));
  // The "x" took the program's place in the split and is not an argument.
  if (!arguments.empty()) arguments.erase(arguments.begin());
  for (std::string& argument : arguments) {
    const std::string upper = common::UpperCase(argument);
    std::string expanded;
    std::size_t from = 0;
    for (std::size_t at = upper.find(kMacro); at != std::string::npos; at = upper.find(kMacro, from)) {
      expanded.append(argument, from, at - from);
      expanded += value;
      // The search goes on behind the macro, so a file name that itself holds the macro is not
      // expanded again.
      from = at + kMacro.size();
    }
    expanded.append(argument, from);
    argument = std::move(expanded);
  }
  return arguments;
}

// The first line is the total, the second the count done: "200" and "50" mean 50 of 200. When the
// file cannot be read, a line is no number or done is above total, it returns false and leaves
// both outputs alone.
bool ReadTranslatorProgress(const std::string& file, int& done, int& total) {
  std::string first, second;
  if (file.empty() || !readTwoLines(file, first, second)) return false;
  const auto t = parseInteger(first), d = parseInteger(second);
  if (!t || !d || *d > *t) return false;
  total = *t;
  done = *d;
  return true;
}

// True lets the import go on. A cancelled child matches none of the outcome branches, so no
// message appears and the result stays false.
bool RunImportPreprocessor(const ImportEnvironment& env, const std::string& command, const std::string& fileName,
                           common::TClaimImportRequest& /*request*/) {
  const std::string noClaims = "No claims have been imported.";
  env.Log(std::string("Preprocessing ") + env.kind.Word + " claim import file");
  bool ok = false;
  try {
    // Left over from an earlier run, the status file would count as progress and the error file
    // could fail this run.
    removeIfPresent(env.folder, env.settings.StatusFile);
    removeIfPresent(env.folder, env.settings.PreprocessorErrorFile);
    std::string program, parameters;
    int showCmd = 0;
    const bool found = core::ParseProgramCommand(env.core, command, program, parameters, showCmd);
    StartedChild child;
    if (found) child = startChild(env, program, ExpandInputFileMacro(parameters, fileName));
    if (!child.started()) {
      env.Report("Cannot execute the claim import preprocessor. Check the " + env.core.settings.ProductName +
                     " preferences to confirm that the 'Claim Import Preprocessor' setting points to a valid "
                     "program or batch file. This setting should be left empty when no preprocessor is needed "
                     "(most cases). " +
                     noClaims,
                 platform::MessageKind::error);
    } else {
      const ChildOutcome outcome = waitForChild(env, child.spawn.child, env.settings.PreprocessorTimeout);
      if (outcome.end == ChildEnd::Hung) {
        env.Report("The claim import preprocessor appears to be hung processing the import file. " + noClaims,
                   platform::MessageKind::error);
      } else if (outcome.end == ChildEnd::Failed || (outcome.end == ChildEnd::Exited && outcome.exitCode != 0)) {
        env.Report("An error has been returned from the claim import preprocessor [Exit Code = " +
                       std::to_string(outcome.exitCode) + "]. " + noClaims,
                   platform::MessageKind::error);
      } else if (outcome.end == ChildEnd::Exited) {
        showProgress(env);
        std::string codeLine, textLine;
        const auto errorFile = platform::isPlainFileName(env.settings.PreprocessorErrorFile)
                                   ? platform::resolveCaseInsensitive(env.folder, env.settings.PreprocessorErrorFile)
                                   : std::nullopt;
        // A missing or unreadable error file, or a first line that is no number, counts as no
        // error, just like 0. "12" followed by "Bad header" is reported as error code 12 with that
        // text.
        const std::optional<int> code =
            errorFile && readTwoLines(*errorFile, codeLine, textLine) ? parseInteger(codeLine) : std::nullopt;
        if (code && *code != 0) {
          env.Report("An error has been returned from the claim import preprocessor [Error Code = " +
                         std::to_string(*code) + " ; " + std::string(common::TrimView(textLine)) + "]. " + noClaims,
                     platform::MessageKind::error);
        } else {
          ok = true;
        }
      }
    }
  } catch (...) {
    env.Report("An unexpected exception error has occurred during claim import preprocessing. " + noClaims + " " +
                   env.SupportContactText(),
               platform::MessageKind::error);
    ok = false;
  }
  // Runs after success, failure and a caught exception alike, so the display does not stay at the
  // child's last count.
  resetProgress(env);
  return ok;
}

// Works like RunImportPreprocessor, but success rests on the exit code alone, and the stall limit
// comes from env.translatorStallSeconds.
bool TranslatePrintFile(const ImportEnvironment& env, const std::string& mapFile) {
  const std::string noClaims = "No claims have been imported.";
  env.Log(std::string("Translating ") + env.kind.Word + " claim print file");
  bool ok = false;
  try {
    removeIfPresent(env.folder, env.settings.StatusFile);
    std::vector<std::string> command = platform::splitCommandLine(env.settings.PmxlaterCommand);
    StartedChild child;
    if (!command.empty()) {
      const std::string program = command.front();
      command.erase(command.begin());
      // The map is one argument however it is spelt.
      command.push_back(mapFile);
      child = startChild(env, program, command);
    }
    if (!child.started()) {
      env.Report("Cannot execute the Printmorph translator. " + noClaims, platform::MessageKind::error);
    } else {
      const ChildOutcome outcome = waitForChild(env, child.spawn.child, env.translatorStallSeconds);
      if (outcome.end == ChildEnd::Hung) {
        env.Report("The Printmorph translator appears to be hung processing the print file. " + noClaims,
                   platform::MessageKind::error);
      } else if (outcome.end == ChildEnd::Failed || (outcome.end == ChildEnd::Exited && outcome.exitCode != 0)) {
        env.Report("An error has been returned from the Printmorph translator [Exit Code = " +
                       std::to_string(outcome.exitCode) +
                       "]. This is indicative of a missing or corrupt print file. " + noClaims,
                   platform::MessageKind::error);
      } else if (outcome.end == ChildEnd::Exited) {
        showProgress(env);
        ok = true;
      }
    }
  } catch (...) {
    env.Report("An unexpected exception error has occurred during import print file translation. " + noClaims +
                   " " + env.SupportContactText(),
               platform::MessageKind::error);
    ok = false;
  }
  resetProgress(env);
  return ok;
}

}  // namespace claims::operations::import
