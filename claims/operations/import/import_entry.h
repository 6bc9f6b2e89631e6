// The entries the claim menus and the scheduler call: ExecuteUB92ClaimImport
// and Execute1500ClaimImport. Interactive runs show the dialog (installed by
// the Qt side); unattended runs work without one.
#pragma once

#include <functional>
#include <string>

#include "common/claim_import_records.h"

namespace core {
class Core;
}

namespace claims::operations::import {

struct ClaimImportKind;

// The unattended run: an empty FileName takes the last map (method 0) or EMC
// file (method 2). Messages go to the activity log only.
bool RunUnattendedImport(core::Core& core, const ClaimImportKind& kind, const std::string& fileName,
                         common::TClaimImportRequest& request, const std::function<bool()>& checkDefaultPrinter = {});

// The interactive dialog of a kind: true when it ended with its Close button.
using InteractiveImport = std::function<bool(const ClaimImportKind& kind, common::TClaimImportRequest* request)>;

// Puts both kinds' entries into the neighbour services' slots.
void InstallClaimImport(InteractiveImport interactive, std::function<bool()> checkDefaultPrinter);

// The claim menu's Import button: the right, then the interactive entry with
// a request of the menu's own.
void ImportClaimsFromMenu(bool institutional);

// The claim menu's opening ends an import run whose process died (under the
// claim import lock; when another user holds it, a later opening does).
// A reversal killed half way is finished there too.
void EndInterruptedImportRuns(bool institutional);

// Ends what a killed import or reversal of the kind left; the caller holds
// the claim import lock.
void FinishInterruptedImportWork(bool institutional);

// The claim menus' "&Reverse Claim Import": the utility runs under the claim
// import lock (refused with a message while another holds it), after what a
// killed import or reversal of the kind left has been ended.
void ReverseClaimImportFromMenu(bool institutional, const std::function<void()>& utility);

}  // namespace claims::operations::import
