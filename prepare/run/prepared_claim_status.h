// The commit of a prepare run, in numbered stages: the zip archive of the
// output file, the copies of the process table for the result reports and
// the detail archive, every prepared claim (and attachment) marked
// transmitted with its serial, batch and trace number, the transmission log
// row, and the last-prepare keys. Each copy is written through a temporary
// name; the claims are marked before the log row is written, so a run killed
// in between is found unlogged by the recovery with its marker and table.
#pragma once

#include <string>

#include "common/claim_trace_number.h"

#include "platform/delphi/date_time.h"

namespace core {
class Core;
}
namespace common {
struct TPrepareClaimsRequest;
}
namespace dbaccess {
class TCBTable;
}

namespace prepare::run {

struct PrepareFamily;
struct TLocalPrepareClaimsInfo;
class PrepareMessageSink;

// "yyyymmdd" of the run date, the claim number "%-10.10d", and the kind's letter.
using common::ClaimTraceNumber;

// logTable: the kind's transmission log, open and locked by the run.
bool UpdatePreparedClaimStatus(core::Core& core, const PrepareFamily& family, PrepareMessageSink& messages,
                               common::TPrepareClaimsRequest& request, const TLocalPrepareClaimsInfo& info,
                               dbaccess::TCBTable& logTable);

// The kind's LastXxxPrepareLOB, PayerID and (when runStart is not zero) Date
// in the server's KESTR32.INI.
void SaveLastPrepareInfo(core::Core& core, const PrepareFamily& family, const std::string& lob,
                         const std::string& payerId, platform::delphi::TDateTime runStart);

}  // namespace prepare::run
