// Running outside programs from configured command texts: the folder and
// show macros, splitting off the program, running it without a window and
// waiting, the silent report archive run and the PDF reader search.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/core_state.h"

namespace core {

// Show values of the show macros (the platform's show-window numbers).
inline constexpr int kShowHide = 0;
inline constexpr int kShowNormal = 1;
inline constexpr int kShowMinimized = 2;
inline constexpr int kShowMaximized = 3;
inline constexpr int kShow = 5;
inline constexpr int kShowMinimize = 6;

// Rounds of folder-macro expansion: enough for a folder value that names
// another folder's macro, and a bound for one that names its own.
inline constexpr int kMacroExpansionPasses = 4;

// Replaces the first occurrence of macro (upper case) in text, found without
// regard to case. True when there was one.
bool ReplaceMacro(std::string& text, std::string_view macro, std::string_view value);

// The values the command macros stand for.
struct CommandMacroValues {
  std::string serverDrive, installDrive;      // a "drive" is the folder itself
  std::string serverDir, installDir, dataDir;  // without the final '/'
  std::string userEmail;
};
CommandMacroValues CommandMacroValuesOf(const Core& core);

// Expands the folder macros (every occurrence; values that hold macros are
// expanded again, at most kMacroExpansionPasses rounds), the first
// "%USER_EMAIL%", and removes the first show macro present, which sets
// showCmd (left as it was when there is none).
void ExpandCommandMacros(std::string_view text, const CommandMacroValues& values, std::string& result,
                         int& showCmd);
void ExpandCommandMacros(const Core& core, std::string_view text, std::string& result, int& showCmd);

// Takes the first token off text (see platform::splitFirstToken). False when
// a quote is not closed; text and token are then left as they were.
bool SplitFirstToken(std::string& text, bool blankSeparates, std::string& token);

// Expands the macros, splits off the program and the parameters (the rest as
// it is, or only its leading quoted part without the quotes). True only when
// the program file exists; programPath is then the file found (a relative
// name is taken from the program folder; NAME.EXE stands for NAME).
bool ParseProgramCommand(const Core& core, std::string_view command, std::string& programPath,
                         std::string& parameters, int& showCmd);

// Runs a command line (split by the platform's command-line rules, never
// through a shell) in workingFolder (empty: the program folder), the program
// looked for in the program folder, and waits up to timeoutMs (0xFFFFFFFF:
// no limit). True with the exit code when it ended by itself in time; else
// False with 98 (not started), 97 (time-out; the wait stops and the child is
// left running) or 96 (the wait failed, or a signal killed it).
bool RunHiddenAndWait(const Core& core, std::string_view commandLine, std::uint32_t timeoutMs,
                      std::uint32_t& exitCode, std::string_view workingFolder = {});
// The same for a program and its arguments as they stand (arguments[0] the
// program), so that a path holding blanks or quotes stays one argument.
bool RunHiddenAndWait(const Core& core, const std::vector<std::string>& arguments, std::uint32_t timeoutMs,
                      std::uint32_t& exitCode, std::string_view workingFolder = {});

// The edition switch the report manager expects before its other options.
inline constexpr const char* kReportManagerEditionSwitch = "/ZENTA";

// The command RunSilentReportArchive runs, or "" when it has nothing to do
// (CheckMailbox and an empty mailbox folder).
std::string SilentReportArchiveCommand(const Core& core, std::string_view programSetting, bool checkMailbox,
                                       bool institutional);
// Runs the report manager silently to archive response reports, when its
// program exists; the outcome is not reported.
void RunSilentReportArchive(const Core& core, std::string_view programSetting, bool checkMailbox,
                            bool institutional);

// The major number of the file's version; -1 when it has none.
int GetFileMajorVersion(const std::string& fileName);
// Version 4 or later. Version 3 would need the registered 3.01 reader, which
// this platform has no record of, so it is refused.
bool IsAcrobatReaderVersionOK(const std::string& exePath, bool allow301);
// The configured reader when it exists, is the reader program (ACRORD32.EXE,
// or ACRORD32 as programs are named here) and passes the version check;
// otherwise, unless noSearch, the reader in the install folder, checked the
// same way; else "".
void FindAcrobatReader(const Core& core, std::string_view configuredPath, bool noSearch, bool allow301,
                       std::string& exePath);

}  // namespace core
