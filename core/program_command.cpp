/*
 * Turns configured command texts into programs to run: macros are expanded first, then the program
 * name is split off and resolved, and the rest becomes the parameters. The hidden runs skip that
 * resolving step, start the child from the command line or argument list they get, and share one
 * wait that maps each outcome to an exit code. The silent report archive joins both halves,
 * building its command, checking that it parses, then running the expanded text. The reader search
 * at the end stands apart and only inspects files.
 */
#include "core/program_command.h"

#include <algorithm>
#include <array>

#include "core/file_helpers.h"
#include "platform/fileversion/file_version.h"
#include "platform/paths/paths.h"
#include "platform/process/command_line.h"
#include "platform/process/process.h"

namespace core {
namespace {

// Changes ASCII letters only and one byte for one byte, so a position found in an upper-cased copy
// is valid in the original text too.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upperCased(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upper(c);
  return out;
}

// A lone "/" is kept, since stripping it would turn the root folder into an empty path.
std::string withoutFinalSlash(std::string_view folder) {
  std::string out = platform::toSlashes(folder);
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// Drops blanks and control characters. The unsigned cast keeps bytes above 0x7F, which could
// otherwise compare as negative and be trimmed.
std::string trimmedCopy(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return std::string(text);
}

// Every occurrence present in text now; the inserted values are not searched
// again, so a value holding its own macro cannot make this loop for ever.
bool replaceEveryOccurrence(std::string& text, std::string_view macro, std::string_view value) {
  // Only the text is upper-cased, so the macro must be passed in upper case to be found.
  const std::string upperText = upperCased(text);
  std::size_t pos = upperText.find(macro);
  if (pos == std::string::npos) return false;
  std::string out;
  out.reserve(text.size() + value.size());
  std::size_t from = 0;
  while (pos != std::string::npos) {
    out.append(text, from, pos - from);
    out.append(value);
    from = pos + macro.size();
    pos = upperText.find(macro, from);
  }
  out.append(text, from, std::string::npos);
  text = std::move(out);
  return true;
}

struct ShowMacro {
  std::string_view macro;
  int value;
};
// The closing percent sign is part of each name, so %SW_SHOW% does not match inside
// %SW_SHOWNORMAL%. The order decides which macro wins when a text holds several.
constexpr std::array<ShowMacro, 7> kShowMacros{{
    {"%SW_SHOW%", kShow},
    {"%SW_SHOWNORMAL%", kShowNormal},
    {"%SW_HIDE%", kShowHide},
    {"%SW_MINIMIZE%", kShowMinimize},
    {"%SW_SHOWMINIMIZED%", kShowMinimized},
    {"%SW_MAXIMIZE%", kShowMaximized},
    {"%SW_SHOWMAXIMIZED%", kShowMaximized},
}};

std::string programFolder(const Core& core) {
  return core.folders.ProgramDir.empty() ? core.programFolder() : core.folders.ProgramDir;
}

// Whether `pos` of a command text stands inside a quoted part, by the rules
// the command line is split with (platform::splitCommandLine).
bool insideQuotedPart(std::string_view text, std::size_t pos) {
  // The program name first: its backslashes are plain, a quote ends it.
  std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return false;
  if (text[start] == '"') {
    const std::size_t close = text.find('"', start + 1);
    // A missing closing quote, or one beyond pos, means that pos is still within the program
    // name's quotes.
    if (close == std::string_view::npos || close > pos) return true;
    start = close + 1;
  } else {
    start = std::min(text.find_first_of(" \t", start), text.size());
  }
  bool quoted = false;
  std::size_t backslashes = 0;
  for (std::size_t i = start; i < pos && i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // A quote counts only after an even number of backslashes: in \" it is a literal character, in
    // \\" it opens or closes a part.
    if (c == '"' && backslashes % 2 == 0) {
      if (quoted && i + 1 < pos && text[i + 1] == '"') {
        ++i;  // "" inside a quoted part: a literal quote, and the part ends
        quoted = false;
      } else {
        quoted = !quoted;
      }
    }
    backslashes = 0;
  }
  return quoted;
}

// A value written so that splitting the command line gives it back as it is,
// within the argument where it stands: quotes escaped, blanks outside a
// quoted part quoted, backslashes before a quote doubled.
std::string literalArgumentText(std::string_view value, bool quoted, bool quoteFollows) {
  std::string out;
  // Backslashes are held back until the next character is known, because they need doubling only
  // when a quote comes after them.
  std::size_t backslashes = 0;
  for (const char c : value) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      // Doubles the held backslashes and adds one for the quote itself: one backslash and a quote
      // become three backslashes and a quote.
      out.append(backslashes * 2 + 1, '\\');
      out += '"';
    } else if (!quoted && (c == ' ' || c == '\t')) {
      // Only the blank gets quotes, so a b becomes a" "b. The opening quote written here is also
      // why the backslashes before it are doubled.
      out.append(backslashes * 2, '\\');
      out += '"';
      out += c;
      out += '"';
    } else {
      out.append(backslashes, '\\');
      out += c;
    }
    backslashes = 0;
  }
  // Backslashes at the end of the value would escape a quote that follows it in the command, so
  // they are doubled just in that case.
  out.append(quoteFollows ? backslashes * 2 : backslashes, '\\');
  return out;
}

}  // namespace

// Replaces the first occurrence only. The macro must be in upper case; the text may be in any
// case.
bool ReplaceMacro(std::string& text, std::string_view macro, std::string_view value) {
  const std::size_t pos = upperCased(text).find(macro);
  if (pos == std::string::npos) return false;
  text.replace(pos, macro.size(), value);
  return true;
}

CommandMacroValues CommandMacroValuesOf(const Core& core) {
  CommandMacroValues v;
  v.serverDir = withoutFinalSlash(core.folders.ServerDir);
  v.installDir = withoutFinalSlash(core.folders.InstallDir);
  v.dataDir = withoutFinalSlash(core.folders.DataDir);
  // The drive macros carry the whole folder, so %SERVER_DRIVE%/X and %SERVER_DIR%/X expand alike.
  v.serverDrive = v.serverDir;
  v.installDrive = v.installDir;
  v.userEmail = core.SessionUserEmail;
  return v;
}

void ExpandCommandMacros(std::string_view text, const CommandMacroValues& values, std::string& result,
                         int& showCmd) {
  result.assign(text);
  const std::array<std::pair<std::string_view, const std::string*>, 5> folderMacros{{
      {"%SERVER_DRIVE%", &values.serverDrive},
      {"%INSTALL_DRIVE%", &values.installDrive},
      {"%SERVER_DIR%", &values.serverDir},
      {"%INSTALL_DIR%", &values.installDir},
      {"%DATA_DIR%", &values.dataDir},
  }};
  // A folder value may itself contain a macro, which a later pass expands. The pass limit ends the
  // loop when a value contains its own macro and every pass would find it again.
  for (int pass = 0; pass < kMacroExpansionPasses; ++pass) {
    bool replaced = false;
    // The call stands before the || so that it runs for each macro even after an earlier one was
    // replaced.
    for (const auto& [macro, value] : folderMacros) replaced = replaceEveryOccurrence(result, macro, *value) || replaced;
    if (!replaced) break;
  }
  // The address is pasted as one argument: what it holds never splits the
  // command differently.
  constexpr std::string_view kEmail = "%USER_EMAIL%";
  // Done after the folder passes, so a folder macro inside the address stays plain text. The
  // quoting at this place and the character after it are read before the replacement shifts the
  // text.
  if (const std::size_t at = upperCased(result).find(kEmail); at != std::string::npos) {
    const std::size_t after = at + kEmail.size();
    result.replace(at, kEmail.size(),
                   literalArgumentText(values.userEmail, insideQuotedPart(result, at),
                                       after < result.size() && result[after] == '"'));
  }
  // Removes the first macro found in table order. Without one, showCmd keeps the caller's value,
  // so callers must set a default beforehand.
  for (const ShowMacro& show : kShowMacros) {
    if (ReplaceMacro(result, show.macro, "")) {
      showCmd = show.value;
      break;
    }
  }
}

void ExpandCommandMacros(const Core& core, std::string_view text, std::string& result, int& showCmd) {
  ExpandCommandMacros(text, CommandMacroValuesOf(core), result, showCmd);
}

bool SplitFirstToken(std::string& text, bool blankSeparates, std::string& token) {
  // On failure both text and token stay as they were.
  auto split = platform::splitFirstToken(text, blankSeparates);
  if (!split) return false;
  token = std::move(split->token);
  text = std::move(split->rest);
  return true;
}

bool ParseProgramCommand(const Core& core, std::string_view command, std::string& programPath,
                         std::string& parameters, int& showCmd) {
  // The paths are cleared first and filled only on success, so a false result leaves both empty.
  // showCmd can already have changed by then, since the macros are expanded before the program is
  // looked up.
  programPath.clear();
  parameters.clear();
  if (trimmedCopy(command).empty()) return false;
  std::string text;
  ExpandCommandMacros(core, command, text, showCmd);
  std::string program;
  if (!SplitFirstToken(text, true, program) || program.empty()) return false;
  program = platform::toSlashes(program);
  // A relative name is taken from the program folder and not from the current directory, which may
  // differ between starts.
  if (program.front() != '/') program = platform::joinPath(programFolder(core), program);
  std::string found;
  if (auto resolved = platform::resolveProgram(program, {})) {
    found = *resolved;
  } else if (platform::fileExists(program)) {
    found = platform::resolvePath(program);
  } else {
    return false;
  }
  std::string params;
  // Blanks do not separate here, so the parameters stay together as one text.
  if (!SplitFirstToken(text, false, params)) return false;
  programPath = std::move(found);
  parameters = std::move(params);
  return true;
}

namespace {

// Waits for a started child as RunHiddenAndWait promises.
bool WaitHidden(platform::SpawnResult& spawned, std::uint32_t timeoutMs, std::uint32_t& exitCode) {
  if (!spawned.started()) {
    exitCode = platform::kRunNotStarted;
    return false;
  }
  // -1 waits without limit. Values above 0x7FFFFFFF do not fit the int and are treated the same
  // way instead of turning into a negative or shortened time.
  const int wait = timeoutMs == platform::kWaitForever || timeoutMs > 0x7FFFFFFFu ? -1 : static_cast<int>(timeoutMs);
  const platform::ProcessStatus status = spawned.child.wait(wait);
  if (status.state == platform::ProcessState::Running) {
    // Left to run on: ending a report manager in the middle of an archive
    // would leave the archive half-written. The child is reaped later.
    exitCode = platform::kRunTimedOut;
    return false;
  }
  // The child ended without a normal exit, so there is no exit code of its own to hand on.
  if (status.state != platform::ProcessState::Exited) {
    exitCode = platform::kRunWaitFailed;
    return false;
  }
  // True says only that the child exited by itself; a non-zero code is still true, so callers must
  // look at exitCode for success.
  exitCode = static_cast<std::uint32_t>(status.exitCode);
  return true;
}

platform::SpawnOptions HiddenOptions(const Core& core, std::string_view workingFolder) {
  platform::SpawnOptions options;
  const std::string programDir = programFolder(core);
  // The program folder serves twice: as working folder when the caller names none, and as a place
  // to search for the program.
  options.workingFolder = workingFolder.empty() ? programDir : std::string(workingFolder);
  if (!programDir.empty()) options.searchFolders.push_back(programDir);
  return options;
}

}  // namespace

bool RunHiddenAndWait(const Core& core, std::string_view commandLine, std::uint32_t timeoutMs,
                      std::uint32_t& exitCode, std::string_view workingFolder) {
  if (platform::splitCommandLine(commandLine).empty()) {
    exitCode = platform::kRunNotStarted;
    return false;
  }
  platform::SpawnResult spawned = platform::spawnCommandLine(commandLine, HiddenOptions(core, workingFolder));
  return WaitHidden(spawned, timeoutMs, exitCode);
}

bool RunHiddenAndWait(const Core& core, const std::vector<std::string>& arguments, std::uint32_t timeoutMs,
                      std::uint32_t& exitCode, std::string_view workingFolder) {
  // The first element is the program and the rest are passed as separate arguments, so blanks or
  // quotes in them need no escaping. The check also protects front() and begin() + 1 below, which
  // need a non-empty list.
  if (arguments.empty() || arguments.front().empty()) {
    exitCode = platform::kRunNotStarted;
    return false;
  }
  platform::SpawnOptions options = HiddenOptions(core, workingFolder);
  options.program = arguments.front();
  options.arguments.assign(arguments.begin() + 1, arguments.end());
  platform::SpawnResult spawned = platform::spawnProcess(options);
  return WaitHidden(spawned, timeoutMs, exitCode);
}

std::string SilentReportArchiveCommand(const Core& core, std::string_view programSetting, bool checkMailbox,
                                       bool institutional) {
  // An empty mailbox leaves nothing to archive; the empty command returned tells
  // RunSilentReportArchive to do nothing.
  if (checkMailbox && FolderHasNoFiles(core.folders.ServerDir.empty()
                                           ? std::string()
                                           : platform::joinPath(core.folders.ServerDir, "mailbox"))) {
    return {};
  }
  std::string command(programSetting);
  if (platform::equalsIgnoringAsciiCase(command, "RPTVIEWR.EXE")) {
    // Joined without a separator, so InstallDir must end in one. Only the bare default name gets
    // the folder; a setting with a path or switches is used as written.
    command = core.folders.InstallDir + command;
    // Folders here may hold blanks, which would split the program name.
    if (command.find(' ') != std::string::npos) command = '"' + command + '"';
  }
  command += std::string(" ") + kReportManagerEditionSwitch + " /SILENTARCHIVE";
  if (core.settings.ReportManagerClaimTypeSpecific) {
    const std::string_view flag = institutional ? "/UB92_ONLY" : "/1500_ONLY";
    // A setting that already holds the flag, in any case, does not get it twice: /ub92_only is
    // recognised as /UB92_ONLY.
    if (upperCased(command).find(flag) == std::string::npos) command += " " + std::string(flag);
    command = trimmedCopy(command);
  }
  return command;
}

void RunSilentReportArchive(const Core& core, std::string_view programSetting, bool checkMailbox,
                            bool institutional) {
  const std::string command = SilentReportArchiveCommand(core, programSetting, checkMailbox, institutional);
  if (command.empty()) return;
  std::string program, parameters;
  int show = kShowHide;
  // Used only as a check that the program can be found; the run splits the expanded text itself.
  if (!ParseProgramCommand(core, command, program, parameters, show)) return;
  // What is run is what was checked: the macros expanded.
  std::string expanded;
  ExpandCommandMacros(core, command, expanded, show);
  std::uint32_t exitCode = 0;
  // The outcome is not passed on: a failed run or one that outlasts the wait looks the same to the
  // caller as a finished one.
  RunHiddenAndWait(core, expanded, core.settings.MaxWaitReportManagerSilent, exitCode);
}

int GetFileMajorVersion(const std::string& fileName) {
  const auto version = platform::readFileVersion(fileName);
  // -1 lies below every real version, so minimum-version tests refuse a file without version data.
  return version ? version->major : -1;
}

bool IsAcrobatReaderVersionOK(const std::string& exePath, bool allow301) {
  (void)allow301;
  return GetFileMajorVersion(exePath) >= 4;
}

// The configured path wins over the copy in the install folder. An empty exePath means that no
// acceptable reader was found.
void FindAcrobatReader(const Core& core, std::string_view configuredPath, bool noSearch, bool allow301,
                       std::string& exePath) {
  exePath.clear();
  // The file a reader path names: as spelt, or NAME for NAME.EXE.
  const auto existing = [](const std::string& path) -> std::string {
    if (platform::fileExists(path)) return platform::resolvePath(path);
    if (platform::endsWithIgnoringAsciiCase(path, ".EXE") && platform::fileExists(path.substr(0, path.size() - 4))) {
      return platform::resolvePath(path.substr(0, path.size() - 4));
    }
    return {};
  };
  // Both spellings are needed because existing() may have dropped the .EXE. Name and version are
  // tested on the resolved path, which is also the one returned.
  const auto acceptable = [&](const std::string& path) {
    const std::string name = platform::fileNameOf(path);
    return (platform::equalsIgnoringAsciiCase(name, "ACRORD32.EXE") ||
            platform::equalsIgnoringAsciiCase(name, "ACRORD32")) &&
           IsAcrobatReaderVersionOK(path, allow301);
  };
  const std::string configured = existing(platform::toSlashes(trimmedCopy(configuredPath)));
  if (!configured.empty() && acceptable(configured)) {
    exePath = configured;
    return;
  }
  // noSearch rules out only the install folder; the configured path has been tried by now in
  // either case.
  if (noSearch || core.folders.InstallDir.empty()) return;
  const std::string found = existing(platform::joinPath(core.folders.InstallDir, "ACRORD32.EXE"));
  if (!found.empty() && acceptable(found)) exePath = found;
}

}  // namespace core
