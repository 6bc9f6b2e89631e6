// The professional form's own checks, reported like the edit engine's
// runs (a count, the messages, "|0|" for a fatal first message): the local
// checks of every field exit and save pass (LOB, billing provider, future
// dates, dates before 1880), and the claim checks of the save passes (the
// billing provider on file, the line count of the LOB, a payer of the LOB,
// the line charges against the total, line adjustments without their SVD
// line).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "claims/framework/control_table.h"
#include "claims/professional/form/professional_form_context.h"

namespace core {
class Core;
}

namespace claims::professional::field_exit {

struct ClaimCheckSettings {
  bool skipDateVersusTodayCheck = false;
  bool skipAncientDateCheck = false;
  bool enforceMaxClaimLineLimit = true;
  void Load(const core::Core& core);
};

class ClaimFieldChecks {
 public:
  ClaimFieldChecks(form::ProfessionalFormContext& form, const framework::ControlTable& table);

  ClaimCheckSettings settings;
  // Today as a date (default: the local clock).
  std::function<double()> today;
  // Whether payer slot 0-2 holds data (the form's main payer groups).
  std::function<bool(int slot)> payerHasData;
  // A LOB of the professional lists (default: IsDefinedLob).
  std::function<bool(std::string_view lob)> isDefinedLob;

  int RunLocalFieldChecks(std::string_view control, std::string& messages, std::string& fatalList, int lineIndex,
                          int svdIndex);
  int RunClaimFieldChecks(std::string_view control, std::string& messages, std::string& fatalList, int lineIndex,
                          int svdIndex, int casIndex);

 private:
  // The control's table field is a date field.
  bool IsDateField(std::string_view control);
  // The date a check reads for the control (0 for none), and its message words.
  double CheckedDate(std::string_view control, int lineIndex, int svdIndex);
  bool BillingProviderValid();
  bool LineCountExceeded(std::string& messages);
  bool NoPayerMatchesLob();
  bool LineChargesDiffer(std::string& messages);
  bool CasWithoutSvdLine(int lineIndex, int svdIndex, int casIndex);

  form::ProfessionalFormContext& form_;
  const framework::ControlTable& table_;
};

// The "#,##0.00;(#,##0.00)" and "$#,##0.00;($#,##0.00)" texts of an amount.
std::string FormatAmount(double value, bool dollar);

}  // namespace claims::professional::field_exit
