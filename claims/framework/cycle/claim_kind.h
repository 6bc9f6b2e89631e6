// What tells the institutional and the professional claim apart for the edit
// cycle: the header table and its shared slot, the claim tag, the counter of
// new numbers, the record-set routines of the kind, its log and trace name,
// its processing setting and its claim list's table slot.
#pragma once

#include <cstdint>

#include "core/core_state.h"
#include "core/recordsets/record_set_helpers.h"

namespace claims::framework {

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
};

const ClaimKindDescription& InstitutionalClaimKind();
const ClaimKindDescription& ProfessionalClaimKind();

}  // namespace claims::framework
