// Joins the recurring groups to the professional claim form: the enter,
// exit and click handlers of their controls, the page tops their bindings
// are counted from, the form's hooks for a new claim, the scatter and a
// new current line, the rows the error display asks for, and the provider
// roles the provider fills reach.
#pragma once

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "claims/framework/control_table.h"
#include "claims/professional/form/professional_form_context.h"
#include "claims/professional/recurring/recurring_groups.h"
#include "claims/professional/recurring/role_groups.h"

namespace claims::professional::recurring {

class RecurringGroups {
 public:
  explicit RecurringGroups(form::ProfessionalFormContext& ctx);

  // By name: "ClmPwk", "ClmNote", "ClmToothStatus", "PayerInsRefNo1".."3",
  // "LinePwk", "LineNote", "LineMiscRefNo"; nullptr for none.
  RowGroupPort* Find(std::string_view name);
  RowGroupPort* ByControl(std::string_view control);
  ProviderRoleGroups& roles() { return roles_; }

  // The payer's reference IDs deleted and emptied (the payer is cleared).
  void RemovePayerInsRefNoRows(int payer);
  // A line filled from another: its paperwork, notes, reference numbers,
  // role identifiers and names copied, each group shown from its start.
  void CopyLineGroups(int fromLine, int toLine);

  // A new claim: every group back to its first page with nothing selected,
  // bound to the working copy's slots. The slots are emptied by the working
  // copy's own reset, which comes first.
  void Reset();
  void ShowClaimGroups();
  void LineChanged(int line);
  // The top (or shown slot) of the group a binding belongs to; -1 for none.
  int PageTopOf(const framework::LinkedBinding& binding);

 private:
  form::ProfessionalFormContext& ctx_;
  std::vector<std::unique_ptr<RowGroupPort>> groups_;
  ProviderRoleGroups roles_;
  // Found once for the bindings' page tops: the groups of the RE types and
  // "MSCL", and the payers' "MSCP" groups.
  std::array<RowGroupPort*, 6> byType_{};
  std::array<RowGroupPort*, 3> payerRefs_{};
};

RecurringGroups& RegisterRecurringGroups(form::ProfessionalFormContext& ctx, const framework::ControlTable& table);
// The groups registered for a form (nullptr for none).
RecurringGroups* RegisteredRecurringGroups(const form::ProfessionalFormContext& ctx);

}  // namespace claims::professional::recurring
