// The revenue-code rule of a line of business and type of bill, from the most
// specific REVL row to the most general.
#include "common/text_util.h"
#include "core/sharedtables/submitter_lists.h"
#include "dbaccess/cb_table.h"
#include "edits/edit_session.h"
#include "edits/functions/function_support.h"

namespace edits {
namespace {

// "IP", "OP" or empty.
std::string TobClass(std::string_view lob, std::string_view tob2) {
  if (ClaimEditSessionActive()) {
    const ClaimEditSession& session = claimEditSession();
    const std::string probe = "|" + FitWidth(lob, 3) + "|" + std::string(tob2) + "|";
    if (session.InpatientTobList.find(probe) != std::string::npos) return "IP";
    if (session.OutpatientTobList.find(probe) != std::string::npos) return "OP";
    return {};
  }
  std::string inpatient, outpatient;
  core::GetLobTobLists(std::string(lob), inpatient, outpatient);
  const std::string probe = "|" + std::string(tob2) + "|";
  if (inpatient.find(probe) != std::string::npos) return "IP";
  if (outpatient.find(probe) != std::string::npos) return "OP";
  return {};
}

}  // namespace

bool LookupRevenueCodeFlag(dbaccess::TCBTable& revenueRules, std::string_view lob, std::string_view tob,
                           std::string_view revenueCode, const std::string& fieldName, bool defaultValue) {
  const std::string tob2 = FitWidth(tob.substr(0, std::min<std::size_t>(2, tob.size())), 2);
  const std::string code = PadRight(revenueCode, 4);
  // Most revenue codes have no rule at all; outside a session classifying
  // the bill type reads the type-of-bill table, so look first.
  const std::string keyTag = revenueRules.GetTagName();
  revenueRules.SetTag("BY_REVCD");
  const bool anyRule = revenueRules.Seek(code);
  revenueRules.SetTag(keyTag);
  if (!anyRule) return defaultValue;
  std::string kind;
  bool classified = false;
  auto classOfBill = [&]() -> const std::string& {
    if (!classified) kind = TobClass(lob, tob2);
    classified = true;
    return kind;
  };
  const std::string ownLob = PadRight(lob, 3);
  const std::string allLobs(3, ' ');
  for (const std::string* l : {&ownLob, &allLobs}) {
    if (revenueRules.Seek(*l + code + tob2)) return revenueRules.FieldAsBoolean(fieldName);
    if (!classOfBill().empty() && revenueRules.Seek(*l + code + kind)) return revenueRules.FieldAsBoolean(fieldName);
    if (revenueRules.Seek(*l + code + "  ")) return revenueRules.FieldAsBoolean(fieldName);
  }
  return defaultValue;
}

}  // namespace edits
