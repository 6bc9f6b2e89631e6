// The recurring row groups of the professional claim form: the claim's
// paperwork ("PWC"), notes ("NKC") and tooth status ("TSC"), each payer's
// reference IDs ("MSCP"), and the current line's paperwork ("PWL"), notes
// ("NKL") and reference numbers ("MSCL"). Each is one framework recurring
// row group over the working copy's slots (of the current line for the
// line-level ones); this unit supplies the table work: positioning or
// appending a slot's row, storing, deleting with the renumbering, copying
// a line's rows to another line.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "claims/framework/recurring_rows.h"
#include "claims/professional/form/professional_form_context.h"

namespace claims::professional::recurring {

// What the keyboard commands, the Tab navigation, the error display and
// the clean-up reach of a group.
class RowGroupPort {
 public:
  virtual ~RowGroupPort() = default;
  virtual const std::string& name() const = 0;
  virtual bool lineLevel() const = 0;
  virtual bool Owns(std::string_view control) const = 0;
  virtual bool OwnsButton(std::string_view button) const = 0;
  virtual void Enter(std::string_view control) = 0;
  virtual void Exit(std::string_view control) = 0;
  virtual void LinesClick(std::string_view button) = 0;
  // line: the line index for line-level groups (-1 all lines for Clear),
  // ignored by claim-level ones.
  virtual void Clear(int line, int first, int last) = 0;
  // Page, selection and memories back to a new claim's; the slots' values stay.
  virtual void Reset() = 0;
  virtual void ShowPage(int line, int top) = 0;
  virtual bool RowHasData(int line, int row) const = 0;
  // The row has a stored record (only such rows are deleted by the user).
  virtual bool RowStored(int line, int row) const = 0;
  virtual bool Select(int line, int row, bool append) = 0;
  virtual bool Delete(int line, int row) = 0;
  // Deletes the records of every slot (no renumbering) and empties them.
  virtual void RemoveRows(int line) = 0;
  virtual void CopyRows(int fromLine, int toLine) = 0;
  virtual int top() const = 0;
  virtual int selected() const = 0;
  // The Tab navigation's target for when the current control is left.
  virtual void SetPendingFocus(std::string_view control) = 0;
  // The current line changed: its first page, nothing selected.
  virtual void LineChanged(int line) = 0;
};

// Table work shared by every recurring group of the form.
namespace rows {
// Positions the row of a slot through the document's writer (appended and
// locked when append and the claim takes writes).
bool Position(form::ProfessionalFormContext& ctx, int kind, std::string_view type, int payerIndex, int slot,
              bool append);
// Deletes a stored row when it is a live row of the claim's table; false
// when it is not (nothing written). Renumbers SEQC of the rows that belong
// and are above slot + 1 when renumber.
bool DeleteStored(form::ProfessionalFormContext& ctx, int kind, std::int32_t& recNo, int slot, bool renumber,
                  const std::function<bool(dbaccess::TCBTable&)>& belongs);
// Writes field values into the row the writer positioned last.
bool WriteFields(form::ProfessionalFormContext& ctx, int kind,
                 const std::vector<std::pair<std::string_view, std::string>>& values);
std::string Trim(std::string s);
// Whether a table row is of the type (and owner SEQB).
bool RowIs(dbaccess::TCBTable& t, int kind, std::string_view type, long seqb);
}  // namespace rows

// The seven kinds of groups (the payer group three times).
std::vector<std::unique_ptr<RowGroupPort>> MakeRecurringRowGroups(form::ProfessionalFormContext& ctx);

}  // namespace claims::professional::recurring
