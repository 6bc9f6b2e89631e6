// What tells the institutional and the professional claim apart for the edit
// cycle: the header table and its shared slot, the claim tag, the counter of
// new numbers, the record-set routines of the kind, its log and trace name,
// its processing setting and its claim list's table slot.
#pragma once

#include <cstdint>

#include "core/core_state.h"
#include "core/recordsets/record_set_helpers.h"

namespace claims::framework {

// The texts the cycle shows or logs.
namespace cycle_texts {
inline constexpr const char* kNotFound = "Unable to locate claim record (";
inline constexpr const char* kNotFoundTail = "). This claim may have been deleted by another user. ";
inline constexpr const char* kLockFailed =
    "Unable to lock the requested claim. This claim may be locked by another user. ";
inline constexpr const char* kPreserveFailed = "Unable to preserve the claim table record.";
inline constexpr const char* kDiscardFailed = "Unable to save the claim table record changes.";
inline constexpr const char* kPurgeCleanupFailed = "Unable to perform claim table record cleanup.";
inline constexpr const char* kPurgeFailed = "Unable to purge the claim table record during cleanup.";
inline constexpr const char* kRestoreFailed = "Unable to restore the original claim table record.";
inline constexpr const char* kCleanupFailed = "Unable to cleanup temporary claim table record.";
inline constexpr const char* kNewPurgeFailed = "Unable to purge the cancelled claim table record during cleanup.";
inline constexpr const char* kUnlockedTail = "(): Claim was unlocked unexpectedly.";
}  // namespace cycle_texts

// What a kind's cycle says; documents other than claims (eligibility
// requests) bring their own.
struct CycleTexts {
  const char* NotFound = cycle_texts::kNotFound;
  const char* NotFoundTail = cycle_texts::kNotFoundTail;
  const char* LockFailed = cycle_texts::kLockFailed;
  const char* PreserveFailed = cycle_texts::kPreserveFailed;
  const char* DiscardFailed = cycle_texts::kDiscardFailed;
  const char* PurgeCleanupFailed = cycle_texts::kPurgeCleanupFailed;
  const char* PurgeFailed = cycle_texts::kPurgeFailed;
  const char* RestoreFailed = cycle_texts::kRestoreFailed;
  const char* CleanupFailed = cycle_texts::kCleanupFailed;
  const char* NewPurgeFailed = cycle_texts::kNewPurgeFailed;
  const char* UnlockedTail = cycle_texts::kUnlockedTail;
  // The routines named in the unlocked-unexpectedly message.
  const char* ShowRoutine = "ShowClaim";
  const char* EnterRoutine = "EnterClaim";
  // The document as the activity log lines name it ("Claim 12: ...").
  const char* Document = "Claim";
  // A new document whose preparation failed and was taken out again:
  // NewRemovedHead + number + NewRemovedTail, logged, and shown unless the
  // preparation's own message is the only one the user gets.
  const char* NewRemovedHead = "The new claim (";
  const char* NewRemovedTail = ") could not be prepared; its rows were removed.";
  bool ShowNewRemoved = true;
};

inline constexpr CycleTexts kClaimCycleTexts{};

struct ClaimKindDescription {
  using Numbered = bool (*)(const core::recordsets::RecordSetContext&, long number);
  using OnHeader = bool (*)(const core::recordsets::RecordSetContext&, long number, DATA4 header);
  using Delete = bool (*)(const core::recordsets::RecordSetContext&, long number, DATA4 header, bool checkExists);

  bool Institutional = true;
  const char* HeaderTable = "";   // BCCLAIM, BSCLAIM
  std::uint8_t SharedSlot = 0;    // the header's shared table slot
  const char* ClaimTag = "";      // the tag the entry points seek by
  int ClaimCounter = 0;           // the system counter that numbers new claims
  const char* ActivityLog = "";   // BCCLMACT.LOG, BSCLMACT.LOG
  // The trace name of the debug-mode lines ("Inst"); nullptr: no trace lines.
  const char* TraceName = nullptr;

  Numbered Preserve = nullptr;
  Numbered Discard = nullptr;
  Numbered Cleanup = nullptr;
  OnHeader Restore = nullptr;
  Delete Remove = nullptr;

  // Section Claim: a non-interactive run may mark non-fatal claims ERR.
  bool (*AllowProcessSaveWithERR)(const core::Settings&) = nullptr;
  // The claim list's table handed over for a ShowClaim over the list table.
  dbaccess::TCBTable* core::Core::*ListTableSlot = nullptr;
  const CycleTexts* Texts = &kClaimCycleTexts;
};

const ClaimKindDescription& InstitutionalClaimKind();
const ClaimKindDescription& ProfessionalClaimKind();

}  // namespace claims::framework
