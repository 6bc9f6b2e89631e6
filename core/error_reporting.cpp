/*
 * Writes failures to the activity logs and, where the user is to know, shows them in a message
 * box. A database error sets a flag on the core, may append a line to a trigger file, and then
 * goes with its advice texts through ShowLoggedMessage, which logs before it shows. The counter
 * wrapper writes a report only when no number was issued. DataDictHandlers serves a longer run:
 * its errors pass through report, which logs them under the current table's name and raises a flag
 * that stays set until clearError.
 */
#include "core/error_reporting.h"

#include "dbaccess/cb_errors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "common/system_counters.h"
#include "core/activity_log.h"
#include "core/program_command.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/format_date_time.h"
#include "platform/paths/paths.h"
#include "platform/safefile/safe_file.h"

namespace core {
namespace {

std::string triggerFilePath(const Core& core) {
  std::string expanded;
  // The macro expansion demands this output; only the expanded path is used here.
  int show = 0;
  ExpandCommandMacros(core, core.settings.NetworkAnalyzerTriggerFile, expanded, show);
  return platform::toSlashes(expanded);
}

bool appendLine(const std::string& path, const std::string& line) {
  // Only to a regular file of its own, never through a link.
  const int fd = platform::OpenRegularForWrite(path, platform::OpenForWrite::append, 0666);
  if (fd < 0) return false;
  const bool ok = platform::writeAll(fd, line);
  // close stands first so that the descriptor is released even after a failed write; its result
  // counts because a write error may surface only there.
  return ::close(fd) == 0 && ok;
}

}  // namespace

platform::ModalResult ShowLoggedMessage(const Core& core, platform::UserInteraction& interaction,
                                        std::string_view msg, platform::MessageKind kind,
                                        platform::Buttons buttons, int helpContext, bool logInstitutional,
                                        bool logProfessional) {
  (void)helpContext;  // help contexts of message boxes open no page here
  if (logInstitutional) WriteActivityLog(core, kInstitutionalActivityLog, msg);
  if (logProfessional) WriteActivityLog(core, kProfessionalActivityLog, msg);
  // An empty button set is treated like a lone OK: a plain message with nothing to choose.
  if (buttons.empty() || buttons == platform::Buttons(platform::Button::ok)) {
    interaction.message(msg, kind);
    return platform::ModalResult::ok;
  }
  return interaction.confirm(msg, kind, buttons, platform::Button::ok);
}

std::string DatabaseErrorText(const Core& core, std::string_view msg) {
  return std::string(msg) + " " + ComposeDatabaseConsistencyText() + " " +
         ComposeDatabaseErrorAdviceText(core.settings) + " " + ComposeSupportPersistText(core.settings);
}

void LogAndShowDatabaseError(Core& core, platform::UserInteraction& interaction, std::string_view msg) {
  core.DatabaseErrorOccurred = true;
  // Fired before the message box, so it does not wait for the user's answer. It gets the bare msg,
  // without the advice texts.
  if (core.settings.EnableDatabaseDebugMode) FireNetworkAnalyzerTrigger(core, msg);
  ShowLoggedMessage(core, interaction, DatabaseErrorText(core, msg), platform::MessageKind::error,
                    platform::Button::ok, 0, true, true);
}

void LogAndShowDatabaseError(std::string_view msg) {
  LogAndShowDatabaseError(core(), platform::currentInteraction(), msg);
}

int GetNextIDLogged(const Core& core, const NextIdFunction& getNextId, const EngineErrorFunction& engineError,
                    std::string_view caller) {
  const double start = platform::delphi::Now();
  // A missing getNextId counts as a failure, so it leaves a report too.
  const int id = getNextId ? getNextId() : -1;
  if (id != -1) return id;
  const double end = platform::delphi::Now();
  const int code = engineError ? engineError() : 0;
  const char* pattern = "mm/dd/yyyy hh:nn:ss";
  WriteClaimActivityLog(core, "--- Start GetNextID Failed Report ---");
  WriteClaimActivityLog(core, "Caller : " + std::string(caller));
  WriteClaimActivityLog(core, "Start  : " + platform::delphi::FormatDateTime(pattern, start));
  WriteClaimActivityLog(core, "End    : " + platform::delphi::FormatDateTime(pattern, end));
  WriteClaimActivityLog(core, "Error  : " + std::to_string(code));
  WriteClaimActivityLog(core, "--- End GetNextID Failed Report ---");
  return -1;
}

int GetNextIDLogged(const Core& core, CODE4 engine, std::string_view dataDir, int counter, std::string_view caller) {
  // The error code is wrapped in a lambda so that it is read after the counter call has failed,
  // not while the arguments are built.
  return GetNextIDLogged(
      core, [&] { return common::GetNextID(engine, dataDir, counter); },
      [&] { return code4errorCode(engine, -5); }, caller);
}

std::string NetworkAnalyzerTriggerLine(std::string_view computerName) {
  return (computerName.empty() ? std::string("<UNKNOWN>") : std::string(computerName)) + " : Trigger @ " +
         platform::delphi::FormatDateTime("mm/dd/yyyy hh:nn:ss", platform::delphi::Now());
}

bool FireNetworkAnalyzerTrigger(const Core& core, std::string_view msg) {
  bool ok = true;
  const std::string trigger = triggerFilePath(core);
  const std::string errorFile = platform::toSlashes(core.settings.CodebaseErrorFile);
  // The trigger line must not land in the engine's error file. The names are compared without
  // regard to case, then samePath is asked about differing spellings. When the trigger name is
  // empty or is that file, nothing is appended and the result stays true.
  const bool isErrorFile = platform::equalsIgnoringAsciiCase(trigger, errorFile) ||
                           (!trigger.empty() && !errorFile.empty() && platform::samePath(trigger, errorFile));
  if (!trigger.empty() && !isErrorFile) {
    ok = appendLine(platform::resolvePath(trigger), NetworkAnalyzerTriggerLine(platform::hostName()) + "\r\n");
  }
  WriteClaimActivityLog(core, "Network Analyzer Triggered [" + std::string(msg) + "]");
  return ok;
}

std::string LogAndShowUnexpectedError(const Core& core, platform::UserInteraction& interaction,
                                      std::exception_ptr error) {
  std::string message = "Unexpected error of an unknown kind";
  // An exception_ptr can be looked into only by rethrowing it. A null pointer, or a thrown value
  // that is no std::exception, leaves the default text in place.
  if (error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      message = e.what();
    } catch (...) {
    }
  }
  WriteClaimActivityLog(core, "ERROR: " + message);
  interaction.message(message, platform::MessageKind::error);
  return message;
}

// Keeps references, so core and interaction must outlive the handler.
DataDictHandlers::DataDictHandlers(const Core& core, platform::UserInteraction& interaction)
    : core_(core), interaction_(interaction) {}

void DataDictHandlers::report(std::string_view message, bool show) {
  // Without a '.' find gives npos and the whole name is kept; "BCCLAIM.DBF" becomes "BCCLAIM".
  const std::string table = currentTable_.substr(0, currentTable_.find('.'));
  const std::string line = table + " - " + std::string(message);
  WriteActivityLog(core_, kInstitutionalActivityLog, line);
  WriteActivityLog(core_, kProfessionalActivityLog, line);
  errorOccurred_ = true;
  if (show) interaction_.message(line, platform::MessageKind::error);
}

void DataDictHandlers::DataDictionaryError(const std::exception& error) {
  // The data layer's errors are the engine's; any other failure is shown too.
  const bool engine = dynamic_cast<const dbaccess::ECBError*>(&error) != nullptr;
  report(error.what(), !engine);
}

namespace {

// The message of whatever was thrown.
std::string runErrorText(std::exception_ptr error) {
  // Rethrowing a null pointer is undefined, so callers pass only one that holds an error.
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unexpected error of an unknown kind";
  }
}

}  // namespace

void DataDictHandlers::DataDictionaryError(std::exception_ptr error) {
  if (!error) return;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    // The other overload decides by type whether to show the error; a thrown value such as 42 goes
    // to the branch below and is shown.
    DataDictionaryError(e);
  } catch (...) {
    report(runErrorText(std::current_exception()), true);
  }
}

void DataDictHandlers::LogRunError(std::exception_ptr error) {
  if (error) report(runErrorText(error), false);
}

}  // namespace core
