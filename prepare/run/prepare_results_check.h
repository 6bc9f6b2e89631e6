// The check after the library wrote a file: the day's runs in the
// transmission log refuse one that repeats an earlier run of the day, and
// give the run its log file name ("BC" + yymmdd + "." + the day's sequence).
#pragma once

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
class PrepareMessageSink;

// A day holds runs 001 to 999.
inline constexpr int kLastRunOfADay = 999;

// logTable: the kind's transmission log, open and locked by the run. True:
// the log file name is in the request. False: a refused run (its output file
// deleted) or an error, reported either way.
bool ValidatePrepareResults(core::Core& core, const PrepareFamily& family, PrepareMessageSink& messages,
                            common::TPrepareClaimsRequest& request, dbaccess::TCBTable& logTable);

}  // namespace prepare::run
