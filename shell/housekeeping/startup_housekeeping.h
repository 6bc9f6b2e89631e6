// The start-up housekeeping chain run at the end of main window creation,
// and the two notices of the main window's first activation. Plain C++: the
// messages go through the user interaction, the work through replaceable
// services.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "core/core_state.h"

namespace platform {
class UserInteraction;
}

namespace core {
class UserAccessControl;
}

namespace shell {

inline constexpr int kHousekeepingStepCount = 20;

// The work the chain runs; each can be replaced (tests run without the real
// pieces). A failing step returns False.
struct HousekeepingServices {
  // The patient table (shared slot 2) has PT_ANSICVT.
  std::function<bool()> patientFileConverted;
  // The payer table (shared slot 3) has PAYSOURCE, 3 characters wide.
  std::function<bool()> payerFileConverted;
  std::function<void()> cleanUpTempFiles;
  // Rolls back the documents whose edits did not end (the program was
  // stopped during them) before the steps read any of them.
  std::function<void()> rollBackInterruptedEdits;
  // Puts right what runs that died half-way left, before anything reads it.
  std::function<void()> recoverInterruptedRuns;
  // Operation locks of the access-lock file by type (no bypass warning):
  // True when obtained.
  std::function<bool(int lockType)> acquireLock;
  std::function<void(int lockType)> releaseLock;
  // The twenty steps of the table, by step number - 1.
  std::array<std::function<bool()>, kHousekeepingStepCount> steps;
  // SynchronizeAllSystemIDs for both claim types.
  std::function<void(bool& lockBusy, std::string& errorText)> synchronizeSystemIds;
  // CheckClaimTableSizes of the data folder.
  std::function<void(bool& limitReached, std::string& warning)> checkClaimTableSizes;
};

// The real work on core() and the main database, with the locks of `access`.
HousekeepingServices DefaultHousekeepingServices(core::UserAccessControl& access);

// Which lock a step needs (0: none) and whether its settings let it run.
int HousekeepingStepLock(int step);
bool HousekeepingStepEnabled(const core::Settings& settings, int step);
// The failure text of a step as shown (steps 3 to 20 with SupportPersistText).
std::string HousekeepingStepMessage(const core::Settings& settings, int step);

// True: the start goes on. The first failing step ends the chain with its
// message; a step whose lock was not obtained, or whose settings are off,
// counts as done. The locks taken are released in every case.
bool RunStartupHousekeeping(core::Core& core, platform::UserInteraction& interaction,
                            const HousekeepingServices& services);
// On core(), the current interaction and DefaultHousekeepingServices of
// `access` (no argument: the process's core::userAccess()).
bool RunStartupHousekeeping(core::UserAccessControl& access);
bool RunStartupHousekeeping();

// The interactive edit debugging notice (first activation).
void ShowEditDebugNotice(const core::Core& core, platform::UserInteraction& interaction);
void ShowEditDebugNotice();

// The claim archiving advice (first activation). recordCount(counterType)
// gives the physical record count of a claim header table (counter 2
// institutional, 6 professional); openHelpContext opens help topic 25 on Yes.
using RecordCountFunction = std::function<int(int counterType)>;
using HelpContextFunction = std::function<void(int context)>;
void CheckClaimArchivingAdvice(core::Core& core, platform::UserInteraction& interaction,
                               const RecordCountFunction& recordCount, const HelpContextFunction& openHelpContext);
// On core(), the main engine and the current interaction.
void CheckClaimArchivingAdvice(const HelpContextFunction& openHelpContext = {});

}  // namespace shell
