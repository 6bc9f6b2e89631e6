// The file header record 01 and, for ANSI output, the submitter contact
// records 0201 and 0202 that follow it. The run has closed the open group,
// set the serial and reloaded the claim's submitter and COMM records.
#pragma once

#include "libs/instprepare/record_context.h"
#include "libs/prepcore/edi_contact_list.h"

namespace instprepare {

// Writes 01 (0201, 0202) and keeps the file header state of the run.
void WriteFileHeaderRecord(const ClaimRecordContext& ctx);

// The six contact entries of the current submitter, after the receiver's
// rewrite of its EDI contacts and vendor (made in the submitter record).
prepcore::EdiContactList BuildSubmitterContactList(InstitutionalRunState& run);

}  // namespace instprepare
