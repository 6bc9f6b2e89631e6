// The LOB-filtered code pickers without their widgets: the option and
// result records, the four list builders that fill a private work table,
// and the revenue picker's filter panel, type-ahead and order switch.
#pragma once

#include <string>

#include "reference/codes/assignments/dyna_work_table.h"
#include "reference/codes/lookups/code_records.h"

namespace reference::codes::pickers {

using assignments::DynaWorkTable;

using codes::TRevCodeSelection;
using codes::TRevCodeSelectionOptions;

struct TModifierSelectionOptions {
  bool Institutional = false;
  std::string LOB;
  std::string StartModifier;
};

struct TCodeSelectionOptions {
  std::string LOB;
  std::string CodeType;
  std::string TOB;
  std::string StartCode;
};

struct TPosSelectionOptions {
  std::string LOB;
  std::string StartCode;
};

// Each builds the list afresh in the work table (a new "dyna" file) and
// positions it on the start code with a soft seek, else on its first row.
void BuildRevenueCodeList(DynaWorkTable& work, const TRevCodeSelectionOptions& options);
void BuildModifierList(DynaWorkTable& work, const TModifierSelectionOptions& options);
void BuildCodeList(DynaWorkTable& work, const TCodeSelectionOptions& options);
void BuildPosList(DynaWorkTable& work, const TPosSelectionOptions& options);

// "Condition Codes Selection" ... or "Codes Selection".
std::string CodeSelectionCaption(const std::string& codeType);

enum class RevenueFilter { ShowAll, StartingCodes, ContainingDesc };

// The revenue dialog's filter panel over its work table.
class RevenueFilterPanel {
 public:
  explicit RevenueFilterPanel(DynaWorkTable& work) : work_(work) {}
  RevenueFilter Option() const { return option_; }
  const std::string& CodeText() const { return code_; }
  // A radio click: empties both texts and applies.
  void Choose(RevenueFilter option);
  void CodeTextChanged(const std::string& text);
  void ApplyContaining(const std::string& text);
  // A letter or digit in the grid: true when it goes on to txtCode (the
  // "starting with" filter is chosen again); false in description order.
  bool TypedInGrid();
  // F3: "show all", then the other order.
  void SwitchOrder();
  bool ByCode();

 private:
  void Apply();
  DynaWorkTable& work_;
  RevenueFilter option_ = RevenueFilter::ShowAll;
  std::string code_, desc_;
};

}  // namespace reference::codes::pickers
