// The payer file's answer to a payer ID typed into a payer column: the
// payer under the claim's LOB first when the column asks for it, then
// under any LOB; the placeholder ID "99999" is never looked up across LOBs.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "reference/parties/lookups/party_records.h"

namespace claims::header {

inline constexpr std::string_view kNeverLookedUpPayerId = "99999";

enum class PayerMatch { Unique, Several, None };

// Reads the payer file: true when at least one payer qualifies; the
// selection's Found only when exactly one does.
using PayerRetrieve =
    std::function<bool(const std::string& id, const std::string& lob, reference::parties::TPayerSelection& payer)>;

struct ColumnRetrieval {
  bool underClaimLobFirst = false;  // the column tries the claim's LOB first
  bool placeholderUnderClaimLob = false;  // "99999" is looked up under the claim's LOB
};

// A first try under the claim's LOB counts only when it is unique; the try
// under any LOB counts when any payer qualifies.
PayerMatch RetrieveColumnPayer(const std::string& id, const std::string& claimLob, ColumnRetrieval rules,
                               const PayerRetrieve& retrieve, reference::parties::TPayerSelection& payer);

}  // namespace claims::header
