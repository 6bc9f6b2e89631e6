// One member of the code-table list-and-edit family, told as data: its
// table and tags, key formats, the dialog's fields and where they are
// stored, the grid's columns, its texts, help context and the variants it
// takes. The list controller and the Qt frame read nothing else, so a new
// code table is a new description, not a new window.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace reference::codes::frame {

// The filter panel of the list window.
enum class FilterPanel {
  None,          // no panel (the type choice or nothing)
  ThreeOptions,  // all / codes starting with / descriptions containing
  FourOptions,   // ... and descriptions starting with, on key ranges
};

enum class FilterOption { ShowAllCodes, StartingCodes, StartingDesc, ContainingDesc };

// How the list finds its start code.
enum class StartSeek {
  SoftThenOrder,  // soft seek on the code tag, then shown in the list's order on that row
  Exact,          // exact seek in the list's order; a miss stays on the first row
};

enum class FieldKind {
  Code,      // the code edit
  Text,      // a one-line edit
  Memo,      // a memo
  Date,      // a date edit
  TypeWord,  // the read-only word of the list's code type
  Number,    // a numeric edit: MaxLength characters with Decimals places
  Choice,    // a drop-down list of Choices, stored as the chosen name's first letter
};

struct DialogField {
  std::string Name;   // component name, e.g. "cbeCasReasonCode"
  std::string Label;  // the label before it ("" for none)
  FieldKind Kind = FieldKind::Text;
  std::string Field;  // the table field it is read from and written to
  int MaxLength = 0;  // 0: no limit
  int Decimals = 0;   // numbers: places after the point
  bool UpperCase = false;
  bool EnterNewLine = false;  // memos: Enter starts a new line
  bool Trim = true;           // stored without surrounding blanks
  // Required fields: the close query's message when empty after trimming,
  // and the field it puts the focus on (-1: this one).
  std::string MissingText;
  int MissingFocus = -1;
  // Dates: the close query's message when the date cannot be read.
  std::string UnreadableText;
  // A shortened copy for the grid: when the text is longer than ShortAbove,
  // its first ShortKeep characters and ShortSuffix go into ShortField.
  std::string ShortField;
  int ShortAbove = 0;
  int ShortKeep = 0;
  std::string ShortSuffix;
  // Laid out after the previous control, on its row, without a label.
  bool SameRow = false;
  // A Delphi edit mask ("99999\-9999;0;_"); with ";0" its literals are not stored.
  std::string EditMask{};
  // The field name by which the lookup lists find the edit ("" for none).
  std::string LinkedField{};
  // Drop-down lists: the names offered, in their order; none is chosen
  // until the user or the row chooses one.
  std::vector<std::string> Choices{};
};

// A dialog field as most members declare theirs: codes and one-line texts
// are kept in capitals.
inline DialogField MakeDialogField(const char* name, const char* label, FieldKind kind, const char* field,
                                   int maxLength, const char* missing = "", const char* unreadable = "") {
  DialogField f;
  f.Name = name;
  f.Label = label;
  f.Kind = kind;
  f.Field = field;
  f.MaxLength = maxLength;
  f.UpperCase = kind == FieldKind::Code || kind == FieldKind::Text;
  f.MissingText = missing;
  f.UnreadableText = unreadable;
  return f;
}

struct GridColumn {
  std::string Field;
  std::string Label;
  int DisplayWidth = 10;  // in characters
  bool Centred = false;
  // A computed column: its text made from the row's Sources (Field is then
  // only the column's name).
  std::vector<std::string> Sources{};
  std::function<std::string(const std::vector<std::string>& sources)> Compute{};
};

// A sort choice of the list's bottom panel: its radio button and tag.
struct SortChoice {
  std::string RadioName;  // "rbSortByID"
  std::string Caption;    // "Facility ID"
  std::string Tag;        // "BY_ID"
};

struct FieldValue;
struct EntryProblem;

// A code type of the type-choice members: its letter, radio button and word.
struct CodeType {
  char Letter = ' ';
  std::string RadioName;  // "rbCategoryCodes"
  std::string Caption;    // "Category codes"
  std::string Word;       // "Category", shown in the dialog
};

struct MemberTexts {
  std::string ListCaption;
  std::string DialogCaption;
  std::string CodeExists;          // New with a code on file
  std::string CodeModifiedExists;  // View/Update to a code on file (changeable codes)
  std::string DeleteConfirm;
  std::string LockLabel;           // the lock message's table name
  std::string FullTextCaption;     // full-text window caption before "(" code ")"
  // The edit dialog's buttons.
  std::string OkName = "BtnOK";
  std::string OkCaption = "OK";
  std::string CancelCaption = "Cancel";
  std::string CloseCaption = "Close";  // Cancel's caption when the dialog is read-only
};

struct CodeMember {
  std::string Prefix;       // "CasReason": CasReasonTableSet, CasReasonCheckTable, ...
  std::string GridName;     // "CasReasonGrid"
  std::string ListClass;    // "TfrmCasReasonSelect"
  std::string DialogClass;  // "TfrmCasReasonUp"
  std::string DataBaseName = "cdbOrb";
  std::string FileAlias;    // "Careason"

  // Keys.
  std::string CodeField;    // "CARC_CODE"
  int CodeWidth = 0;        // the key format "%-Ns" of seeks and the uniqueness check
  bool RightAlignOneCharCode = false;  // a one-character code gets a leading blank
  std::string CodeTag = "BY_CODE";     // seeks and the uniqueness check
  std::string OrderTag = "BY_SORT";    // the list's order
  std::string DescTag;                 // four-option members: descriptions starting with, F3
  StartSeek Seek = StartSeek::SoftThenOrder;
  int StartSeekWidth = 0;              // soft seek format; 0: CodeWidth
  std::string SortField;               // filled from the code at New ("" for none)
  int SortKeyWidth = 0;
  std::function<std::string(std::string_view code, int width)> SortKey;
  // Type-choice members: the type field (first in the tags) and the types.
  std::string TypeField;
  std::vector<CodeType> Types;
  int TypeRangeWidth = 0;  // the order tag's key after the type letter
  int DescTypeRangeWidth = 0;  // the description tag's key after the type letter
  // Members whose dialog chooses the type: the dialog field whose first
  // character leads the uniqueness key (-1: none).
  int KeyPrefixField = -1;

  // Filters.
  FilterPanel Panel = FilterPanel::ThreeOptions;
  std::string ContainingExpr;     // "UPPER(CARC_DESC)": the containing search's right operand
  // Four-option members over big tables: the containing search runs as a
  // query (sorted by QuerySortExpr) that the list switches to, not as a
  // record filter.
  bool ContainingByQuery = false;
  std::string QuerySortExpr;
  int CodeFilterMaxLength = 5;    // 0: no limit
  // The "codes starting with" text as the codes are stored (empty: as typed).
  std::function<std::string(std::string_view typed)> CodeFilterKey{};
  int DescFilterMaxLength = 5;

  // Sort choices instead of a filter panel: the label and radio buttons
  // before the buttons; F3 checks the other one (OrderTag and DescTag).
  std::string SortLabel{};
  std::vector<SortChoice> Sorts{};

  // Grid.
  std::vector<GridColumn> Columns;
  int RowHeightPercent = 200;

  // Windows.
  std::vector<DialogField> DialogFields;
  MemberTexts Texts;
  int HelpContext = 0;
  int ListMinHeight = 280;
  int ListMinWidth = 480;
  bool ListFixedBorder = false;

  // Variants.
  bool ChangeableCode = false;       // View/Update may change the code (checked when changed)
  bool AuditFields = false;          // user, added and changed date
  std::vector<std::string> FalseWhenAdded;  // logical fields a new row stores as False
  std::string UserField, AddDateField, ChangeDateField;
  bool SelectIsDefault = false;      // BtnSelect is the default button
  bool TabMovesRows = true;          // Tab and Shift+Tab in the grid move the selection
  bool DialogCharFilter = true;      // accelerators act only with Alt or Enter
  bool TypingSearches = true;        // letters and digits in the grid start the code search
  std::string FullTextField;         // F2 and a right click show this memo ("" for none)
  bool HasSelectRoutine = true;
  bool EmptyEnterCancels = true;     // select mode: Enter on an empty list closes as cancelled
  bool CheckUniqueness = true;       // New and a changed code look the code up first
  bool AutoTabAllEdits = false;      // every edit auto-tabs when full, not only code and dates
  // Checks across fields after the required ones, in the close query.
  std::function<std::optional<EntryProblem>(const std::vector<FieldValue>& values)> CrossCheck{};

  // Lookups.
  const DialogField* FieldOf(FieldKind kind) const;
  const DialogField* FieldNamed(std::string_view field) const;
  int IndexOf(FieldKind kind) const;  // -1 when none
};

// Appends the effective and termination date edits ("cbd" + namePrefix +
// "EffDt" and "TermDt" over fieldPrefix + "EFFDT" and "TERDT"), laid out as
// "Effective Date Range:" ... "thru" ..., with their unreadable-date texts.
void AddDateRange(CodeMember& member, const std::string& namePrefix, const std::string& fieldPrefix);

// A number field's text with its places, and the value of such a text
// (0 for an empty or unreadable one).
std::string NumberText(double value, int decimals);
double NumberValue(std::string_view text);

// The code of the dialog as it is stored and looked up: trimmed, and for
// right-aligned members a single character after a blank.
std::string StoredCode(const CodeMember& member, std::string_view typed);
// The key of the uniqueness check: the type letter (type-choice members)
// and the stored code padded to the code width.
std::string CodeKey(const CodeMember& member, char type, std::string_view typed);

}  // namespace reference::codes::frame
