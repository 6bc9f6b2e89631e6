/*
 * Runs a maintenance list for a code table that a CodeMember describes: opening on a start row,
 * filtering, ordering, adding, changing and deleting. Rows are read through DataSet(), which
 * answers with the table or, while a containing search is shown by query, with the query set;
 * methods that need the table call LeaveQuery first. New and ViewUpdate pass an EditRequest to the
 * dialog, check what comes back and hand it to WriteRow, which turns entries into stored fields. A
 * busy flag keeps searches and row actions from starting inside one another, and Changed tells the
 * view to redraw. OpenList must run before the filters and orders that work on the open table.
 */
#include "reference/codes/frame/code_list_controller.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "core/core_state.h"
#include "core/record_lock.h"
#include "core/session_rights.h"
#include "dbaccess/cb_errors.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/datasets/ww_sets.h"
#include "dbaccess/typed_text.h"
#include "dbaccess/expr_quote.h"
#include "dbaccess/mask_text.h"
#include "platform/charset/one_line_text.h"
#include "platform/delphi/clock.h"
#include "platform/interaction/interaction.h"
#include "reference/codes/lookups/code_sort_key.h"

namespace reference::codes::frame {

using dbaccess::TrimBlanks;

// ---- the member's lookups ----

const DialogField* CodeMember::FieldOf(FieldKind kind) const {
  // The first field of the kind counts if several have it. The pointer leads into DialogFields and
  // is good until that vector changes.
  const int i = IndexOf(kind);
  return i < 0 ? nullptr : &DialogFields[static_cast<std::size_t>(i)];
}

const DialogField* CodeMember::FieldNamed(std::string_view field) const {
  // Field names are compared without regard to case; null means that no dialog field stores into
  // the name.
  for (const DialogField& f : DialogFields)
    if (strcasecmp(f.Field.c_str(), std::string(field).c_str()) == 0) return &f;
  return nullptr;
}

int CodeMember::IndexOf(FieldKind kind) const {
  for (std::size_t i = 0; i < DialogFields.size(); ++i)
    if (DialogFields[i].Kind == kind) return static_cast<int>(i);
  return -1;
}

namespace {

std::string Padded(std::string text, int width) {
  // Fills up but does not cut: a text longer than the width comes back whole.
  if (static_cast<int>(text.size()) < width) text.resize(static_cast<std::size_t>(width), ' ');
  return text;
}

std::string Upper(std::string text) {
  // The cast keeps characters above 127 from reaching toupper as negative numbers, for which its
  // behavior is undefined.
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

}  // namespace

// Appends the two date fields at the end, so positions of fields already in the member stay valid.
// With the field prefix X_ they store into X_EFFDT and X_TERDT.
void AddDateRange(CodeMember& member, const std::string& namePrefix, const std::string& fieldPrefix) {
  DialogField eff;
  eff.Name = "cbd" + namePrefix + "EffDt";
  eff.Label = "Effective Date Range:";
  eff.Kind = FieldKind::Date;
  eff.Field = fieldPrefix + "EFFDT";
  eff.UnreadableText = "You must specify a valid Effective Date (or leave it blank).";
  // Starts as a copy to take over the Date kind; whatever differs has to be set again below.
  DialogField ter = eff;
  ter.Name = "cbd" + namePrefix + "TermDt";
  ter.Label = "thru";
  ter.Field = fieldPrefix + "TERDT";
  ter.UnreadableText = "You must specify a valid Termination Date (or leave it blank).";
  member.DialogFields.push_back(eff);
  member.DialogFields.push_back(ter);
}

// Through the program's fixed formats, whatever the process locale says.
std::string NumberText(double value, int decimals) { return TrimBlanks(dbaccess::NumberToText(value, 0, decimals)); }

// Unreadable text gives 0, the same as a typed 0, so a caller that must tell a blank amount apart
// has to test for it first, as WriteRow does.
double NumberValue(std::string_view text) {
  const dbaccess::NumberReading r = dbaccess::ReadNumberText(text, 0, 15);
  return r.status == dbaccess::NumberReading::Status::Number ? r.value : 0;
}

// Brings a typed code into the form the table holds. Seeking, comparing and writing go through
// here so that they agree on one spelling.
std::string StoredCode(const CodeMember& member, std::string_view typed) {
  const std::string code = dbaccess::TrimOneLine(typed);
  return member.RightAlignOneCharCode ? StoredServiceTypeCode(code) : code;
}

// The key as the code tag holds it: the type letter, if the member has types, then the code filled
// with blanks. Type A, code 12 and width 5 give A12 followed by three blanks, six characters in
// all.
std::string CodeKey(const CodeMember& member, char type, std::string_view typed) {
  std::string key = member.TypeField.empty() ? std::string() : std::string(1, type);
  return key + Padded(StoredCode(member, typed), member.CodeWidth);
}

// Matches a stored letter against the first letter of each choice, with case counting: E finds a
// choice that begins with E, e does not. Blank or longer texts give -1.
int ChoiceIndex(const DialogField& field, std::string_view stored) {
  const std::string letter = TrimBlanks(std::string(stored));
  if (letter.size() != 1) return -1;
  for (std::size_t i = 0; i < field.Choices.size(); ++i)
    if (!field.Choices[i].empty() && field.Choices[i][0] == letter[0]) return static_cast<int>(i);
  return -1;
}

// Reports the first problem found in field order, with the field that should get the focus. A
// blank date passes; a date is refused when its text could not be read.
std::optional<EntryProblem> CheckEntries(const CodeMember& member, const std::vector<FieldValue>& values) {
  for (std::size_t i = 0; i < member.DialogFields.size() && i < values.size(); ++i) {
    const DialogField& f = member.DialogFields[i];
    if (f.Kind == FieldKind::Date) {
      if (values[i].Unreadable) return EntryProblem{static_cast<int>(i), f.UnreadableText};
    } else if (!f.MissingText.empty() && dbaccess::TrimOneLine(values[i].Text).empty()) {
      return EntryProblem{f.MissingFocus >= 0 ? f.MissingFocus : static_cast<int>(i), f.MissingText};
    } else if (f.Kind == FieldKind::Choice) {
      // This looks at the Choice fields of the whole dialog, so a bad letter further down is
      // reported before a missing text that lies between.
      if (auto problem = CheckChoices(member, values)) return problem;
    }
  }
  // Runs after the single fields have passed, so a cross check may rely on the required texts
  // being there.
  if (member.CrossCheck) return member.CrossCheck(values);
  return std::nullopt;
}

// A blank choice passes if the field has no missing text; with one, the choice is required. New
// calls this on its own after the dialog has been accepted.
std::optional<EntryProblem> CheckChoices(const CodeMember& member, const std::vector<FieldValue>& values) {
  for (std::size_t i = 0; i < member.DialogFields.size() && i < values.size(); ++i) {
    const DialogField& f = member.DialogFields[i];
    // Only a letter of the list is stored: another would name no choice.
    if (f.Kind == FieldKind::Choice && ChoiceIndex(f, values[i].Text) < 0 &&
        (!TrimBlanks(values[i].Text).empty() || !f.MissingText.empty()))
      return EntryProblem{static_cast<int>(i), f.MissingText};
  }
  return std::nullopt;
}

// ---- the controller ----

class CodeListController::BusyGuard {
 public:
  // The flag is cleared without regard to its former value, so guards must not be nested: a method
  // tests busy_ and returns before it builds one.
  explicit BusyGuard(bool& busy) : busy_(busy) { busy_ = true; }
  ~BusyGuard() { busy_ = false; }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  bool& busy_;
};

// Member, core and dialog are kept as references and must outlive the controller. The table is
// named and configured here but not opened.
CodeListController::CodeListController(const CodeMember& member, core::Core& core, CodeEditDialog& dialog)
    : member_(member), core_(core), dialog_(dialog), tableSet_(std::make_unique<dbaccess::TwwCBTSet>()) {
  tableSet_->Name = member.Prefix + "TableSet";
  tableSet_->SetDataBaseName(member.DataBaseName);
  tableSet_->SetFileAlias(member.FileAlias);
  tableSet_->LockingMethod = dbaccess::TDSLockingMethod::lmLockOnPost;
  // A code a second workstation stored meanwhile fails the append on the
  // unique code tag instead of being written twice.
  tableSet_->SetUniqueTagHandling(dbaccess::TUniqueTagHandling::uthException);
  // Typed members start on their first type, so a type range can be set before SetCodeType is
  // called.
  if (!member.Types.empty()) type_ = member.Types.front().Letter;
}

CodeListController::~CodeListController() {
  // Closing may throw, and an exception that leaves a destructor ends the program.
  try {
    CloseList();
  } catch (...) {
  }
}

// The set whose rows are on show. Code that works on the current row asks here instead of naming
// the table, so it also works on a search result.
dbaccess::TCBDataSet& CodeListController::DataSet() {
  if (queryShown_) return *querySet_;
  return *tableSet_;
}

// Returns from a search result to the table. The table may have been closed for a query on another
// database; then it is opened again, and a typed member gets its type range back.
void CodeListController::LeaveQuery() {
  if (!queryShown_) return;
  // Cleared before the close, so that DataSet() answers with the table even if closing the query
  // throws.
  queryShown_ = false;
  querySet_->Close();
  if (!tableSet_->Active()) {
    tableSet_->Open();
    if (Typed()) SetTypeRange();
  }
}

void CodeListController::RunContainingQuery(const std::string& expression) {
  // The query set is built at the first search and kept for later ones.
  if (!querySet_) {
    querySet_ = std::make_unique<dbaccess::TwwCBQSet>();
    querySet_->Name = member_.Prefix + "QuerySet";
    querySet_->SetDataBaseName(member_.DataBaseName);
    querySet_->SetFileAlias(member_.FileAlias);
    querySet_->LockingMethod = dbaccess::TDSLockingMethod::lmLockOnPost;
  }
  const std::string database = ContainingDataBase ? ContainingDataBase() : member_.DataBaseName;
  // The hook may name a different database from one search to the next; an open set is closed
  // before its database is changed.
  if (querySet_->DataBaseName() != database) {
    if (querySet_->Active()) querySet_->Close();
    querySet_->SetDataBaseName(database);
  }
  // A copy of the table on another database has the table's name: the
  // table is let go so the query opens the copy, not the open table.
  if (database != member_.DataBaseName && tableSet_->Active()) tableSet_->Close();
  querySet_->SetQueryExpr(expression);
  querySet_->SetSortExpr(member_.QuerySortExpr);
  if (!querySet_->Active()) querySet_->Open();
  querySet_->First();
  // Set last: if the query fails to open, DataSet() still answers with the table.
  queryShown_ = true;
}

void CodeListController::Changed() {
  if (OnViewChanged) OnViewChanged();
}

// Opens the table and finds the start row in one of four ways: by the hook, inside the range of
// the type, by an exact seek, or by a seek in code order whose row is then shown in the display
// order.
void CodeListController::OpenList() {
  tableSet_->Open();
  if (FindStartRow) {
    // The hook may change the tag while it looks, so the display tag is set after it and the row
    // is reached again by its record number. A result of 0 leaves the list on its first row.
    const std::int32_t startRow = FindStartRow(*tableSet_);
    tableSet_->SetTag(Order.empty() ? member_.OrderTag : Order);
    tableSet_->GoTop();
    if (startRow > 0) tableSet_->GoToRecNo(startRow);
  } else if (Typed()) {
    SetTypeRange();
    const std::string start = StoredCode(member_, StartCode);
    // A soft seek: a start code that is not on file leads to the next key instead of failing.
    if (!start.empty()) tableSet_->SoftSeek(std::string(1, type_) + Padded(start, member_.CodeWidth));
  } else if (member_.Seek == StartSeek::Exact) {
    tableSet_->SetTag(member_.OrderTag);
    tableSet_->GoTop();
    const std::string start = StoredCode(member_, StartCode);
    // A code that is not found sends the list back to the top, since the failed seek has moved the
    // position.
    if (!start.empty() && !tableSet_->Seek(Padded(start, member_.CodeWidth))) tableSet_->GoTop();
  } else {
    // The code is looked up in code order, but the list may be shown in another. The record number
    // does not depend on the order and so carries the row over; 0 stands for no start row.
    std::int32_t startRow = 0;
    const std::string start = TrimBlanks(StartCode);
    if (!start.empty()) {
      tableSet_->SetTag(member_.CodeTag);
      tableSet_->GoTop();
      const int width = member_.StartSeekWidth > 0 ? member_.StartSeekWidth : member_.CodeWidth;
      // A seek past the last key leaves no valid record, and the list then starts at the top.
      if (tableSet_->SoftSeek(Padded(start, width)) && tableSet_->IsValidRecord())
        startRow = tableSet_->GetActiveRecNo();
    }
    tableSet_->SetTag(member_.OrderTag);
    tableSet_->GoTop();
    if (startRow > 0) tableSet_->GoToRecNo(startRow);
  }
  Changed();
}

void CodeListController::CloseList() {
  // Must come before the test below, because leaving a query can open the table again.
  LeaveQuery();
  if (tableSet_ && tableSet_->Active()) tableSet_->Close();
}

// Returns true on the first call alone, so first-time work of the caller is not repeated when the
// window is activated again.
bool CodeListController::Activate() {
  if (!FirstActivation) return false;
  FirstActivation = false;
  Changed();
  return true;
}

// The open file is tested first, so the record is not asked for on a closed set. An empty table or
// an empty search result has no row.
bool CodeListController::HasRow() { return DataSet().IsFileOpen() && DataSet().IsValidRecord(); }

bool CodeListController::MayChange() const {
  return AllowMaintenance && core::HasSessionRight(core_, core::kRightUpdateReferenceFiles);
}

// Without the right to change, Update stays on for an existing row and its caption turns to View;
// New and Delete go off. New needs no row, so it also works on an empty table.
ButtonState CodeListController::Buttons() {
  ButtonState b;
  const bool row = HasRow();
  const bool change = MayChange();
  b.New = change;
  b.Update = row;
  b.UpdateCaption = change ? "&View/Update" : "&View";
  b.Delete = change && row;
  b.Select = row;
  return b;
}

// ---- filters ----

FilterState CodeListController::Filter() const {
  FilterState f;
  f.Option = option_;
  f.CodeEnabled = option_ == FilterOption::StartingCodes;
  f.DescEnabled = option_ == FilterOption::StartingDesc;
  f.DescAllEnabled = option_ == FilterOption::ContainingDesc;
  f.ApplyEnabled = f.DescAllEnabled;
  return f;
}

// The filter is switched off before its text is emptied and switched on after its text is set, so
// an empty expression is not evaluated as a filter.
void CodeListController::SetRecordFilter(const std::string& expression) {
  if (expression.empty()) {
    tableSet_->SetFiltered(false);
    tableSet_->SetFilter("");
  } else {
    tableSet_->SetFilter(expression);
    tableSet_->SetFiltered(true);
  }
}

// Rebuilds the record filter from the option and the texts. A blank text gives no expression, and
// all rows show.
void CodeListController::ApplyThreeOptionFilter() {
  tableSet_->ClearScope();
  const std::string code = TrimBlanks(codeText_);
  const std::string desc = TrimBlanks(descAllText_);
  std::string expression;
  if (option_ == FilterOption::StartingCodes && !code.empty()) {
    // The $ operator asks whether the left text occurs in the right one. Both have the same length
    // here, so it means "begins with": 12 is looked for in SUBSTR(field,1,2).
    expression = dbaccess::QuoteExprText(code) + "$SUBSTR(" + member_.CodeField + ",1," +
                 std::to_string(code.size()) + ")";
  } else if (option_ == FilterOption::ContainingDesc && !desc.empty()) {
    expression = dbaccess::QuoteExprText(desc) + "$" + member_.ContainingExpr;
  }
  SetRecordFilter(expression);
  tableSet_->First();
}

// Drops filter and text ranges. A typed member falls back to the range of its type, not to the
// whole table.
void CodeListController::ResetView() {
  if (Typed()) {
    SetRecordFilter("");
    SetTypeRange();
    return;
  }
  // Selecting the order tag removes any key range.
  tableSet_->SetTag(member_.OrderTag);
  tableSet_->ClearScope();
  SetRecordFilter("");
  tableSet_->First();
}

// The texts of all options are cleared, so a new option starts with the unfiltered list. Starting
// descriptions exist in the four-option panel alone; elsewhere that option becomes ShowAllCodes.
void CodeListController::ChangeFilter(FilterOption option) {
  LeaveQuery();
  if (option == FilterOption::StartingDesc && member_.Panel != FilterPanel::FourOptions)
    option = FilterOption::ShowAllCodes;
  option_ = option;
  codeText_.clear();
  descText_.clear();
  descAllText_.clear();
  if (member_.Panel == FilterPanel::FourOptions)
    ResetView();
  else
    ApplyThreeOptionFilter();
  Changed();
}

void CodeListController::CodeTextChanged(const std::string& text) {
  LeaveQuery();
  codeText_ = text;
  if (member_.Panel == FilterPanel::FourOptions) {
    // The member may turn the typed text into the form its code tag uses, since the scope compares
    // keys and not field texts.
    const std::string key = member_.CodeFilterKey ? member_.CodeFilterKey(text) : text;
    if (Typed()) {
      SetTypedScope(member_.CodeTag, key, member_.TypeRangeWidth);
    } else {
      // The tag is selected only if it is not current, because selecting a tag drops the range and
      // the position.
      if (strcasecmp(tableSet_->DataSource()->GetTagName().c_str(), member_.CodeTag.c_str()) != 0)
        tableSet_->SetTag(member_.CodeTag);
      if (key.empty())
        tableSet_->ClearScope();
      else
        tableSet_->SetScope(key, key);
    }
    tableSet_->RefreshAtFirst();
  } else {
    ApplyThreeOptionFilter();
  }
  Changed();
}

// The three-option panel just remembers the text; its filter does not use it, so nothing is
// redrawn.
void CodeListController::DescTextChanged(const std::string& text) {
  LeaveQuery();
  descText_ = text;
  if (member_.Panel != FilterPanel::FourOptions) return;
  if (Typed()) {
    SetTypedScope(member_.DescTag, text, member_.DescTypeRangeWidth);
  } else {
    if (strcasecmp(tableSet_->DataSource()->GetTagName().c_str(), member_.DescTag.c_str()) != 0)
      tableSet_->SetTag(member_.DescTag);
    if (text.empty())
      tableSet_->ClearScope();
    else
      tableSet_->SetScope(text, text);
  }
  tableSet_->RefreshAtFirst();
  Changed();
}

// Searches for a text within the description. Some members do it with a record filter on the
// table, others with a query set of their own. The guard lasts through Changed, so a view handler
// that calls back here is turned away.
void CodeListController::ApplySearch(const std::string& containing) {
  if (busy_) return;
  BusyGuard busy(busy_);
  // Stored before the branch because ApplyThreeOptionFilter reads it from there.
  descAllText_ = containing;
  if (member_.Panel == FilterPanel::FourOptions) {
    LeaveQuery();
    tableSet_->ClearScope();
    const std::string desc = TrimBlanks(containing);
    std::string expression = desc.empty() ? std::string() : dbaccess::QuoteExprText(desc) + "$" + member_.ContainingExpr;
    if (Typed() && member_.ContainingByQuery) {
      // The rows of the current type only; the key range does not reach a query.
      const std::string type = dbaccess::QuoteExprText(std::string(1, type_)) + "=" + member_.TypeField;
      // A typed member that searches by query always has an expression: with no text to look for
      // it is the type test alone, and the query then lists the rows of that type.
      expression = expression.empty() ? type : type + ".AND." + expression;
    }
    if (member_.ContainingByQuery && !expression.empty()) {
      SetRecordFilter("");
      RunContainingQuery(expression);
    } else {
      SetRecordFilter(expression);
      tableSet_->First();
    }
  } else {
    ApplyThreeOptionFilter();
  }
  Changed();
}

FilterOption CodeListController::StartTypedSearch() {
  // Decided before ChangeFilter, which puts the order tag back and would lose the sign that the
  // list stood in description order.
  const bool byDesc =
      member_.Panel == FilterPanel::FourOptions &&
      (option_ == FilterOption::StartingDesc ||
       strcasecmp(tableSet_->DataSource()->GetTagName().c_str(), member_.DescTag.c_str()) == 0);
  ChangeFilter(byDesc ? FilterOption::StartingDesc : FilterOption::StartingCodes);
  return option_;
}

// Toggles between the order tag and the description tag and ends on the first row. A member
// without a description tag has a single order, so nothing happens.
void CodeListController::SwitchOrder() {
  LeaveQuery();
  if (member_.DescTag.empty()) return;
  if (option_ != FilterOption::ShowAllCodes) ChangeFilter(FilterOption::ShowAllCodes);
  // Read after the filter was dropped, since that may have reset the tag. Any tag other than the
  // order tag leads back to it.
  const bool inOrder = strcasecmp(tableSet_->DataSource()->GetTagName().c_str(), member_.OrderTag.c_str()) == 0;
  tableSet_->ClearScope();
  if (Typed())
    SetTypedScope(inOrder ? member_.DescTag : member_.OrderTag, "",
                  inOrder ? member_.DescTypeRangeWidth : member_.TypeRangeWidth);
  else
    tableSet_->SetTag(inOrder ? member_.DescTag : member_.OrderTag);
  tableSet_->First();
  Changed();
}

void CodeListController::SelectOrder(const std::string& tag) {
  LeaveQuery();
  // The table may still be closed here, as it is before OpenList.
  if (!tableSet_->Active()) tableSet_->Open();
  tableSet_->SetTag(tag);
  tableSet_->ClearScope();
  tableSet_->First();
  Changed();
}

std::string CodeListController::CurrentOrder() {
  // Before the table is open this gives the configured order: the caller's, or else the member's.
  if (!tableSet_->Active() || !tableSet_->DataSource()) return Order.empty() ? member_.OrderTag : Order;
  return tableSet_->DataSource()->GetTagName();
}

// ---- code types ----

void CodeListController::SetTypeRange() {
  // Limits the list to one type by a key range, which needs a tag whose keys begin with the type
  // letter. Type A and width 3 run from A and three blanks to AZZZ.
  tableSet_->SetTag(member_.OrderTag);
  tableSet_->ClearScope();
  const std::string letter(1, type_);
  tableSet_->SetScope(letter + std::string(static_cast<std::size_t>(member_.TypeRangeWidth), ' '),
                      letter + std::string(static_cast<std::size_t>(member_.TypeRangeWidth), 'Z'));
  tableSet_->First();
}

// The same range for a given tag, or a narrower one when there is text: type A and text 12 use A12
// as both bounds. The width matters for an empty text alone.
void CodeListController::SetTypedScope(const std::string& tag, const std::string& text, int width) {
  if (strcasecmp(tableSet_->DataSource()->GetTagName().c_str(), tag.c_str()) != 0) tableSet_->SetTag(tag);
  tableSet_->ClearScope();
  const std::string letter(1, type_);
  if (text.empty())
    tableSet_->SetScope(letter + std::string(static_cast<std::size_t>(width), ' '),
                        letter + std::string(static_cast<std::size_t>(width), 'Z'));
  else
    tableSet_->SetScope(letter + text, letter + text);
}

// Takes up a file alias that has changed in the member. The old table is closed first and the new
// one is not opened here; that is left to OpenList.
void CodeListController::SwitchTable() {
  CloseList();
  tableSet_->SetFileAlias(member_.FileAlias);
  if (querySet_) querySet_->SetFileAlias(member_.FileAlias);
}

void CodeListController::SetCodeType(char letter) {
  LeaveQuery();
  type_ = letter;
  SetTypeRange();
  Changed();
}

// A letter that is not in the list gives the word of the last type; a member without types gives
// an empty word.
std::string CodeListController::TypeWord() const {
  for (const CodeType& t : member_.Types)
    if (t.Letter == type_) return t.Word;
  return member_.Types.empty() ? std::string() : member_.Types.back().Word;
}

// ---- rows ----

bool CodeListController::CodeOnFile(const std::string& key) {
  dbaccess::TCBTable check;
  check.DataBaseName = member_.DataBaseName;
  check.SetFileAlias(member_.FileAlias);
  check.Open();
  struct Closer {
    dbaccess::TCBTable& t;
    // Closes the table on every way out, a throwing seek included. The close may not throw itself,
    // as it can run while another exception is on its way.
    ~Closer() {
      try {
        t.Close();
      } catch (...) {
      }
    }
  } closer{check};
  check.SetTag(member_.CodeTag);
  check.GoTop();
  return check.Seek(key);
}

EditRequest CodeListController::BlankRequest() {
  EditRequest r;
  r.Member = &member_;
  // One value for each dialog field, in the same order. FillFromRow and WriteRow index by that
  // position without testing the size, so a dialog must not shorten the list.
  r.Values.resize(member_.DialogFields.size());
  r.TypeWord = TypeWord();
  return r;
}

void CodeListController::FillFromRow(EditRequest& request) {
  dbaccess::TCBDataSet& ds = DataSet();
  for (std::size_t i = 0; i < member_.DialogFields.size(); ++i) {
    const DialogField& f = member_.DialogFields[i];
    FieldValue& v = request.Values[i];
    if (f.Kind == FieldKind::Date)
      v.Date = ds.FieldAsDate(f.Field);
    else if (f.Kind == FieldKind::Number)
      v.Text = TrimBlanks(ds.FieldAsStringRaw(f.Field)).empty() ? std::string()
                                                                : NumberText(ds.FieldAsFloat(f.Field), f.Decimals);
    else if (f.Kind != FieldKind::TypeWord && !f.Field.empty())
      v.Text = ds.FieldAsString(f.Field);
  }
  if (member_.AuditFields) {
    request.AuditUser = ds.FieldAsString(member_.UserField);
    request.AuditAdded = ds.FieldAsDate(member_.AddDateField);
    request.AuditChanged = ds.FieldAsDate(member_.ChangeDateField);
  }
}

// Puts the entries into the fields of the current row without posting. The caller has to have
// appended or locked the row, and has to post it or drop it afterwards.
void CodeListController::WriteRow(dbaccess::TCBDataSet& ds, const EditRequest& request, bool adding) {
  for (std::size_t i = 0; i < member_.DialogFields.size(); ++i) {
    const DialogField& f = member_.DialogFields[i];
    const FieldValue& v = request.Values[i];
    if (f.Field.empty() || f.Kind == FieldKind::TypeWord) continue;
    // The type in front of the key changes no more than the code does.
    if (!adding && !member_.ChangeableCode && static_cast<int>(i) == member_.KeyPrefixField) continue;
    if (f.Kind == FieldKind::Date) {
      ds.ReplaceDate(f.Field, v.Date);
      continue;
    }
    if (f.Kind == FieldKind::Number) {
      // A blank amount stays blank.
      if (TrimBlanks(v.Text).empty())
        ds.SetAsFloat(f.Field, std::nullopt);
      else
        ds.ReplaceFloat(f.Field, NumberValue(v.Text));
      continue;
    }
    if (f.Kind == FieldKind::Code) {
      if (!adding && !member_.ChangeableCode) continue;
      // The key for sorting, if the member has one, is made from the code in its final form, so
      // the two fields cannot drift apart.
      const std::string code = f.UpperCase ? Upper(StoredCode(member_, v.Text)) : StoredCode(member_, v.Text);
      ds.ReplaceString(f.Field, code);
      if (!member_.SortField.empty() && member_.SortKey)
        ds.ReplaceString(member_.SortField, member_.SortKey(TrimBlanks(code), member_.SortKeyWidth));
      continue;
    }
    // The mask is undone first, then line breaks are dealt with, and blanks are trimmed last, so
    // that blanks left by the mask go as well.
    const std::string typed =
        platform::OneLineText(f.EditMask.empty() ? v.Text : dbaccess::MaskedValue(f.EditMask, v.Text));
    const std::string text = f.Trim ? TrimBlanks(typed) : typed;
    ds.ReplaceString(f.Field, text);
    if (!f.ShortField.empty()) {
      // With ShortAbove 30 and ShortKeep 27, a text of 31 characters keeps its first 27 and gets
      // the suffix, while one of 30 is copied whole.
      const bool shorten = static_cast<int>(text.size()) > f.ShortAbove;
      ds.ReplaceString(f.ShortField,
                               shorten ? text.substr(0, static_cast<std::size_t>(f.ShortKeep)) + f.ShortSuffix : text);
    }
  }
  // The type is written for a new row alone; an update leaves it as stored.
  if (!member_.TypeField.empty() && adding) ds.ReplaceString(member_.TypeField, std::string(1, type_));
  if (adding)
    for (const std::string& field : member_.FalseWhenAdded) ds.ReplaceBoolean(field, false);
  if (member_.AuditFields) {
    ds.ReplaceString(member_.UserField, core_.SessionUserID);
    // One date is stamped per write, so the add date survives later updates, while the user is
    // replaced each time.
    ds.ReplaceDate(adding ? member_.AddDateField : member_.ChangeDateField, platform::delphi::Date());
  }
}

void CodeListController::AppendRow(const EditRequest& request) {
  tableSet_->Append();
  try {
    WriteRow(*tableSet_, request, true);
    tableSet_->Post();
  } catch (const dbaccess::ECBDSUniqueTagViolation&) {
    // Stored by another workstation since the check: nothing is written, the
    // append is dropped and the list goes on.
    tableSet_->Cancel();
    throw dbaccess::EDatabaseError(member_.Texts.CodeExists);
  } catch (const dbaccess::ECBUniqueTagViolation&) {
    tableSet_->Cancel();
    throw dbaccess::EDatabaseError(member_.Texts.CodeExists);
  } catch (...) {
    // A failure may come before or after the insert state has ended; canceling is done just while
    // the append is still pending. The exception goes on unchanged.
    if (tableSet_->State() == dbaccess::TDataSetState::dsInsert) tableSet_->Cancel();
    throw;
  }
  tableSet_->Refresh();
}

// Adds a row through the dialog. A refusal shows its message and opens the dialog again on the
// same request, so the entries are kept; the loop ends on cancel or after the append.
void CodeListController::New() {
  if (busy_) return;
  BusyGuard busy(busy_);
  struct AfterAll {
    CodeListController& c;
    // Runs on every way out, exceptions included. It is declared after the guard and so destroyed
    // before it: the view is told while busy_ is still set. Being a destructor, it must not let an
    // exception from the handler escape.
    ~AfterAll() { c.Changed(); }
  } after{*this};
  if (NewAction) return NewAction();
  EditRequest request = BlankRequest();
  request.Creating = true;
  if (member_.AuditFields) {
    request.AuditUser = core_.SessionUserID;
    request.AuditAdded = platform::delphi::Date();
  }
  const int codeField = member_.IndexOf(FieldKind::Code);
  while (dialog_.Execute(request)) {
    // A drop-down's letter from elsewhere than the list is refused as the
    // close query refuses it.
    if (const auto problem = CheckChoices(member_, request.Values)) {
      platform::currentInteraction().message(problem->Message, platform::MessageKind::error);
      continue;
    }
    const std::string typed = codeField < 0 ? std::string() : request.Values[static_cast<std::size_t>(codeField)].Text;
    std::string key = CodeKey(member_, type_, typed);
    if (member_.KeyPrefixField >= 0)
      key = Upper(TrimBlanks(request.Values[static_cast<std::size_t>(member_.KeyPrefixField)].Text)).substr(0, 1) + key;
    // Members that allow repeated codes skip this. For the others it gives the user a chance to
    // correct the entry; a code stored between this check and the post is caught in AppendRow.
    if (member_.CheckUniqueness && CodeOnFile(key)) {
      platform::currentInteraction().message(member_.Texts.CodeExists, platform::MessageKind::error);
      continue;
    }
    // The new row goes into the table, which the grid shows again first.
    if (member_.ContainingByQuery && option_ == FilterOption::ContainingDesc) ChangeFilter(FilterOption::ShowAllCodes);
    AppendRow(request);
    break;
  }
}

namespace {

// Forgets a change the post could not write and releases the row's lock.
void DropPendingWrite(dbaccess::TCBDataSet& ds) {
  // Called while another exception is being handled, so its own failures are swallowed and the
  // first one reaches the caller.
  try {
    if (ds.State() == dbaccess::TDataSetState::dsEdit || ds.State() == dbaccess::TDataSetState::dsInsert) ds.Cancel();
    if (dbaccess::TCBDataSource* source = ds.DataSource(); source && source->IsOpen()) {
      source->AbandonEdits();
      source->Unlock();
    }
  } catch (...) {
  }
}

}  // namespace

// Shows the current row and, if changes are allowed, writes it back. The row is locked after the
// dialog is accepted and not while it is open, so a user who leaves it open blocks nobody through
// this lock.
void CodeListController::ViewUpdate() {
  if (busy_) return;
  BusyGuard busy(busy_);
  dbaccess::TCBDataSet& ds = DataSet();
  struct AfterAll {
    CodeListController& c;
    ~AfterAll() { c.Changed(); }
  } after{*this};
  if (UpdateAction) return UpdateAction();
  if (!HasRow()) {
    // The row may be gone since the list was drawn; a refresh brings the list up to date.
    if (ds.Active()) ds.Refresh();
    return;
  }
  // Reads the row anew before the dialog is filled, so the user starts from what is on file.
  ds.Refresh();
  EditRequest request = BlankRequest();
  FillFromRow(request);
  request.CodeReadOnly = !member_.ChangeableCode;
  request.ReadOnly = !MayChange();
  const int codeField = member_.IndexOf(FieldKind::Code);
  // Kept aside because the dialog overwrites the request; it tells later whether the code was
  // changed.
  const std::string stored = codeField < 0 ? std::string() : request.Values[static_cast<std::size_t>(codeField)].Text;
  while (dialog_.Execute(request)) {
    if (request.ReadOnly) break;
    if (member_.ChangeableCode && member_.CheckUniqueness && codeField >= 0) {
      const std::string typed = request.Values[static_cast<std::size_t>(codeField)].Text;
      // Without this comparison an unchanged code would be found on its own row and refused.
      if (StoredCode(member_, typed) != StoredCode(member_, stored) &&
          CodeOnFile(CodeKey(member_, type_, typed))) {
        platform::currentInteraction().message(member_.Texts.CodeModifiedExists, platform::MessageKind::error);
        continue;
      }
    }
    // If the lock is not granted, the loop ends and the entries are not written.
    if (!core::LockDataSetRecord(ds, member_.Texts.LockLabel)) break;
    try {
      WriteRow(ds, request, false);
      ds.PostAndUnlock();
    } catch (const std::exception& e) {
      // A changed code that another workstation stored meanwhile fails on
      // the unique code tag: nothing is written and the row is let go.
      const bool duplicate = dynamic_cast<const dbaccess::ECBDSUniqueTagViolation*>(&e) ||
                             dynamic_cast<const dbaccess::ECBUniqueTagViolation*>(&e);
      // Comes before either throw, so the row is neither pending nor locked when the caller gets
      // the exception.
      DropPendingWrite(ds);
      if (duplicate) throw dbaccess::EDatabaseError(member_.Texts.CodeModifiedExists);
      throw;
    } catch (...) {
      DropPendingWrite(ds);
      throw;
    }
    ds.Refresh();
    break;
  }
}

// Deletes the current row after a confirmation. The lock comes after the question, so the row is
// not held while the user decides.
void CodeListController::Delete() {
  if (busy_) return;
  BusyGuard busy(busy_);
  dbaccess::TCBDataSet& ds = DataSet();
  struct AfterAll {
    CodeListController& c;
    ~AfterAll() { c.Changed(); }
  } after{*this};
  if (DeleteAction) return DeleteAction();
  if (!HasRow()) {
    if (ds.Active()) ds.Refresh();
    return;
  }
  if (platform::currentInteraction().confirm(member_.Texts.DeleteConfirm, platform::MessageKind::confirmation,
                                             platform::kOkCancel, platform::Button::ok) != platform::ModalResult::ok)
    return;
  if (!core::LockDataSetRecord(ds, member_.Texts.LockLabel)) return;
  try {
    ds.Delete();
  } catch (...) {
    // The lock has to go even if the delete failed; the exception is then passed on.
    ds.PostAndUnlock();
    throw;
  }
  ds.PostAndUnlock();
  ds.Refresh();
}

bool CodeListController::SelectRow() { return HasRow(); }

// In select mode Enter takes the row, and on an empty list it cancels or does nothing, as the
// member says. Otherwise it opens the row for update, which for a reader means viewing.
GridEnterAction CodeListController::EnterAction() {
  if (SelectMode)
    return HasRow() ? GridEnterAction::Select : member_.EmptyEnterCancels ? GridEnterAction::Cancel : GridEnterAction::None;
  return Buttons().Update ? GridEnterAction::Update : GridEnterAction::None;
}

// An empty text stands for no row, so a caller that must tell a blank code apart asks SelectRow
// first.
std::string CodeListController::SelectedCode() {
  return HasRow() ? TrimBlanks(DataSet().FieldAsString(member_.CodeField)) : std::string();
}

// The caption with the code in parentheses, and the long text; nothing if the member has no such
// field or there is no row.
std::optional<std::pair<std::string, std::string>> CodeListController::FullText() {
  if (member_.FullTextField.empty() || !HasRow()) return std::nullopt;
  return std::make_pair(member_.Texts.FullTextCaption + "(" + DataSet().FieldAsString(member_.CodeField) + ")",
                        DataSet().FieldAsString(member_.FullTextField));
}

}  // namespace reference::codes::frame
