// Errors that concern the database and the site's operation: logged to the
// claim activity logs before they are shown, database errors with their
// advice texts and the reindex mark, the counter failure report, the network
// analyzer trigger, and the error handler of the reindex and pack runs.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "core/core_state.h"
#include "platform/engine/include/engine4.h"
#include "platform/interaction/interaction.h"

namespace core {

// Writes msg to BCCLMACT.LOG and/or BSCLMACT.LOG, then shows it; returns the
// button chosen (OK for a box with only OK).
platform::ModalResult ShowLoggedMessage(const Core& core, platform::UserInteraction& interaction,
                                        std::string_view msg, platform::MessageKind kind,
                                        platform::Buttons buttons, int helpContext, bool logInstitutional,
                                        bool logProfessional);

// msg followed by the consistency, advice and support texts, as shown and logged.
std::string DatabaseErrorText(const Core& core, std::string_view msg);

// Marks the run for a reindex at the next start, fires the trigger in
// database debug mode, and shows and logs DatabaseErrorText.
void LogAndShowDatabaseError(Core& core, platform::UserInteraction& interaction, std::string_view msg);
void LogAndShowDatabaseError(std::string_view msg);  // core(), current interaction

// Issues the next number of a system counter through getNextId (the
// counter service); on -1 writes the failure report with the caller's name
// and the engine's current error code (read, not cleared) to both logs.
using NextIdFunction = std::function<int()>;
using EngineErrorFunction = std::function<int()>;
int GetNextIDLogged(const Core& core, const NextIdFunction& getNextId, const EngineErrorFunction& engineError,
                    std::string_view caller);

// The same on the system counters of the data folder, with the engine's
// current error code in the report.
int GetNextIDLogged(const Core& core, CODE4 engine, std::string_view dataDir, int counter, std::string_view caller);

// The trigger line: computer name (or "<UNKNOWN>"), " : Trigger @ " and the
// date and time "MM/DD/YYYY HH:MM:SS".
std::string NetworkAnalyzerTriggerLine(std::string_view computerName);

// Appends the trigger line to NetworkAnalyzerTriggerFile unless that is the
// engine's error file, and logs "Network Analyzer Triggered [msg]". False
// when the trigger file could not be written (the log line is written anyway).
bool FireNetworkAnalyzerTrigger(const Core& core, std::string_view msg);

// For the exception hook of the main window: an error that reaches it is
// written to both claim activity logs as "ERROR: " + its message and shown,
// whatever its kind, so that no failure passes without a word. Returns the
// message.
std::string LogAndShowUnexpectedError(const Core& core, platform::UserInteraction& interaction,
                                      std::exception_ptr error);

// The application-wide error handler while a reindex or pack run works.
// Engine errors are logged (not shown) with the current table's name; any
// other error is logged and shown, since it is just as much a failure of the
// run. Either way the run's error flag is set, so it cannot end as a success.
class DataDictHandlers {
 public:
  DataDictHandlers(const Core& core, platform::UserInteraction& interaction);

  // The file the run works on ("BCCLAIM.DBF"); logged up to its first '.'.
  void setCurrentTableName(std::string name) { currentTable_ = std::move(name); }

  void DataDictionaryError(const std::exception& error);
  // For a catch (...) of a run: whatever was thrown.
  void DataDictionaryError(std::exception_ptr error);
  // An error that ends the whole run: logged and counted, not shown (the
  // run shows its own message).
  void LogRunError(std::exception_ptr error);

  bool errorOccurred() const { return errorOccurred_; }
  void clearError() { errorOccurred_ = false; }

 private:
  void report(std::string_view message, bool show);

  const Core& core_;
  platform::UserInteraction& interaction_;
  std::string currentTable_;
  bool errorOccurred_ = false;
};

}  // namespace core
