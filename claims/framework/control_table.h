// A claim form as data: one row per control, in the order the form is built
// and tabbed through. Repeated rows (code cells, line rows, payer panels) are
// written once as a stem and expanded by a count, so the form's layout, its
// bindings and its tags live in one table that a test can check.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "claims/framework/name_index.h"

namespace claims::framework {

enum class ControlClass {
  Edit,       // bound text edit
  DateEdit,   // bound date edit
  NumEdit,    // bound numeric edit
  PhoneEdit,  // bound phone edit
  Memo,
  ComboBox,
  CheckBox,
  Label,
  Button,
  Page,       // a page of a page control (parent = the page control)
  PageControl,
  Panel,
  Anchor,     // hidden one-character surrogate (…SZ, …SN, …NS): a rule target only
};

// A class that edits a value.
bool IsDataClass(ControlClass cls);

enum class TextCase { Normal, Upper, Lower };

// What the form hooks onto a control; combined as bits.
enum HandlerRole : unsigned {
  hrNone = 0,
  hrEnter = 1u << 0,   // common field-enter handler
  hrExit = 1u << 1,    // common field-exit handler
  hrLookup = 1u << 2,  // lookup popup (the tag's lookup kind says which)
  hrChange = 1u << 3,
  hrClick = 1u << 4,
  hrOwnEnter = 1u << 5,  // a handler of its own instead of the common one
  hrOwnExit = 1u << 6,
};

struct GridPlace {
  int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
};

struct ControlSpec {
  std::string name{};
  ControlClass cls = ControlClass::Edit;
  std::string parent{};  // page or panel; empty = the form itself
  int tabOrder = -1;   // -1: takes no focus by Tab
  GridPlace place{};
  std::uint32_t tag = 0;     // built with core::forms::MakeControlTag
  std::string linkedField{};   // child binding, e.g. "CD_CODE(1),C"
  std::string fieldName{};     // header binding through the master panel
  int length = 0;            // characters; 0 = the field's width
  int decimals = 0;
  TextCase textCase = TextCase::Normal;
  std::string mask{};          // edit mask, empty for none
  std::string caption{};       // labels, buttons, pages
  unsigned handlers = hrNone;
  // Rows of a group: the group's name and the 1-based row (0 = no row).
  std::string rowGroup{};
  int rowNumber = 0;
  // Why a number control shows fewer decimals or places than its field
  // (empty: it shows the field as it is).
  std::string shownNarrowerBecause{};
};

// One column of a repeated row. In name, linkedField, fieldName and caption
// "#" stands for the row number; the tag's group gets tagGroupStep × (row-1)
// added (line rows 200-207 step 1, code cells step 0).
struct RowColumn {
  ControlSpec cell{};
  int tagGroupStep = 0;
};

struct RowStem {
  std::string group{};         // the rows' group name
  std::vector<RowColumn> columns{};
  int count = 0;
  int firstGridRow = 0;      // grid row of row 1; rows go down one by one
  bool firstRowFlag = true;  // the first control of row 1 carries the first-row tag flag
};

class ControlTable {
 public:
  explicit ControlTable(std::string formName = {}) : form_(std::move(formName)) {}

  const std::string& formName() const { return form_; }

  // Appends one control; a tab order of -2 takes the next free one.
  ControlSpec& add(ControlSpec spec);
  // Appends count rows of the stem, row by row, each row's data controls
  // taking consecutive tab orders after the last one given.
  void addRows(const RowStem& stem);

  const std::vector<ControlSpec>& controls() const { return controls_; }
  const ControlSpec* find(std::string_view name) const;
  // The controls of one row of a group, in table order.
  std::vector<const ControlSpec*> row(std::string_view group, int rowNumber) const;
  int rowCount(std::string_view group) const;

  static constexpr int kNextTabOrder = -2;

 private:
  int nextTabOrder() const;
  void indexLast();
  std::string form_;
  std::vector<ControlSpec> controls_;
  // Name to position, the first control of a name winning: forms look their
  // controls up by name on every pass over a claim.
  NameIndex byName_;
};

// "#" replaced by the number.
std::string ExpandRowText(std::string_view text, int rowNumber);

}  // namespace claims::framework
