/*
 * Describes the whole institutional claim form as data: one table of control specs giving each
 * control's page, grid cell, bound field, tag and handlers. Build first adds the page controls and
 * main pages, then runs one builder per group of pages, and the button panel comes last. Controls
 * that ask for the next tab position get it as they are added, so the order of the calls is also
 * the order the user tabs through. Within a page, PageLayout keeps a running row and column, so
 * moving a call moves the control on screen too. The finished table is built once on first use and
 * never changed, and the page lookups at the end read that same table.
 */
#include "claims/institutional/form/claim_form_controls.h"

#include "claims/institutional/cobframes/cob_frames.h"

#include <string>
#include <vector>

#include "core/forms/control_tag.h"

namespace claims::institutional::form {

namespace {

using framework::ControlClass;
using framework::ControlSpec;
using framework::ControlTable;
using framework::GridPlace;
using framework::RowColumn;
using framework::RowStem;
using framework::TextCase;
using core::forms::MakeControlTag;

// Leaves the tab position to the table, for controls the Tab key should reach. Labels, anchors and
// hidden edits are added without it and keep the spec's default.
constexpr int kNext = ControlTable::kNextTabOrder;
// The enter and exit handlers that data controls get by default. Lookup is not part of it, because
// that bit depends on the lookup kind in each control's tag.
constexpr unsigned kData = framework::hrEnter | framework::hrExit;

// Lookup kinds of the tag.
enum Lookup : int {
  // These numbers are packed into the tag, and zero means no lookup: the builders below read the
  // kind back from the tag and add hrLookup only when it is not zero. The values are written out,
  // with gaps, so a new kind takes an unused number and leaves the others as they are.
  lkNone = 0, lkPcn = 1, lkPatientName = 2, lkPayerId = 5, lkPayerName = 6, lkProvider = 9, lkCode = 12,
  lkHcpcs = 13, lkRevenue = 14, lkDiagnosis = 15, lkProcedure = 16, lkPhysicianId = 17, lkPhysicianName = 18,
  lkModifier = 19, lkTob = 20, lkFacilityId = 35, lkFacilityName = 36,
};

// The on/off parts of a tag. Callers name the one they need, as in {.future = true}, and the rest
// stay false.
struct Flags {
  bool popupMemo = false, skipEmpty = false, noCentury = false, future = false, firstRow = false;
};

// Packs a row group, a lookup kind and the flags into the tag's single number. Group 0 is used for
// fields that belong to no row group. The five flags go to MakeControlTag by position and are all
// bool, so a swapped pair would compile without a warning.
std::uint32_t Tag(int group, int lookup, Flags f = {}) {
  return MakeControlTag(group, lookup, f.popupMemo, f.skipEmpty, f.noCentury, f.future, f.firstRow);
}

// Lays header fields out as label and edit pairs, four pairs to a grid row.
class PageLayout {
 public:
  // Starts at the left of firstRow and keeps a reference to the table, which has to outlive the
  // layout. Two layouts may share a page if the second starts below what is already there, as the
  // line totals and the FL fields do.
  PageLayout(ControlTable& t, std::string page, int firstRow = 0) : t_(t), page_(std::move(page)), row_(firstRow) {}

  // A control bound to a header field through fieldName. The returned reference is the spec
  // already in the table, which is how callers add a mask, a length or decimals afterwards. They
  // all do so before adding another control; keep to that, as a later add may move the table's
  // storage.
  ControlSpec& field(std::string name, std::string caption, std::string field, ControlClass cls = ControlClass::Edit,
                     std::uint32_t tag = 0, TextCase textCase = TextCase::Upper) {
    ControlSpec s{.name = std::move(name), .cls = cls, .parent = page_, .tabOrder = kNext, .tag = tag,
                  .textCase = textCase};
    s.fieldName = std::move(field);
    return place(std::move(s), std::move(caption));
  }
  // Like field, but bound through linkedField, which is a field name with an optional row in
  // brackets and an optional record type after a comma. "CP_PAYID(2)" is row 2 of the payers,
  // "ID_ID(1),ATTC" is row 1 of type ATTC, and "NM_LNAME,OPRL" has a type but no row.
  ControlSpec& linked(std::string name, std::string caption, std::string linkedField,
                      ControlClass cls = ControlClass::Edit, std::uint32_t tag = 0) {
    ControlSpec s{.name = std::move(name), .cls = cls, .parent = page_, .tabOrder = kNext, .tag = tag,
                  .textCase = TextCase::Upper};
    s.linkedField = std::move(linkedField);
    return place(std::move(s), std::move(caption));
  }
  // Goes straight to the table instead of through place(), so it gets no label, no grid cell and
  // no tab position. It also keeps hrNone, which place() would have turned into the enter and exit
  // handlers.
  ControlSpec& hidden(std::string name, std::string linkedField, ControlClass cls = ControlClass::Edit) {
    ControlSpec& s = t_.add({.name = std::move(name), .cls = cls, .parent = page_, .linkedField = std::move(linkedField),
                             .handlers = framework::hrNone});
    return s;
  }
  // Takes one cell, not the two of a labelled field, so a button can sit at the end of a row of
  // fields. It has the click handler alone.
  ControlSpec& button(std::string name, std::string caption) {
    ControlSpec& s = t_.add({.name = std::move(name), .cls = ControlClass::Button, .parent = page_, .tabOrder = kNext,
                             .place = next(1), .caption = std::move(caption), .handlers = framework::hrClick});
    return s;
  }
  void label(std::string name, std::string caption) {
    t_.add({.name = std::move(name), .cls = ControlClass::Label, .parent = page_, .place = next(1),
            .caption = std::move(caption)});
  }
  // A caption over the rows that follow, on a row of its own.
  void heading(std::string name, std::string caption) {
    // newRow also brings the column back to 0, so once the row is counted up below, the next field
    // starts at the left directly under the heading.
    newRow();
    t_.add({.name = std::move(name), .cls = ControlClass::Label, .parent = page_, .place = {row_, 0, 1, 8},
            .caption = std::move(caption)});
    ++row_;
  }
  // An anchor carries a linked field but takes no grid cell and does not move the layout on, so it
  // can be added between rows without leaving a gap. The form keeps anchors out of its list of
  // data controls.
  void anchor(std::string name, std::string linkedField) {
    t_.add({.name = std::move(name), .cls = ControlClass::Anchor, .parent = page_,
            .linkedField = std::move(linkedField), .length = 1});
  }
  // Moves down only if something stands in the current row. Calling it twice, or on a fresh
  // layout, therefore leaves no blank row.
  void newRow() {
    if (column_ > 0) ++row_;
    column_ = 0;
  }
  int row() const { return row_; }
  // Closes a partly filled row first and then skips n whole ones. From the middle of row 7,
  // skipRows(1) leads to row 9 with row 8 left empty; from the start of row 7 it leads to row 8.
  void skipRows(int n) {
    newRow();
    row_ += n;
  }
  const std::string& page() const { return page_; }

 private:
  // The common end of field and linked: puts the label in the current cell and the control in the
  // cell to its right. The label's name is "lbl" plus the control's name, so no other control may
  // use that name. After four pairs the column is 8, and the fifth pair wraps to column 0 of the
  // next row.
  ControlSpec& place(ControlSpec s, std::string caption) {
    // This has to come before the lookup bit is added. The other way round, a control with a
    // lookup would no longer equal hrNone here and would lose its enter and exit handlers.
    if (s.handlers == framework::hrNone) s.handlers = kData;
    if (core::forms::GetControlTagValue(s.tag, core::forms::tsLookupKind) != 0) s.handlers |= framework::hrLookup;
    if (column_ >= 8) newRow();
    t_.add({.name = "lbl" + s.name, .cls = ControlClass::Label, .parent = page_, .place = {row_, column_},
            .caption = std::move(caption)});
    s.place = {row_, column_ + 1};
    column_ += 2;
    return t_.add(std::move(s));
  }
  // Hands out span cells in a row and moves past them, wrapping first when they would run beyond
  // column 7. The 1 in the place is the number of rows and span the number of columns.
  GridPlace next(int span) {
    if (column_ + span > 8) newRow();
    GridPlace p{row_, column_, 1, span};
    column_ += span;
    return p;
  }

  ControlTable& t_;
  std::string page_;
  int row_ = 0, column_ = 0;
};

// A reference-ID group's list: opened by the mouse beside the group's
// fields, never a tab stop (the group's rows are paged by Tab instead).
void AddRefIdList(ControlSpec& list) {
  // The list arrives as a button that PageLayout::button has already put into the table with a
  // click handler and a tab position. These assignments replace all three settings in place, while
  // the grid cell stays as it was.
  list.cls = ControlClass::ComboBox;
  list.handlers = framework::hrNone;
  list.tabOrder = -1;
}

// One data column of a row that is repeated by ControlTable::addRows. The "#" in the name and the
// linked field marks where the row number goes, and the grid row stays 0 here because RowStem says
// where the rows begin. The step concerns the tag's group from one row to the next. No label is
// added, since the headings stand above the grid, and the lookup bit is worked out here because
// the cell does not pass through PageLayout.
RowColumn Cell(std::string name, std::string page, std::string linkedField, ControlClass cls, std::uint32_t tag,
               int column, int step = 0, int decimals = 0) {
  ControlSpec s{.name = std::move(name), .cls = cls, .parent = std::move(page), .tabOrder = kNext,
                .place = {0, column}, .tag = tag, .decimals = decimals, .textCase = TextCase::Upper, .handlers = kData};
  s.linkedField = std::move(linkedField);
  if (core::forms::GetControlTagValue(tag, core::forms::tsLookupKind) != 0) s.handlers |= framework::hrLookup;
  return {.cell = std::move(s), .tagGroupStep = step};
}

// The label column of a repeated row. A caption of "#" shows the row's number, and with no
// handlers or tab position the label is never entered.
RowColumn RowLabel(std::string name, std::string page, std::string caption, int column = 0) {
  return {.cell = {.name = std::move(name), .cls = ControlClass::Label, .parent = std::move(page),
                   .place = {0, column}, .caption = std::move(caption)}};
}

// The code rows of one type (C, O, S, V), rows first..last, on a page.
void AddCodeRows(ControlTable& t, const std::string& page, char type, int first, int last, int gridRow, int column) {
  // Every cell of a code row carries skipEmpty. Only the occurrence date adds the future flag; the
  // two span dates do not.
  const Flags skip{.skipEmpty = true};
  const Flags skipFuture{.skipEmpty = true, .future = true};
  const std::string ty(1, type);
  for (int n = first; n <= last; ++n) {
    // The tail of the linked field for this row. For row 3 of the occurrence codes it is "(3),O",
    // so the date cell is bound to "CD_DATE(3),O".
    const std::string row = "(" + std::to_string(n) + ")," + ty;
    // All rows of one type share a group, unlike the payers, where each row has its own. The last
    // branch takes everything that is not C, O or S, in step with the default case of the switch
    // below.
    const int group = type == 'C' ? 11 : type == 'O' ? 12 : type == 'S' ? 13 : 14;
    // The row number and the grid row are separate things. On the second general page the
    // condition codes run from 11 with gridRow 2, so CondCode11 stands in grid row 2 and is still
    // bound to "CD_CODE(11),C".
    const GridPlace at{gridRow + n - first, column};
    // Adds one cell of the current row, dc columns to the right of the code. It works from the
    // loop's own row, place and number, so it belongs to this pass only.
    auto add = [&](std::string name, std::string field, ControlClass cls, std::uint32_t tag, int dc,
                   int decimals = 0) {
      ControlSpec s{.name = std::move(name), .cls = cls, .parent = page, .tabOrder = kNext,
                    .place = {at.row, at.column + dc}, .tag = tag, .decimals = decimals, .textCase = TextCase::Upper,
                    .handlers = kData};
      s.linkedField = field + row;
      if (core::forms::GetControlTagValue(tag, core::forms::tsLookupKind) != 0) s.handlers |= framework::hrLookup;
      // Set by hand because these rows do not come from a RowStem. Group and number do not depend
      // on the page, so "CodesO" rows 1 to 8 on the patient page carry on as rows 9 to 16 on the
      // second general page.
      s.rowGroup = std::string("Codes") + ty;
      s.rowNumber = n;
      t.add(std::move(s));
    };
    // The first-row flag goes to the code cell of row 1 alone, not to its date or amount. The test
    // uses the row's real number, so the first row shown on the second page (11 for condition
    // codes) is not marked.
    Flags first1 = skip;
    first1.firstRow = n == 1;
    // The row's number stands one column left of the code, so column has to be at least 1. The
    // callers' code columns 1, 3, 6 and 10 put the numbers in 0, 2, 5 and 9.
    t.add({.name = "lbl" + ty + "Code" + std::to_string(n), .cls = ControlClass::Label, .parent = page,
           .place = {at.row, at.column - 1}, .caption = std::to_string(n)});
    const std::string n_ = std::to_string(n);
    switch (type) {
      case 'C':
        add("CondCode" + n_, "CD_CODE", ControlClass::Edit, Tag(group, lkCode, first1), 0);
        break;
      case 'O':
        add("OccCode" + n_, "CD_CODE", ControlClass::Edit, Tag(group, lkCode, first1), 0);
        add("OccDate" + n_, "CD_DATE", ControlClass::DateEdit, Tag(group, lkNone, skipFuture), 1);
        break;
      case 'S':
        add("SpanCode" + n_, "CD_CODE", ControlClass::Edit, Tag(group, lkCode, first1), 0);
        add("SpanFrom" + n_, "CD_DATE", ControlClass::DateEdit, Tag(group, lkNone, skip), 1);
        add("SpanThru" + n_, "CD_DATE2", ControlClass::DateEdit, Tag(group, lkNone, skip), 2);
        break;
      // The value codes, reached for any letter other than C, O and S. The amount is kept to two
      // decimals.
      default:
        add("ValueCode" + n_, "CD_CODE", ControlClass::Edit, Tag(group, lkCode, first1), 0);
        add("ValueAmt" + n_, "CD_AMOUNT", ControlClass::NumEdit, Tag(group, lkNone, skip), 1, 2);
        break;
    }
  }
}

// The headings of the four code grids of a page, in the grid row above them
// (the words of their code selections' captions), and of their columns in the
// row below it; the rows begin in the row after.
void AddCodeHeadings(ControlTable& t, const std::string& page, int gridRow, const std::string& suffix) {
  // Each heading starts over the row-number column of its grid and spans to the grid's last
  // column: 0 to 1, 2 to 4, 5 to 8 and 9 to 11. These numbers have to agree with the columns the
  // callers give AddCodeRows. The suffix keeps the label names apart when a second page has the
  // same headings.
  const struct {
    const char* name;
    const char* caption;
    int column, span;
  } grids[] = {{"lblCondCodes", "Condition Codes", 0, 2}, {"lblOccCodes", "Occurrence Codes", 2, 3},
               {"lblSpanCodes", "Span Codes", 5, 4}, {"lblValueCodes", "Value Codes", 9, 3}};
  for (const auto& g : grids)
    t.add({.name = g.name + suffix, .cls = ControlClass::Label, .parent = page, .place = {gridRow, g.column, 1, g.span},
           .caption = g.caption});
  // The columns' headings, in the row below, over the columns of the rows.
  const struct {
    // The column is that of the cells beneath: the span grid starts at 6, so its code, from and
    // through headings stand at 6, 7 and 8. A change to the cell offsets in AddCodeRows has to be
    // repeated here.
    const char* name;
    const char* caption;
    int column;
  } columns[] = {{"lblCondCodeHead", "Code", 1},   {"lblOccCodeHead", "Code", 3},
                 {"lblOccDateHead", "Date", 4},    {"lblSpanCodeHead", "Code", 6},
                 {"lblSpanFromHead", "From", 7},   {"lblSpanThruHead", "Through", 8},
                 {"lblValueCodeHead", "Code", 10}, {"lblValueAmtHead", "Amount", 11}};
  for (const auto& c : columns)
    t.add({.name = c.name + suffix, .cls = ControlClass::Label, .parent = page, .place = {gridRow + 1, c.column},
           .caption = c.caption});
}

// Two anchors for each code type, the letter after "C_CC" in the field being the type. They are
// added once, with the patient page, although the rows of each type go on over a second page;
// adding them there again would repeat the names.
void AddCodeAnchors(PageLayout& p) {
  p.anchor("CondCodeSurrogateFirstLine", "C_CCCSZ");
  p.anchor("CondCodeSurrogateFirstEmptyLine", "C_CCCSN");
  p.anchor("OccCodeSurrogateFirstLine", "C_CCOSZ");
  p.anchor("OccCodeSurrogateFirstEmptyLine", "C_CCOSN");
  p.anchor("SpanCodeSurrogateFirstLine", "C_CCSSZ");
  p.anchor("SpanCodeSurrogateFirstEmptyLine", "C_CCSSN");
  p.anchor("ValueCodeSurrogateFirstLine", "C_CCVSZ");
  p.anchor("ValueCodeSurrogateFirstEmptyLine", "C_CCVSN");
}

void AddPatientPage(ControlTable& t) {
  PageLayout p(t, std::string(pages::kPatient));
  // Set for birth dates alone: the patient's here and the insured's on the extended payer pages.
  const Flags dob{.noCentury = true};
  p.field("LOB", "LOB", "C_LOB", ControlClass::Edit).length = 3;
  p.field("PCN", "Patient Control #", "C_PCN", ControlClass::Edit, Tag(0, lkPcn));
  p.field("TOB", "Type of Bill", "C_TOB", ControlClass::Edit, Tag(0, lkTob));
  p.field("FedTax", "Fed. Tax No.", "C_FEDTAX");
  p.newRow();
  p.field("PatLName", "Patient Last", "C_PATLNAME", ControlClass::Edit, Tag(0, lkPatientName));
  p.field("PatFName", "First", "C_PATFNAME", ControlClass::Edit, Tag(0, lkPatientName));
  p.field("PatMI", "Middle", "C_PATINIT", ControlClass::Edit, Tag(0, lkPatientName));
  p.field("PatSuffix", "Suffix", "C_PATGEN", ControlClass::Edit, Tag(0, lkPatientName));
  p.newRow();
  p.field("PatAddr1", "Address", "C_PATADDR1");
  p.field("PatAddr2", "Address 2", "C_PATADDR2");
  p.field("PatCity", "City", "C_PATCITY");
  p.field("PatState", "State", "C_PATSTATE");
  p.newRow();
  p.field("PatZip", "Zip", "C_PATZIP").mask = std::string(kZipMask);
  p.field("PatCountry", "Country", "C_PATCNTRY");
  ControlSpec& phone = p.field("PatPhone", "Phone", "C_PATPHONE", ControlClass::PhoneEdit);
  phone.mask = std::string(dbaccess::kPhoneEditMask);
  p.field("MedRec", "Medical Rec. #", "C_MEDREC");
  p.newRow();
  p.field("PatDOB", "Birth Date", "C_PATDOB", ControlClass::DateEdit, Tag(0, lkNone, dob));
  p.field("PatSex", "Sex", "C_PATSEX");
  p.field("PatMStat", "Marital", "C_PATMSTAT");
  p.field("PatStat", "Patient Status", "C_PATSTAT");
  p.newRow();
  p.field("StmtFrom", "Statement From", "C_SERVFROM", ControlClass::DateEdit);
  p.field("StmtThru", "Through", "C_SERVTHRU", ControlClass::DateEdit);
  p.field("AdmitDate", "Admission", "C_ADMDATE", ControlClass::DateEdit);
  p.field("AdmitHour", "Hour", "C_ADMHOUR");
  p.newRow();
  p.field("AdmitType", "Type", "C_ADMTYPE");
  p.field("AdmitSource", "Source", "C_ADMSRCE");
  p.field("DischargeHour", "Discharge Hour", "C_DISHOUR");
  p.field("StateCode", "Accident State", "C_ACCSTATE");
  p.newRow();
  p.button("BtnFL1", "FL 1");
  p.button("BtnFL2", "FL 2");
  p.button("BtnFL38", "FL 38");
  p.button("BtnAudit", "Audit").caption = "...";
  p.label("lblUB04Notice", "");
  const Flags popup{.popupMemo = true};
  // The three memos on this page have no grid cell and no label, and carry the popupMemo flag. The
  // remarks memo on the diagnosis page differs in both: it has a fixed place and no such flag.
  // Being added here, they come in the tab order after the buttons and before the codes.
  t.add({.name = "FLMemo1", .cls = ControlClass::Memo, .parent = std::string(pages::kPatient), .tabOrder = kNext,
         .tag = Tag(0, lkNone, popup), .fieldName = "C_FL1", .textCase = TextCase::Upper, .handlers = kData});
  t.add({.name = "FLMemo2", .cls = ControlClass::Memo, .parent = std::string(pages::kPatient), .tabOrder = kNext,
         .tag = Tag(0, lkNone, popup), .fieldName = "C_FL2", .length = 110, .textCase = TextCase::Upper,
         .handlers = kData});
  t.add({.name = "FLMemo38", .cls = ControlClass::Memo, .parent = std::string(pages::kPatient), .tabOrder = kNext,
         .tag = Tag(0, lkNone, popup), .fieldName = "C_FL38", .length = 220, .textCase = TextCase::Upper,
         .handlers = kData});
  p.skipRows(1);
  // The header fields and buttons fill rows 0 to 7, so after the skipped row this is 9. The group
  // headings then go to row 8, the column headings to row 9 and the codes from row 10 on, the
  // twelve value codes reaching row 21. The code rows go straight to the table and do not move p.
  const int codes = p.row();
  AddCodeHeadings(t, p.page(), codes - 1, "");
  AddCodeRows(t, p.page(), 'C', 1, 10, codes + 1, 1);
  AddCodeRows(t, p.page(), 'O', 1, 8, codes + 1, 3);
  AddCodeRows(t, p.page(), 'S', 1, 4, codes + 1, 6);
  AddCodeRows(t, p.page(), 'V', 1, 12, codes + 1, 10);
  AddCodeAnchors(p);
}

void AddLinePages(ControlTable& t) {
  const std::string page(pages::kLineDetail);
  // The line page holds a page control of its own. Its sub-pages name that control as their
  // parent, not the main page; PageControlOf returns that parent and AllPages follows it to find
  // them.
  t.add({.name = std::string(pages::kLines), .cls = ControlClass::PageControl, .parent = std::string(pages::kLinesPage)});
  t.add({.name = page, .cls = ControlClass::Page, .parent = std::string(pages::kLines), .caption = "Line Item Details"});
  t.add({.name = "tabLineDetailExt", .cls = ControlClass::Page, .parent = std::string(pages::kLines),
         .caption = "Extended Details (Line 99)"});
  t.add({.name = "tabLineDetailExt2", .cls = ControlClass::Page, .parent = std::string(pages::kLines),
         .caption = "Ext Details 2 (Line 99)"});
  t.add({.name = std::string(pages::kLineCob), .cls = ControlClass::Page, .parent = std::string(pages::kLines),
         .caption = "MSP/COB (Line 99)"});

  // One heading for each column of the line grid below, in grid row 0. The array, the loop's 13
  // and the column numbers given to the cells have to stay in step, or a heading ends up over the
  // wrong column.
  const char* heads[] = {"Line", "Rev", "HCPCS", "M1", "M2", "M3", "M4", "Rate", "From", "Thru", "Units", "Charges",
                         "Non-Cov"};
  for (int c = 0; c < 13; ++c)
    t.add({.name = std::string("lblLineHead") + std::to_string(c), .cls = ControlClass::Label, .parent = page,
           .place = {0, c}, .caption = heads[c]});
  const Flags future{.future = true};
  // Eight rows are on screen, in grid rows 1 to 8, whatever the number of lines in the claim; the
  // form moves them over the claim's lines with showLines. The row number in a control's name is
  // thus a place on the screen and not a line of the claim.
  RowStem lines{.group = "Lines", .count = 8, .firstGridRow = 1};
  lines.columns = {RowLabel("lblLine#", page, "#"),
                   Cell("Revcd#", page, "L_REVCD(#)", ControlClass::Edit, Tag(200, lkRevenue), 1, 1),
                   Cell("HCPCS#", page, "L_HCPCS(#)", ControlClass::Edit, Tag(200, lkHcpcs), 2, 1),
                   Cell("Mod1#", page, "L_MOD1(#)", ControlClass::Edit, Tag(200, lkModifier), 3, 1),
                   Cell("Mod2#", page, "L_MOD2(#)", ControlClass::Edit, Tag(200, lkModifier), 4, 1),
                   Cell("Mod3#", page, "L_MOD3(#)", ControlClass::Edit, Tag(200, lkModifier), 5, 1),
                   Cell("Mod4#", page, "L_MOD4(#)", ControlClass::Edit, Tag(200, lkModifier), 6, 1),
                   Cell("Rate#", page, "L_RATE(#)", ControlClass::NumEdit, Tag(200, lkNone), 7, 1, 2),
                   Cell("ServDate#", page, "L_SERVDATE(#)", ControlClass::DateEdit, Tag(200, lkNone), 8, 1),
                   Cell("ServDateThru#", page, "L_SERVTHRU(#)", ControlClass::DateEdit, Tag(200, lkNone, future), 9, 1),
                   Cell("Units#", page, "L_UNITS(#)", ControlClass::NumEdit, Tag(200, lkNone), 10, 1, 1),
                   Cell("TotChgs#", page, "L_TOTCHGS(#)", ControlClass::NumEdit, Tag(200, lkNone), 11, 1, 2),
                   Cell("NonCovChgs#", page, "L_NCOVCHGS(#)", ControlClass::NumEdit, Tag(200, lkNone), 12, 1, 2)};
  t.addRows(lines);
  // Row 9 is the first free one, after the headings in row 0 and eight lines in rows 1 to 8. If
  // the number of rows shown changes, this start has to move with it.
  PageLayout totals(t, page, 9);
  // The totals are worked out to their fields' decimals.
  totals.field("TotalUnitsDays", "Total Units", "C_TOTUNITS", ControlClass::NumEdit).decimals = 1;
  totals.field("TotalTotChgs", "Total Charges", "C_TOTCHGS", ControlClass::NumEdit).decimals = 2;
  totals.field("TotalNonCovChgs", "Non-Covered", "C_TOTNCOV", ControlClass::NumEdit).decimals = 2;
  totals.newRow();
  // The four buttons share one handler in the form, BtnLinesClick, which is given the button's
  // name. Renaming one here means changing it there as well.
  totals.button("BtnLinesUp", "Up");
  totals.button("BtnLinesDown", "Down");
  totals.button("BtnLinesPageUp", "Page Up");
  totals.button("BtnLinesPageDown", "Page Down");
  totals.label("lblCPTNotice", "");

  // These fields carry no row number, unlike "L_REVCD(#)" in the grid: they show the one line that
  // is current, and the form fills them again when another line is selected.
  PageLayout ext(t, "tabLineDetailExt");
  const Flags assess{.future = true};
  ext.linked("FL49", "FL 49", "L_FL49");
  ext.linked("ProcType", "Proc. Type", "L_PROCTYP");
  ext.linked("UnitsType", "Units Type", "L_UNITSTYP");
  ext.linked("LineRef", "Line Ref.", "L_LNREF");
  ext.newRow();
  ext.linked("AssessmentDate", "Assessment", "L_ASSESSDT", ControlClass::DateEdit, Tag(0, lkNone, assess));
  ext.linked("ProcDesc", "Description", "L_PROCDSC");
  ext.linked("ServiceTaxAmount", "Service Tax", "L_SERVTAX", ControlClass::NumEdit).decimals = 2;
  ext.linked("FacilityTaxAmount", "Facility Tax", "L_FACTAX", ControlClass::NumEdit).decimals = 2;
  ext.newRow();
  ext.linked("NationalDrugCode", "NDC", "L_NDCODE");
  // The drug's unit price and units are kept to three decimals, where the tax amounts above have
  // two.
  ext.linked("NationalDrugUnitPrice", "Unit Price", "L_NDCCOST", ControlClass::NumEdit).decimals = 3;
  ext.linked("NationalDrugUnits", "Units", "L_NDUNITS", ControlClass::NumEdit).decimals = 3;
  ext.linked("NationalDrugUnitsType", "Units Type", "L_NDUNTYP");
  ext.newRow();
  ext.linked("DrugPrescriptionNo", "Prescription", "L_SCRPTNO");
  ext.linked("DrugPrescriptionType", "Type", "L_SCRPTTYP");

  const std::string ext2 = "tabLineDetailExt2";
  for (int c = 0; c < 4; ++c)
    t.add({.name = "lblLinePwkHead" + std::to_string(c), .cls = ControlClass::Label, .parent = ext2, .place = {0, c},
           .caption = c == 0 ? "PWK" : c == 1 ? "Report" : c == 2 ? "Trans." : "Control No."});
  // Three rows under the headings, bound to records of type PWL; the claim's own PWK fields on the
  // extended general page use type PWC.
  RowStem pwk{.group = "LinePwk", .count = 3, .firstGridRow = 1};
  pwk.columns = {RowLabel("lblLinePwk#", ext2, "#"),
                 Cell("LinePwkType#", ext2, "RE_PWRTC(#),PWL", ControlClass::Edit, Tag(320, lkNone), 1, 1),
                 Cell("LinePwkCode#", ext2, "RE_PWATC(#),PWL", ControlClass::Edit, Tag(320, lkNone), 2, 1),
                 Cell("LinePwkACN#", ext2, "RE_NRTVA(#),PWL", ControlClass::Edit, Tag(320, lkNone), 3, 1)};
  t.addRows(pwk);
  // Starts at row 4, below the headings in row 0 and the three PWK rows in 1 to 3.
  PageLayout ext2Rest(t, ext2, 4);
  ext2Rest.button("BtnLinePwkUp", "Up");
  ext2Rest.button("BtnLinePwkDown", "Down");
  ext2Rest.anchor("LinePwkSurrogateFirstLine", "L_PWKLSZ");
  ext2Rest.anchor("LinePwkSurrogateFirstEmptyLine", "L_PWKLSN");
  ext2Rest.newRow();
  struct LineRole {
    const char* stem;
    const char* code;
    int group;
  };
  // One pass for each role: the stem begins the control names, the code is the record type in the
  // linked fields, and the group ties the role's ID, ID type and payer ID together. The codes end
  // in L for a line's roles, where the claim's roles end in C, as in OPRL and OPRC.
  for (LineRole r : {LineRole{"LineOperPhys", "OPRL", 490}, LineRole{"LineOtherOperPhys", "OOPL", 492},
                     LineRole{"LineRenderPhys", "RNDL", 494}, LineRole{"LineReferPhys", "REFL", 496}}) {
    const std::string s = r.stem, c = r.code;
    // The endings after the stem, such as LastOrgName, FirstName and ID, are the same for the
    // roles of the claim and of the line. The physician fill writes to the stem plus one of those
    // endings, so an ending changed for one role would leave that role out of the fill.
    ext2Rest.linked(s + "LastOrgName", "Last/Org", "NM_LNAME," + c, ControlClass::Edit, Tag(0, lkPhysicianName));
    ext2Rest.linked(s + "FirstName", "First", "NM_FNAME," + c, ControlClass::Edit, Tag(0, lkPhysicianName));
    ext2Rest.linked(s + "MiddleName", "Middle", "NM_MI," + c, ControlClass::Edit, Tag(0, lkPhysicianName));
    ext2Rest.linked(s + "Suffix", "Suffix", "NM_SUFX," + c);
    ext2Rest.linked(s + "ID", "ID", "ID_ID(1)," + c, ControlClass::Edit, Tag(r.group, lkPhysicianId));
    ext2Rest.linked(s + "IDType", "ID Type", "ID_IDTP(1)," + c, ControlClass::Edit, Tag(r.group, lkNone));
    ext2Rest.linked(s + "IDPayerID", "Payer ID", "ID_PAYID(1)," + c, ControlClass::Edit, Tag(r.group, lkPayerId));
    AddRefIdList(ext2Rest.button(s + "IDList", ""));
    ext2Rest.newRow();
    // For these four codes this gives the code back: OPRL becomes OPR and then OPRL. The anchors
    // of that role are then bound to L_OPRLSZ, L_OPRLSN and L_OPRLNS.
    const std::string lc = c.substr(0, 3) + "L";
    ext2Rest.anchor(s + "IDSurrogateFirstLine", "L_" + lc + "SZ");
    ext2Rest.anchor(s + "IDSurrogateFirstEmptyLine", "L_" + lc + "SN");
    ext2Rest.anchor(s + "NameSurrogate", "L_" + lc + "NS");
  }
}

// A payer panel's linked fields, the same in each panel but for the payer
// number after the name and the row of the CP_ field.
struct PayerField {
  const char* stem = nullptr;  // nullptr: the grid row ends
  const char* caption = "";
  const char* field = "";
  ControlClass cls = ControlClass::Edit;
  int lookup = lkNone;
  int decimals = 0;
};
constexpr ControlClass kNum = ControlClass::NumEdit;
// Each inner list is one grid row of the panel, and its order is also the tab order. The last row
// names three fields, so its fourth entry is filled with the defaults, and that null stem is what
// stops the loop in AddPayerPage.
const PayerField kPayerPanelRows[][4] = {
    {{"PayerID", "Payer ID", "CP_PAYID", ControlClass::Edit, lkPayerId},
     {"PayerName", "Payer Name", "CP_PAYNAME", ControlClass::Edit, lkPayerName},
     {"Provider", "Provider", "CP_PROVID", ControlClass::Edit, lkProvider},
     {"RelInfo", "Rel. Info", "CP_RELINFO"}},
    {{"AOB", "Assign. Ben.", "CP_ASNBEN"},
     {"PriorPayments", "Prior Pmts", "CP_PAYREC", kNum, lkNone, 2},
     {"EstAmountDue", "Est. Due", "CP_EAMTDUE", kNum, lkNone, 2},
     {"PatRel", "Pat. Rel.", "CP_PATREL"}},
    {{"InsLName", "Insured Last", "CP_LNAME"},
     {"InsFName", "First", "CP_FNAME"},
     {"InsInit", "Middle", "CP_INIT"},
     {"InsSuffix", "Suffix", "CP_SUFX"}},
    {{"ID", "Insured ID", "CP_CERT"},
     {"GroupName", "Group Name", "CP_GROUPNM"},
     {"GroupNumber", "Group No.", "CP_GROUPNO"},
     {"TreatAuth", "Treat. Auth.", "CP_TRAUTH"}},
    {{"TreatAuthType", "Type", "CP_TRAUTP"}, {"EmpStat", "Empl. Status", "CP_EMPSTAT"}, {"EmpName", "Employer", "CP_ENAME"}},
};

void AddPayerPage(ControlTable& t) {
  PageLayout p(t, "tabPayer");
  // Each pass lays out one whole panel. The titles and images take row 0 of a panel, the fields
  // the next five rows, and one row is left blank, so the panels begin at rows 0, 7 and 14.
  for (int n = 1; n <= 3; ++n) {
    const std::string k = std::to_string(n);
    const std::string row = "(" + k + ")";
    // The panel's visible fields are in groups 21 to 23, and g + 3 gives 24 to 26, the groups
    // AddExtPayerPages works out as 23 + n. For payer 2 that is 22 here and 25 both for the hidden
    // fields below and for the extended page.
    const int g = 20 + n;
    // Entry 0 is there only so that the payer number can be used as the index.
    const char* titles[] = {"", "Primary", "Secondary", "Tertiary"};
    p.label("lblPayerTitle" + k, titles[n]);
    // Two labels for the two states of the payer's marker. The form shows which payer the claim is
    // submitted to through them, so the payer number has to stay inside their names.
    p.label("Payer" + k + "OnImage", "*");
    p.label("Payer" + k + "OffImage", "");
    for (const auto& fields : kPayerPanelRows) {
      p.newRow();
      for (const PayerField& f : fields) {
        if (!f.stem) break;
        // For payer 2 the first entry becomes the control PayerID2, bound to "CP_PAYID(2)".
        // Decimals are set on every field; for text fields it is just the default 0.
        p.linked(f.stem + k, f.caption, f.field + row, f.cls, Tag(g, f.lookup)).decimals = f.decimals;
      }
    }
    // The last row of fields has three pairs and ends at column 6, so the button fits into the
    // same row beside them.
    p.button(n == 1 ? "BtnClearPrimaryPayer" : n == 2 ? "BtnClearSecondaryPayer" : "BtnClearTertiaryPayer",
             "Clear Payer");
    // The LOB and the provider record and NPI are extended fields of the
    // payer (groups 24-26), so a hidden LOB alone does not make a payer.
    p.hidden("PayerLOB" + k, "CP_PAYLOB" + row).tag = Tag(g + 3, lkNone);
    p.hidden("ProvRec" + k, "CP_PROVREC" + row, ControlClass::NumEdit).tag = Tag(g + 3, lkNone);
    p.hidden("ProvNPI" + k, "CP_PROVNPI" + row).tag = Tag(g + 3, lkNone);
    p.skipRows(1);
  }
  // The claim's own prior payments and estimated amount due, below the payers.
  p.field("ClaimPriorPayments", "Claim Prior Pmts", "C_PAYREC", ControlClass::NumEdit).decimals = 2;
  p.field("ClaimEstAmountDue", "Claim Est. Due", "C_EAMTDUE", ControlClass::NumEdit).decimals = 2;
}

void AddExtPayerPages(ControlTable& t) {
  const std::string host(pages::kPayerExt);
  t.add({.name = std::string(pages::kExtPayer), .cls = ControlClass::PageControl, .parent = host});
  const char* ids[] = {"tabPayerExtPrimary", "tabPayerExtSecondary", "tabPayerExtTertiary"};
  const char* captions[] = {"Primary Payer", "Secondary Payer", "Tertiary Payer"};
  // All the tabs are added before any of their contents, so the three payers come first and the
  // two COB pages after them.
  for (int n = 1; n <= 3; ++n)
    t.add({.name = ids[n - 1], .cls = ControlClass::Page, .parent = std::string(pages::kExtPayer),
           .caption = captions[n - 1]});
  t.add({.name = std::string(pages::kPrimaryCob), .cls = ControlClass::Page, .parent = std::string(pages::kExtPayer),
         .caption = "COB Info (Primary)"});
  t.add({.name = std::string(pages::kSecondaryCob), .cls = ControlClass::Page,
         .parent = std::string(pages::kExtPayer), .caption = "COB Info (Secondary)"});
  const Flags dob{.noCentury = true};
  // One page for each payer, all with the same fields in the same places, so a field added here
  // appears for all three.
  for (int n = 1; n <= 3; ++n) {
    PageLayout p(t, ids[n - 1]);
    const std::string k = std::to_string(n);
    const std::string row = "(" + k + ")";
    // Groups 24 to 26, apart from the 21 to 23 of the payer panel. The payer's LOB, provider
    // record and NPI, hidden on that panel, belong to these groups as well.
    const int g = 23 + n;
    // Adds the payer number to both names: for payer 3, "ExtPayerCity" and "CP_PCITY" become the
    // control ExtPayerCity3 and the field "CP_PCITY(3)". No lookup kind is given, so none of the
    // fields made through it offers a lookup.
    auto e = [&](const std::string& stem, const char* caption, const char* field,
                 ControlClass cls = ControlClass::Edit, Flags f = {}) -> ControlSpec& {
      return p.linked(stem + k, caption, std::string(field) + row, cls, Tag(g, lkNone, f));
    };
    e("ExtPayerAddr1", "Payer Address", "CP_PADDR1");
    e("ExtPayerAddr2", "Address 2", "CP_PADDR2");
    e("ExtPayerCity", "City", "CP_PCITY");
    e("ExtPayerState", "State", "CP_PSTATE");
    p.newRow();
    e("ExtPayerZip", "Zip", "CP_PZIP");
    e("ExtPayerSource", "Source", "CP_PAYSRCE");
    e("ExtICN", "ICN/DCN", "CP_ICNDCN");
    e("ExtProvSOF", "Prov. SOF", "CP_PROVSOF");
    p.newRow();
    e("ExtProvAcceptAssign", "Accept Assign.", "CP_PRVASSN");
    e("ExtInsPatientID", "Patient ID", "CP_PATID");
    e("ExtInsDOB", "Insured DOB", "CP_DOB", ControlClass::DateEdit, dob);
    e("ExtInsSex", "Insured Sex", "CP_SEX");
    p.newRow();
    e("ExtInsAddr1", "Insured Address", "CP_IADDR1");
    e("ExtInsAddr2", "Address 2", "CP_IADDR2");
    e("ExtInsCity", "City", "CP_ICITY");
    e("ExtInsState", "State", "CP_ISTATE");
    p.newRow();
    e("ExtInsZip", "Zip", "CP_IZIP").mask = std::string(kZipMask);
    e("ExtInsCountry", "Country", "CP_ICNTRY");
    e("ExtTreatAuth2", "Treat. Auth. 2", "CP_TRAUTH2");
    e("ExtTreatAuth2Type", "Type", "CP_TRAUTP2");
    p.newRow();
    e("ExtTreatAuth3", "Treat. Auth. 3", "CP_TRAUTH3");
    e("ExtTreatAuth3Type", "Type", "CP_TRAUTP3");
    e("ExtAuthNo1", "Auth. No. 1", "CP_AUTHNO1");
    e("ExtAuthNo2", "Auth. No. 2", "CP_AUTHNO2");
    p.newRow();
    e("ExtAuthNo3", "Auth. No. 3", "CP_AUTHNO3");
  }
  // The COB frames fill these pages when the COB panels are activated.
  PageLayout primary(t, std::string(pages::kPrimaryCob));
  primary.label("lblPrimaryCob", "COB Info (Primary)");
  PageLayout secondary(t, std::string(pages::kSecondaryCob));
  secondary.label("lblSecondaryCob", "COB Info (Secondary)");
  PageLayout line(t, std::string(pages::kLineCob));
  line.label("lblLineCob", "MSP/COB");
}

void AddDiagnosisPages(ControlTable& t) {
  // The numbered fields are divided between this page and the next without a gap: other diagnoses
  // 1 to 17 and 18 to 24, E-codes 1 to 3 and 4 to 12, other procedures 1 to 5 and 6 to 24.
  PageLayout p(t, "tabDiagnosis");
  p.field("PDiag", "Principal Diag.", "C_PDIAG", ControlClass::Edit, Tag(0, lkDiagnosis));
  p.field("AdmitDiag", "Admitting Diag.", "C_ADIAG", ControlClass::Edit, Tag(0, lkDiagnosis));
  for (int n = 1; n <= 3; ++n)
    p.field("RVDiag" + std::to_string(n), "Reason " + std::to_string(n), "C_RSNVST" + std::to_string(n),
            ControlClass::Edit, Tag(0, lkDiagnosis));
  p.newRow();
  for (int n = 1; n <= 17; ++n)
    p.field("ODiag" + std::to_string(n), "Other " + std::to_string(n), "C_ODIAG" + std::to_string(n),
            ControlClass::Edit, Tag(0, lkDiagnosis));
  p.newRow();
  // The first E-code's field has no number, C_ECODE and not C_ECODE1, so a loop over the number
  // would not build its name. The second and third do carry theirs.
  p.field("ECode1", "E-Code 1", "C_ECODE", ControlClass::Edit, Tag(0, lkDiagnosis));
  p.field("ECode2", "E-Code 2", "C_ECODE2", ControlClass::Edit, Tag(0, lkDiagnosis));
  p.field("ECode3", "E-Code 3", "C_ECODE3", ControlClass::Edit, Tag(0, lkDiagnosis));
  p.newRow();
  p.field("PProc", "Principal Proc.", "C_PPROCCD", ControlClass::Edit, Tag(0, lkProcedure));
  p.field("PProcDate", "Date", "C_PPROCDT", ControlClass::DateEdit);
  p.newRow();
  // Each procedure takes two pairs, its code and its date, so two procedures fill a grid row and
  // the fifth stands alone in the third.
  for (int n = 1; n <= 5; ++n) {
    const std::string k = std::to_string(n);
    p.field("OProc" + k, "Other Proc. " + k, "C_OPROCCD" + k, ControlClass::Edit, Tag(0, lkProcedure));
    p.field("OProcDate" + k, "Date", "C_OPROCDT" + k, ControlClass::DateEdit);
  }
  p.newRow();
  p.field("AdmitDiagType", "Adm. Diag. Type", "C_ADIAGTP");
  p.newRow();
  struct HeaderRole {
    const char* stem;
    const char* code;
    const char* fields;  // the header name fields' stem
    int group;
    const char* caption;
  };
  // These three roles keep their names in the header, in fields made from a stem and two letters
  // such as C_ATTENDLN and C_ATTENDFN, and only their IDs in linked rows. The claim roles on the
  // second page and the roles of a line have linked names too, along with a NameSurrogate anchor.
  for (HeaderRole r : {HeaderRole{"AttPhys", "ATTC", "C_ATTEND", 440, "Attending Physician"},
                       HeaderRole{"OperPhys", "OPRC", "C_OPERP", 442, "Operating Physician"},
                       HeaderRole{"OtherPhys", "OTHC", "C_OTHER1", 444, "Other Provider"}}) {
    const std::string s = r.stem, c = r.code, f = r.fields;
    p.heading("lbl" + s + "Group", r.caption);
    p.linked(s + "ID", "Physician ID", "ID_ID(1)," + c, ControlClass::Edit, Tag(r.group, lkPhysicianId));
    p.linked(s + "IDType", "ID Type", "ID_IDTP(1)," + c, ControlClass::Edit, Tag(r.group, lkNone));
    p.field(s + "LastOrgName", "Last/Org", f + "LN", ControlClass::Edit, Tag(0, lkPhysicianName));
    p.field(s + "FirstName", "First", f + "FN", ControlClass::Edit, Tag(0, lkPhysicianName));
    p.newRow();
    p.field(s + "MiddleName", "Middle", f + "MI", ControlClass::Edit, Tag(0, lkPhysicianName));
    p.field(s + "Suffix", "Suffix", f + "SX");
    // The role's reference IDs, one line each (rows 2 on are reached here).
    AddRefIdList(p.button(s + "IDList", ""));
    p.newRow();
    const std::string lc = c;
    p.anchor(s + "IDSurrogateFirstLine", "C_" + lc + "SZ");
    p.anchor(s + "IDSurrogateFirstEmptyLine", "C_" + lc + "SN");
  }
  // Form locator 84, the remarks (Alt+N from the service lines).
  p.newRow();
  // Placed by hand in an area two rows high and six columns wide. The layout does not know about
  // it, so anything laid out through p after this would land on top of the memo. The newRow before
  // it makes p.row() an empty row.
  t.add({.name = "FLMemo84", .cls = ControlClass::Memo, .parent = "tabDiagnosis", .tabOrder = kNext,
         .place = {p.row(), 1, 2, 6}, .fieldName = "C_REMARKS", .handlers = kData});
  // Each entry is a control name and a header field joined by a colon, which the loop takes apart:
  // "PDiagVS:C_PDIAGVS" gives the control PDiagVS bound to C_PDIAGVS. The colon must be there:
  // without it find returns npos, npos + 1 wraps to 0, and the whole text would silently become
  // both names. These edits get no cell, tab position or handlers.
  for (const char* vs : {"PDiagVS:C_PDIAGVS", "ODiagVS:C_ODIAGVS", "AdmitDiagVS:C_ADIAGVS", "RVDiagVS:C_RSNVSTVS",
                         "ECodeVS:C_ECODEVS", "PProcVS:C_PPROCVS", "OProcVS:C_OPROCCVS"}) {
    const std::string s = vs;
    const auto colon = s.find(':');
    t.add({.name = s.substr(0, colon), .cls = ControlClass::Edit, .parent = "tabDiagnosis",
           .fieldName = s.substr(colon + 1)});
  }

  PageLayout q(t, "tabDiagnosis2");
  for (int n = 18; n <= 24; ++n)
    q.field("ODiag" + std::to_string(n), "Other " + std::to_string(n), "C_ODIAG" + std::to_string(n),
            ControlClass::Edit, Tag(0, lkDiagnosis));
  q.newRow();
  for (int n = 4; n <= 12; ++n)
    q.field("ECode" + std::to_string(n), "E-Code " + std::to_string(n), "C_ECODE" + std::to_string(n),
            ControlClass::Edit, Tag(0, lkDiagnosis));
  q.newRow();
  for (int n = 6; n <= 24; ++n) {
    const std::string k = std::to_string(n);
    // From 10 on the field's stem is one letter shorter, which keeps the names at ten characters:
    // C_OPROCCD9 is followed by C_OPROCC10, and C_OPROCDT9 by C_OPROCD10. With two digits a code
    // and its date differ in one letter only, C or D before the number.
    const bool twoDigits = n >= 10;
    q.field("OProc" + k, "Other Proc. " + k, (twoDigits ? "C_OPROCC" : "C_OPROCCD") + k, ControlClass::Edit,
            Tag(0, lkProcedure));
    q.field("OProcDate" + k, "Date", (twoDigits ? "C_OPROCD" : "C_OPROCDT") + k, ControlClass::DateEdit);
  }
  q.newRow();
  struct ClaimRole {
    const char* stem;
    const char* code;
    int group;
  };
  // Names and IDs both come from linked records here. Each role takes two rows, the four name
  // parts and then the ID, its type and the list. The name fields are in group 0 and only the ID
  // pair is in the role's group.
  for (ClaimRole r : {ClaimRole{"OtherOperPhys", "OOPC", 446}, ClaimRole{"RenderPhys", "RNDC", 448},
                      ClaimRole{"ReferPhys", "REFC", 450}}) {
    const std::string s = r.stem, c = r.code;
    q.linked(s + "LastOrgName", "Last/Org", "NM_LNAME," + c, ControlClass::Edit, Tag(0, lkPhysicianName));
    q.linked(s + "FirstName", "First", "NM_FNAME," + c, ControlClass::Edit, Tag(0, lkPhysicianName));
    q.linked(s + "MiddleName", "Middle", "NM_MI," + c, ControlClass::Edit, Tag(0, lkPhysicianName));
    q.linked(s + "Suffix", "Suffix", "NM_SUFX," + c);
    q.newRow();
    q.linked(s + "ID", "ID", "ID_ID(1)," + c, ControlClass::Edit, Tag(r.group, lkPhysicianId));
    q.linked(s + "IDType", "ID Type", "ID_IDTP(1)," + c, ControlClass::Edit, Tag(r.group, lkNone));
    AddRefIdList(q.button(s + "IDList", ""));
    q.newRow();
    q.anchor(s + "IDSurrogateFirstLine", "C_" + c + "SZ");
    q.anchor(s + "IDSurrogateFirstEmptyLine", "C_" + c + "SN");
    q.anchor(s + "NameSurrogate", "C_" + c + "NS");
  }
}

void AddExtendedGeneralPages(ControlTable& t) {
  PageLayout p(t, "tabExtPatient");
  // One row of the claim's PWC records is shown at a time, always through row number 1, and the Up
  // and Down buttons move it. The first-row flag sits on its first cell. The notes further down,
  // of type NKC, are set up the same way in their own group.
  p.linked("ClmPwkType", "PWK Report", "RE_PWRTC(1),PWC", ControlClass::Edit, Tag(400, lkNone, {.firstRow = true}));
  p.linked("ClmPwkCode", "Transmission", "RE_PWATC(1),PWC", ControlClass::Edit, Tag(400, lkNone));
  p.linked("ClmPwkACN", "Control No.", "RE_NRTVA(1),PWC", ControlClass::Edit, Tag(400, lkNone));
  p.linked("ClmPwkDesc", "Description", "RE_NRTVB(1),PWC", ControlClass::Edit, Tag(400, lkNone));
  p.newRow();
  p.button("BtnClmPwkUp", "Up");
  p.button("BtnClmPwkDown", "Down");
  p.anchor("ClmPwkSurrogateFirstLine", "C_PWKCSZ");
  p.anchor("ClmPwkSurrogateFirstEmptyLine", "C_PWKCSN");
  p.newRow();
  p.linked("ClmNoteType", "Note Type", "RE_NTTYP(1),NKC", ControlClass::Edit, Tag(420, lkNone, {.firstRow = true}));
  p.linked("ClmNoteNarrative", "Note", "RE_NRTVA(1),NKC", ControlClass::Edit, Tag(420, lkNone));
  p.button("BtnClmNoteUp", "Up");
  p.button("BtnClmNoteDown", "Down");
  p.anchor("ClmNoteSurrogateFirstLine", "C_NTECSZ");
  p.anchor("ClmNoteSurrogateFirstEmptyLine", "C_NTECSN");
  p.newRow();
  // The facility can be looked up from four fields: by its name with one lookup kind, and by its
  // ID, NPI or tax ID with another that these three share.
  p.field("FacilityName", "Facility", "C_FACNAME", ControlClass::Edit, Tag(0, lkFacilityName));
  p.field("FacilityID", "Facility ID", "C_FACID", ControlClass::Edit, Tag(0, lkFacilityId));
  p.field("FacilityIDType", "ID Type", "C_FACIDTP");
  p.field("FacilityNPI", "NPI", "C_FACNPI", ControlClass::Edit, Tag(0, lkFacilityId));
  p.newRow();
  p.field("FacilityAddress1", "Address", "C_FACADD1");
  p.field("FacilityAddress2", "Address 2", "C_FACADD2");
  p.field("FacilityCity", "City", "C_FACCITY");
  p.field("FacilityState", "State", "C_FACST");
  p.newRow();
  p.field("FacilityZip", "Zip", "C_FACZIP");
  p.field("FacilityType", "Type", "C_FACTP");
  p.field("FacilityTaxID", "Tax ID", "C_FACTAXID", ControlClass::Edit, Tag(0, lkFacilityId));
  p.field("FacilityTaxIDType", "Tax ID Type", "C_FACTAXTP");
  p.field("FacilityCountry", "Country", "C_FACCNTRY");
  p.newRow();
  p.field("DRG", "DRG", "C_DRG");
  p.field("CobInd", "COB", "C_COBIND");
  p.field("NPIExempt", "NPI Exempt", "C_NPIEXPT");
  p.field("PCMethod", "Code Method", "C_CDMETHOD");
  p.newRow();
  p.field("POAType", "POA Type", "C_POATYPE");
  p.field("DelayReason", "Delay Reason", "C_DELRSNCD");
  p.field("ClaimTag", "Claim Tag", "C_TAG");
  p.field("EpsdtReferral", "EPSDT Referral", "C_EPREFIND");
  for (int n = 1; n <= 3; ++n)
    p.field("EpsdtCondition" + std::to_string(n), "EPSDT Cond. " + std::to_string(n), "C_EPREFCD" + std::to_string(n));
  p.newRow();
  // The home-health trigger stays outside the tab it shows, and outside its
  // group, which the trigger's "N" empties.
  p.field("AnsiHHTrig", "H.H. CR6?", "C_HHTRIGR");
  p.newRow();

  PageLayout q(t, "tabExtPatient2");
  q.newRow();
  // The group headings take row 0, the column headings row 1, and the codes begin in row 2. The
  // "2" sets these labels apart from the ones on the patient page.
  AddCodeHeadings(t, q.page(), 0, "2");
  AddCodeRows(t, q.page(), 'C', 11, 16, 2, 1);
  AddCodeRows(t, q.page(), 'O', 9, 16, 2, 3);
  AddCodeRows(t, q.page(), 'S', 5, 10, 2, 6);
  AddCodeRows(t, q.page(), 'V', 13, 16, 2, 10);
  // A second layout on the same page, because the code rows above do not move q. Row 10 is the
  // first one free: the longest grid, occurrence codes 9 to 16, fills rows 2 to 9. More codes in
  // that grid would need a later start here.
  PageLayout alt(t, "tabExtPatient2", 10);
  alt.field("AltFL11", "FL 11", "C_FL11");
  alt.field("AltFL31", "FL 31", "C_FL31");
  alt.field("AltFL56", "FL 56", "C_FL56");
  alt.field("AltFL57", "FL 57", "C_FL57");
  alt.newRow();
  alt.field("AltFL78", "FL 78", "C_FL78");
  alt.field("Alt04FL7", "FL 7", "C_04FL7");
  alt.field("Alt04FL30", "FL 30", "C_04FL30");
  alt.field("Alt04FL37", "FL 37", "C_04FL37");
  alt.field("Alt04FL68", "FL 68", "C_04FL68");
  alt.field("Alt04FL73", "FL 73", "C_04FL73");
  alt.field("Alt04FL75", "FL 75", "C_04FL75");
}

void AddHomeHealthPage(ControlTable& t) {
  PageLayout p(t, "tabHomeHealth");
  const Flags future{.future = true};
  // Every field of this page is put in group 31, the group that an "N" in the trigger field
  // empties. A field added without it would keep its value when the rest is cleared.
  p.field("hhStartOfCare", "Start of Care", "C_SOC", ControlClass::DateEdit, Tag(31, lkNone));
  p.field("HHCertFrom", "Cert. From", "C_CERTFR", ControlClass::DateEdit, Tag(31, lkNone, future));
  p.field("HHCertThru", "Cert. To", "C_CERTTO", ControlClass::DateEdit, Tag(31, lkNone, future));
  p.field("HHVerbalSOC", "Verbal SOC", "C_VERBSOC", ControlClass::DateEdit, Tag(31, lkNone, future));
  p.newRow();
  p.field("hhPrognosis", "Prognosis", "C_PRGNOSIS", ControlClass::Edit, Tag(31, lkNone));
  p.field("HHLastSeen", "Last Seen", "C_PHYLSAW", ControlClass::DateEdit, Tag(31, lkNone));
  p.field("HHAdmitted", "HH Admit", "C_ADMITHH", ControlClass::DateEdit, Tag(31, lkNone));
  p.field("HHDischarged", "HH Discharge", "C_DSCHRGHH", ControlClass::DateEdit, Tag(31, lkNone));
  p.newRow();
  p.field("HHLastContact", "Last Contact", "C_PHYLCON", ControlClass::DateEdit, Tag(31, lkNone));
  p.field("HHSurgProcCode", "Surg. Proc.", "C_SPROCCD", ControlClass::Edit, Tag(31, lkNone));
  p.field("HHSurgProcDate", "Surg. Proc. Date", "C_SPROCDT", ControlClass::DateEdit, Tag(31, lkNone));
  p.field("HHPrinDiagDate", "Prin. Diag. Date", "C_PDIAGDT", ControlClass::DateEdit, Tag(31, lkNone));
  p.newRow();
  for (int n = 1; n <= 4; ++n)
    p.field("HHOtherDiagDate" + std::to_string(n), "Other Diag. " + std::to_string(n) + " Date",
            "C_ODIAGDT" + std::to_string(n), ControlClass::DateEdit, Tag(31, lkNone));
  p.newRow();
  p.field("HH1861J1", "1861(J)(1)", "C_1861J1", ControlClass::Edit, Tag(31, lkNone));
  p.field("HHMedicareCovered", "Medicare Covered", "C_MEDCOVER", ControlClass::Edit, Tag(31, lkNone));
  p.field("HHCertRecertMod", "Cert/Recert/Mod", "C_CRTRECMO", ControlClass::Edit, Tag(31, lkNone));
  p.field("HHFacility", "Facility", "C_FACILITY", ControlClass::Edit, Tag(31, lkNone));
}

void AddButtonPanel(ControlTable& t) {
  const std::string panel(kButtonPanel);
  int column = 0;
  // Each call takes the next column of the panel's single row, so the order of the calls is the
  // order from left to right as well as the tab order.
  auto button = [&](const char* name, const char* caption, bool visible = true) {
    ControlSpec& b = t.add({.name = name, .cls = ControlClass::Button, .parent = panel, .tabOrder = kNext,
                            .place = {0, column++}, .caption = caption, .handlers = framework::hrClick});
    (void)visible;
    return &b;
  };
  t.add({.name = "lblPaper", .cls = ControlClass::Label, .parent = panel, .place = {0, column++}, .caption = "PAPER"});
  // The message line reaches to the first button (the form stretches it).
  t.add({.name = "lblErrorMessage", .cls = ControlClass::Label, .parent = panel, .place = {0, column++, 1, 3}});
  // The message label starts in column 1 and is three columns wide. Its own increment moved the
  // count to 2, and this moves it to 4, the first column to its right.
  column += 2;
  // In these captions the letter after "&" is the button's Alt key. The six used here, R, E, P, A,
  // S and C, are all different, and a new button needs a letter not yet taken. Cancel Run stands
  // before Error List because the message line ends at whichever of the two is shown first.
  button("BtnCancelRun", "Cancel &Run");
  button("BtnErrorList", "Error List");
  button("BtnSaveWithErrors", "Save With &Errors");
  button("BtnShowPaymentHistory", "Show &Payment History");
  button("BtnRecalculate", "Rec&alculate");
  button("BtnSave", "&Save");
  button("BtnClose", "&Close");
}

// The controls of the COB payer and line frames on their pages.
void AddCobFrames(ControlTable& t) {
  // Each spec is taken as a copy, so the frames' own list stays as it is. Tab positions of 0 and
  // up are numbers within the frames and are exchanged for the form's next position; negative ones
  // are kept, so those controls stay out of the tab order.
  for (ControlSpec c : cobframes::CobFrameFormControls()) {
    if (c.tabOrder >= 0) c.tabOrder = kNext;
    t.add(std::move(c));
  }
}

ControlTable Build() {
  ControlTable t{std::string(kFormName)};
  t.add({.name = std::string(pages::kMain), .cls = ControlClass::PageControl, .place = {0, 0}});
  // The order here is the order of the tabs and of the pages AllPages returns. The names have to
  // equal the constants and literals the builders give as parent, or the controls would belong to
  // no page. "&&" in a caption shows as a single ampersand.
  const std::pair<const char*, const char*> mainPages[] = {
      {"tabPatient", "Patient Info && Codes"}, {"tabLines", "Billing Line Items"},
      {"tabPayer", "Payer Info"},               {"tabDiagnosis", "Diagnosis/Procedure"},
      {"tabDiagnosis2", "Diag/Proc (2)"},      {"tabExtPatient", "Extended General"},
      {"tabExtPatient2", "Ext. General (2)"},  {"tabPayerExt", "Extended Payer"},
      {"tabHomeHealth", "Home Health"}};
  for (const auto& [name, caption] : mainPages)
    t.add({.name = name, .cls = ControlClass::Page, .parent = std::string(pages::kMain), .caption = caption});
  t.add({.name = std::string(kButtonPanel), .cls = ControlClass::Panel, .place = {1, 0}});
  // The builders run in the order of the tabs, and the button panel goes last so that its buttons
  // are reached after the controls of the pages.
  AddPatientPage(t);
  AddLinePages(t);
  AddPayerPage(t);
  AddDiagnosisPages(t);
  AddExtendedGeneralPages(t);
  AddExtPayerPages(t);
  AddHomeHealthPage(t);
  AddCobFrames(t);
  AddButtonPanel(t);
  return t;
}

}  // namespace

// Built at the first call and then kept to the end of the program, so references and pointers to
// its specs, such as those the form collects, stay valid. Since C++11 the first call may come from
// several threads at once. Nothing that Build calls may ask for this table, as PageControlOf does:
// entering the function again while the static is being set up is undefined behaviour.
const framework::ControlTable& InstitutionalClaimControls() {
  static const ControlTable table = Build();
  return table;
}

// The page control that holds a page, or an empty view when the name is unknown or belongs to
// something that is not a page: an edit like "PCN" gives an empty view although it has a parent.
// The view points into the table's own text and stays valid.
std::string_view PageControlOf(std::string_view page) {
  const ControlSpec* spec = InstitutionalClaimControls().find(page);
  return spec && spec->cls == ControlClass::Page ? std::string_view(spec->parent) : std::string_view();
}

// Lists each main page followed directly by the pages of any page control on it, so the extended
// payer page comes just before its payer and COB tabs. The search goes one level down; a page
// control inside a sub-page would not be followed. It scans the table again for each main page and
// each page control, which is done once because the result is kept.
const std::vector<std::string>& AllPages() {
  static const std::vector<std::string> all = [] {
    std::vector<std::string> out;
    const ControlTable& t = InstitutionalClaimControls();
    for (const ControlSpec& c : t.controls()) {
      // Takes the main pages only. Sub-pages are passed over here, since they are added below with
      // the page that holds them and would otherwise be listed twice.
      if (c.cls != ControlClass::Page || c.parent != pages::kMain) continue;
      out.push_back(c.name);
      for (const ControlSpec& s : t.controls())
        if (s.cls == ControlClass::PageControl && s.parent == c.name)
          for (const ControlSpec& sub : t.controls())
            if (sub.cls == ControlClass::Page && sub.parent == s.name) out.push_back(sub.name);
    }
    return out;
  }();
  return all;
}

}  // namespace claims::institutional::form
