// The tables the claim list actions open: the header table the list works
// on (the archive's in archive view), read again through its claim tag.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "claims/operations/list/actions/claim_action_rules.h"
#include "core/recordsets/record_set_helpers.h"

namespace core {
class Core;
}
namespace dbaccess {
class TCBTable;
}

namespace claims::operations::list {

class ClaimActionPrompts;
struct CheckedClaim;
struct ClaimActionResult;

// Where ProcessClaimTable points: the main database's header table, or the
// open archive's header while the list shows the archive.
struct ClaimHeaderTable {
    std::string database;  // "cdbOrb", or the archive's database
    std::string alias;     // "BCCLAIM" / "BSCLAIM", or "BXCLAIM"
    static ClaimHeaderTable Live(bool professional);
};

const char* ClaimResponseAlias(bool professional);

// The archive switch of the claim tables, used in archive view.
struct ClaimTableSwitchCalls {
    std::function<bool()> toArchive;
    std::function<void()> back;
};

// In archive view the claim tables point at the archive for the scope's
// life; the work runs only when ok().
class ClaimTableSwitchScope {
public:
    ClaimTableSwitchScope(const ClaimTableSwitchCalls& calls, bool archiveView);
    ~ClaimTableSwitchScope();
    ClaimTableSwitchScope(const ClaimTableSwitchScope&) = delete;
    ClaimTableSwitchScope& operator=(const ClaimTableSwitchScope&) = delete;
    bool ok() const { return ok_; }

private:
    const ClaimTableSwitchCalls& calls_;
    bool switched_ = false;
    bool ok_ = true;
};

// Opens a table of the list's database on a tag, at the top.
void OpenClaimTable(dbaccess::TCBTable& t, const std::string& database, const std::string& alias, const char* tag);
// The header record's fields the rules test.
ClaimRowState ClaimStateOf(dbaccess::TCBTable& header);
// The record sets work in the session of the caller's header table.
core::recordsets::RecordSetContext RecordSetContextOf(const core::Core& core, const dbaccess::TCBTable& header);

// A new claim number from the claim type's counter (institutional in debug
// mode through the logged request with the caller's text); -1 after the
// message "Unable to generate a unique claim number." (text as given).
long NextClaimNumber(const core::Core& core, bool professional, const dbaccess::TCBTable& header,
                     const std::string& debugCaller, const std::string& failureText);

// The selected claim: seek and test (else the single-claim warning), lock
// with the lock message, work, unlock. work returns true when it changed it.
enum class SelectedClaimOutcome { Worked, Ineligible, NotLocked };
SelectedClaimOutcome RunOnSelectedClaim(ClaimActionPrompts& prompts, dbaccess::TCBTable& header, long claim,
                        const std::function<bool(const ClaimRowState&)>& test, const std::function<bool()>& work,
                        ClaimActionResult& result);

enum class ClaimVisit { Changed, Skipped, Stop };

// The checked claims in list order with the display suspended and the
// progress line after each (ESC asks to stop). On every way out, close runs
// first (a batch ends there), then the line is cleared and the display
// resumed; claims skipped give the closing warning.
void RunOverCheckedClaims(ClaimActionPrompts& prompts, const std::vector<CheckedClaim>& checked,
                          ClaimActionResult& result, const std::function<ClaimVisit(std::size_t, long)>& visit,
                          const std::function<void()>& close = {});

}  // namespace claims::operations::list
