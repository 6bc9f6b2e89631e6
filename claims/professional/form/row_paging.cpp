/*
 * Keeps the repeating rows of a professional claim (service lines, payer CAS and MOA rows, a
 * line's SVD rows and their CAS rows) in step between the claim's copy in memory, the few rows the
 * form can show and the stored records. Each kind has a RowGroup with its page top and current
 * row, and the accessors bind a group to its rows before it is used. Selecting runs downward: a
 * line selects its first SVD row, which selects its first CAS row. Deleting removes the stored
 * row, renumbers those after it, then selects the same place again. Reset comes before another
 * claim's rows are shown.
 */
#include "claims/professional/form/row_paging.h"

#include <algorithm>
#include <cstdlib>

#include "claims/document/child_row_writing.h"
#include "claims/framework/child_rows.h"
#include "claims/framework/typed_store.h"
#include "claims/professional/cobframes/cob_frames.h"
#include "core/core_state.h"
#include "core/forms/control_tag.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/typed_text.h"

namespace claims::professional::form {

using cobframes::CobPayerControl;
using document::CasRow;
using document::LineRecord;
using document::MoaRow;
using document::SvdRow;
using framework::ControlClass;
using framework::LoadScope;
using framework::RowGroup;

namespace {

using document::row_kind::kLine;
using document::row_kind::kCob;
using document::row_kind::kSvd;

// Strips spaces only, at both ends. For a text of blanks the first search finds nothing, npos + 1
// wraps to 0 and the whole text goes; the min then keeps the second erase at length 0.
std::string Trim(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  s.erase(0, std::min(s.size(), s.find_first_not_of(' ')));
  return s;
}
bool Blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }
// A typed zero does not make a row count as filled: group and reason blank with amount 0 and units
// 0 is an empty row.
bool CasHasData(const CasRow& r) { return !Blank(r.group) || !Blank(r.reason) || r.amount != 0 || r.units != 0; }
bool MoaHasData(const MoaRow& r) { return !Blank(r.qualifier) || r.amount != 0; }
// Covers more than the grid shows: the description, the date and the amount owed stand in controls
// beside the grid, so a row whose grid cells are all blank but whose patowed is 25 still has data.
bool SvdHasData(const SvdRow& r) {
  for (const std::string* s : {&r.paytp, &r.proctp, &r.proc, &r.mod1, &r.mod2, &r.mod3, &r.mod4, &r.lnref, &r.procdes})
    if (!Blank(*s)) return true;
  return r.paidamt != 0 || r.pdunits != 0 || r.paydt != 0 || r.patowed != 0;
}

// Payer 2 gets the secondary type and any other number the primary one, so the caller must have
// limited the payer to 1 or 2 first.
std::string PayerCasType(int payer) { return std::string(payer == 2 ? document::cob::kSecondaryCas : document::cob::kPrimaryCas); }
std::string PayerMoaType(int payer) { return std::string(payer == 2 ? document::cob::kSecondaryMoa : document::cob::kPrimaryMoa); }

// Zero stands for no date and shows as blank.
std::string DateText(double date) { return date == 0 ? std::string() : dbaccess::DateToDisplay(date); }

// A blank field reads as 0, which matches no stored line or SVD number, since the callers compare
// with an index plus 1.
int Field(dbaccess::TCBTable& t, const char* field) { return std::atoi(Trim(t.FieldAsString(field)).c_str()); }
bool TypeIs(dbaccess::TCBTable& t, const char* field, std::string_view type) {
  return Trim(t.FieldAsString(field)) == type;
}

// For the companion rows that go with a deleted row: a row that was never stored (0) is passed
// over, and a negative number is only set back to 0 without touching the table.
void Delete(dbaccess::TCBTable& table, std::int32_t& recNo) {
  if (recNo > 0) claims::document::DeleteChildRow(table, recNo);
  if (recNo < 0) recNo = 0;
}

// Puts the table on the record and tells whether it stands there. A row not stored yet, a closed
// table or an invalid record gives false, and callers then leave the table's fields alone.
bool Reach(dbaccess::TCBTable& table, std::int32_t recNo) {
  if (recNo <= 0 || !table.IsOpen()) return false;
  table.Go(recNo);
  return table.ValidRecord();
}

// The grid's control names by column and visible row, and each column's
// place among the line's values.
struct LineGridCells {
  // The first index is the column in the order of LineGridColumns, the second the visible row less
  // 1. The size 15 must stay equal to that of LineGridColumns, or the columns and places no longer
  // pair up.
  std::array<std::array<std::string, kLineRowsShown>, 15> names;
  std::array<std::size_t, 15> places;
  static const LineGridCells& Get() {
    // Built once at the first use, so that filling a page does not expand 15 names and search 15
    // fields again for each row shown.
    static const LineGridCells cells = [] {
      LineGridCells g;
      for (std::size_t i = 0; i < g.places.size(); ++i) {
        const LineColumn& c = LineGridColumns()[i];
        g.places[i] = document::FieldIndex(document::LineValueFields(), c.field);
        for (int k = 1; k <= kLineRowsShown; ++k)
          g.names[i][static_cast<std::size_t>(k - 1)] = framework::ExpandRowText(c.stem, k);
      }
      return g;
    }();
    return cells;
  }
  // Visible rows count from 1, as in the control names, so row 1 is at place 0 of the array.
  const std::string& Name(std::size_t column, int visibleRow) const {
    return names[column][static_cast<std::size_t>(visibleRow - 1)];
  }
};

// The limit given here is only a starting value: the constructor ends with ApplyLimits, which
// replaces it with the one from the context.
RowGroup<CasRow> CasGroup(std::string labelStem, std::vector<std::string> up) {
  return RowGroup<CasRow>({.shown = kCobRowsShown, .limit = 30, .labelStem = std::move(labelStem), .upButtons = std::move(up)});
}
RowGroup<MoaRow> MoaGroup(std::string labelStem, std::vector<std::string> up) {
  return RowGroup<MoaRow>({.shown = kCobRowsShown, .limit = 50, .labelStem = std::move(labelStem), .upButtons = std::move(up)});
}

}  // namespace

// The # in a stem is the place of the visible row's number. The order is free as long as
// everything goes through LineGridCells, which takes both the names and the field places from this
// table.
const std::array<LineColumn, 15>& LineGridColumns() {
  static const std::array<LineColumn, 15> columns = {{
      {"ServDateFrom#", "L_FROM", ControlClass::DateEdit},
      {"ServDateThru#", "L_TO", ControlClass::DateEdit},
      {"PosCode#", "L_POS", ControlClass::Edit},
      {"LineEM#", "L_EMER", ControlClass::Edit},
      {"ProcCode#", "L_HCPCS", ControlClass::Edit},
      {"Mod1#", "L_MOD1", ControlClass::Edit},
      {"Mod2#", "L_MOD2", ControlClass::Edit},
      {"Diagnosis#", "L_DIAG", ControlClass::Edit},
      {"Charges#", "L_CHARGES", ControlClass::NumEdit},
      {"Units#", "L_UNITS", ControlClass::NumEdit},
      {"LineEP#", "L_EPSDT", ControlClass::Edit},
      {"LineFP#", "L_FAMILY", ControlClass::Edit},
      {"LineAT#", "L_ATT_NAR", ControlClass::Edit},
      {"RendPhys#", "L_RENDER", ControlClass::Edit},
      {"RendRecSeq#", "L_RENDSEQ", ControlClass::NumEdit},
  }};
  return columns;
}

// Only dates change their form on the way to the screen; an empty date is returned as it is and
// never reaches the conversion. Other classes, numbers included, show the stored text without its
// outer spaces.
std::string ShownValue(ControlClass cls, const std::string& stored) {
  const std::string s = Trim(stored);
  if (cls == ControlClass::DateEdit) return s.empty() ? s : framework::ShownDate(s);
  return s;
}

// Width 0 asks for no fixed column width, and the trim takes off any padding that is left.
std::string ShownNumber(double value, int decimals) { return Trim(dbaccess::NumberToText(value, 0, decimals)); }

// Gives the SVD row at least as many CAS rows in memory as the form shows, so that the visible
// rows have something behind them. Nothing is stored by this.
void PrepareNewSvd(SvdRow& svd) { document::CoverRows(svd.cas, kCobRowsShown); }
// Covers both levels, and in this order: the SVD rows must exist before each of them can get its
// CAS rows.
void PrepareNewLine(LineRecord& line) {
  document::CoverRows(line.svd, kCobRowsShown);
  for (SvdRow& s : line.svd) PrepareNewSvd(s);
}

bool RowPaging::LineHasData(const LineRecord& line) { return document::LineHasData(line); }

// Sets up the groups once for the life of the form. Each one gets its test for data, its way to
// fill a visible row and its way to blank one; the payer groups differ only by the payer number,
// which their callbacks capture by value because the loop variable is gone when they run.
RowPaging::RowPaging(ProfessionalFormContext& context, const framework::ControlTable& table)
    : ctx_(context),
      table_(table),
      lines_({.shown = kLineRowsShown, .limit = 9999, .labelStem = "lblLN#", .upButtons = {"BtnLinesUp", "BtnLinesPageUp"}}),
      payerCas_{CasGroup(CobPayerControl(1, "lblExpMspCasLN#"), {CobPayerControl(1, "BtnPayerCasUp")}),
                CasGroup(CobPayerControl(2, "lblExpMspCasLN#"), {CobPayerControl(2, "BtnPayerCasUp")})},
      payerMoa_{MoaGroup(CobPayerControl(1, "lblExpMspMoaAmtLN#"), {CobPayerControl(1, "BtnPayerMoaAmtUp")}),
                MoaGroup(CobPayerControl(2, "lblExpMspMoaAmtLN#"), {CobPayerControl(2, "BtnPayerMoaAmtUp")})},
      svd_({.shown = kCobRowsShown, .limit = 25, .labelStem = "lblSvdLN#", .upButtons = {"BtnLineSvdUp"}}),
      svdCas_({.shown = kCobRowsShown, .limit = 594, .labelStem = "lblSvdCasLN#", .upButtons = {"BtnLineSvdCasUp"}}) {
  lines_.bind(&ctx_.copy().lines);
  BindPayerWindows();
  lines_.hasData = [](const LineRecord& l) { return document::LineHasData(l); };
  lines_.prepare = PrepareNewLine;
  // k is the visible row, counted from 1, and not the line's number: the group decides which line
  // stands in which visible row, so the same cells serve every page.
  lines_.fill = [](framework::FormView& view, int k, const LineRecord& l) {
    const LineGridCells& cells = LineGridCells::Get();
    for (std::size_t i = 0; i < cells.places.size(); ++i)
      view.setValue(cells.Name(i, k), ShownValue(LineGridColumns()[i].cls, l.values.At(cells.places[i])));
  };
  lines_.clearRow = [](framework::FormView& view, int k) {
    const LineGridCells& cells = LineGridCells::Get();
    for (std::size_t i = 0; i < cells.places.size(); ++i) view.setValue(cells.Name(i, k), "");
  };
  for (int p = 1; p <= 2; ++p) {
    auto& cas = payerCas_[Slot(p)];
    cas.hasData = CasHasData;
    cas.fill = [p](framework::FormView& view, int k, const CasRow& r) {
      const auto names = cobframes::PayerCasRowControls(k);
      view.setValue(CobPayerControl(p, names[0]), Trim(r.group));
      view.setValue(CobPayerControl(p, names[1]), Trim(r.reason));
      view.setValue(CobPayerControl(p, names[2]), ShownNumber(r.amount, 2));
      view.setValue(CobPayerControl(p, names[3]), ShownNumber(r.units, 3));
    };
    cas.clearRow = [p](framework::FormView& view, int k) {
      for (const std::string& n : cobframes::PayerCasRowControls(k)) view.setValue(CobPayerControl(p, n), "");
    };
    auto& moa = payerMoa_[Slot(p)];
    moa.hasData = MoaHasData;
    moa.fill = [p](framework::FormView& view, int k, const MoaRow& r) {
      const auto names = cobframes::PayerMoaRowControls(k);
      view.setValue(CobPayerControl(p, names[0]), Trim(r.qualifier));
      view.setValue(CobPayerControl(p, names[1]), ShownNumber(r.amount, 2));
    };
    moa.clearRow = [p](framework::FormView& view, int k) {
      for (const std::string& n : cobframes::PayerMoaRowControls(k)) view.setValue(CobPayerControl(p, n), "");
    };
  }
  svd_.hasData = SvdHasData;
  svd_.prepare = PrepareNewSvd;
  // The description, adjudication date and amount owed are not filled here. They have one control
  // each for the current row, and SelectLineSvdRow sets them.
  svd_.fill = [](framework::FormView& view, int k, const SvdRow& r) {
    const auto n = cobframes::SvdRowControls(k);
    const std::string* texts[] = {&r.paytp, &r.proctp, &r.proc, &r.mod1, &r.mod2, &r.mod3, &r.mod4};
    for (std::size_t i = 0; i < 7; ++i) view.setValue(n[i], Trim(*texts[i]));
    view.setValue(n[7], ShownNumber(r.paidamt, 2));
    view.setValue(n[8], ShownNumber(r.pdunits, 3));
    view.setValue(n[9], Trim(r.lnref));
  };
  svd_.clearRow = [](framework::FormView& view, int k) {
    for (const std::string& n : cobframes::SvdRowControls(k)) view.setValue(n, "");
  };
  svdCas_.hasData = CasHasData;
  svdCas_.fill = [](framework::FormView& view, int k, const CasRow& r) {
    const auto n = cobframes::SvdCasRowControls(k);
    view.setValue(n[0], Trim(r.group));
    view.setValue(n[1], Trim(r.reason));
    view.setValue(n[2], ShownNumber(r.amount, 2));
    view.setValue(n[3], ShownNumber(r.units, 3));
  };
  svdCas_.clearRow = [](framework::FormView& view, int k) {
    for (const std::string& n : cobframes::SvdCasRowControls(k)) view.setValue(n, "");
  };
  // Collects the controls outside the grid that show a field of the current line, from the line
  // itself (L_) or its extension (LA_). Links with a parenthesis and other prefixes are left out.
  // The field's place is looked up now, so that each change of line only reads by index. The
  // entries point into the control table, which must therefore outlive this object.
  for (const framework::ControlSpec& c : table_.controls()) {
    if (!framework::IsDataClass(c.cls) || c.linkedField.find('(') != std::string::npos) continue;
    const bool ext = c.linkedField.rfind("LA_", 0) == 0;
    if (!ext && c.linkedField.rfind("L_", 0) != 0) continue;
    lineExtControls_.push_back(
        {&c, ext, document::FieldIndex(ext ? document::LineExtFields() : document::LineValueFields(), c.linkedField),
         core::forms::GetControlTagValue(c.tag, core::forms::tsGroup) == cobframes::kCommonLineAmounts});
  }
  ApplyLimits();
}

// Replaces the limits given at construction with those of the context. It runs at construction and
// at each Reset, so a limit changed in between takes effect with the next Reset.
void RowPaging::ApplyLimits() {
  lines_.setLimit(ctx_.limits.maxLines);
  for (auto& g : payerCas_) g.setLimit(ctx_.limits.payerCas);
  for (auto& g : payerMoa_) g.setLimit(ctx_.limits.payerMoa);
  svd_.setLimit(ctx_.limits.lineSvd);
  svdCas_.setLimit(ctx_.limits.lineSvdCas);
}

// Binds only the row windows of the two payers that have groups; their rows are bound by payerCas
// and payerMoa at each use.
void RowPaging::BindPayerWindows() {
  for (int p = 1; p <= 2; ++p) {
    document::PayerRecord& record = ctx_.copy().payers[Slot(p)];
    payerCas_[Slot(p)].bindWindow(&record.casRows);
    payerMoa_[Slot(p)].bindWindow(&record.moaRows);
  }
}

// Forgets everything that belongs to the claim shown before: bindings, page tops, current rows,
// the controls last entered and any focus still waiting. A current line left over would make
// SelectServiceLine return early when the next claim selects the same index, and its details would
// stay unfilled.
void RowPaging::Reset() {
  lines_.bind(&ctx_.copy().lines);
  BindPayerWindows();
  lines_.reset();
  for (auto& g : payerCas_) g.reset();
  for (auto& g : payerMoa_) g.reset();
  svd_.reset();
  svdCas_.reset();
  ctx_.document.currentLine = -1;
  ctx_.document.currentSvd = -1;
  ctx_.document.InvalidateRowMemories();
  for (std::string* s : {&lastLineControl, &pendingFocusControl, &lastSvdControl, &lastSvdCasControl,
                         &pendingSvdFocus, &pendingSvdCasFocus})
    s->clear();
  for (auto* a : {&lastPayerCasControl, &lastPayerMoaControl, &pendingPayerCasFocus, &pendingPayerMoaFocus})
    for (std::string& s : *a) s.clear();
  ApplyLimits();
}

LineRecord& RowPaging::lineRecord(int line) {
  ctx_.copy().CoverLines(line + 1);
  LineRecord& l = ctx_.copy().lines[static_cast<std::size_t>(line)];
  PrepareNewLine(l);
  return l;
}

// Binds again at each call, so the group works on the rows the copy holds now. Only payers 1 and 2
// have a group; callers check the number.
RowGroup<CasRow>& RowPaging::payerCas(int payer) {
  auto& g = payerCas_[Slot(payer)];
  g.bind(&ctx_.copy().payers[Slot(payer)].cas);
  g.bindWindow(&ctx_.copy().payers[Slot(payer)].casRows);
  return g;
}
RowGroup<MoaRow>& RowPaging::payerMoa(int payer) {
  auto& g = payerMoa_[Slot(payer)];
  g.bind(&ctx_.copy().payers[Slot(payer)].moa);
  g.bindWindow(&ctx_.copy().payers[Slot(payer)].moaRows);
  return g;
}
// One group serves the SVD rows of every line, so the last call decides whose rows it holds. A
// reference kept from an earlier call shows the new line's rows after svdOf is called for another
// line. Binding does not replace the reset that SelectServiceLine does when the line changes.
RowGroup<SvdRow>& RowPaging::svdOf(int line) {
  svd_.bind(&lineRecord(line).svd);
  return svd_;
}
// Binds both levels: first the SVD group to the line, then the one CAS group to the chosen SVD
// row, adding blank rows up to that index when needed. As with svdOf, the last call decides whose
// rows the group holds.
RowGroup<CasRow>& RowPaging::svdCasOf(int line, int svd) {
  auto& rows = svdOf(line).rows();
  document::CoverRows(rows, svd + 1);
  SvdRow& s = rows[static_cast<std::size_t>(svd)];
  PrepareNewSvd(s);
  svdCas_.bind(&s.cas);
  return svdCas_;
}

// Filling.
void RowPaging::ShowLinePage(int top) {
  lines_.bind(&ctx_.copy().lines);
  lines_.show(ctx_.view, ctx_.load(), top);
  // Both buttons need the same thing, a line above the page, so paging up follows the state the
  // group has just given the single step.
  ctx_.view.setEnabled("BtnLinesPageUp", ctx_.view.enabled("BtnLinesUp"));
}

// With COB off the payer's rows are not shown, and payer 3 has no CAS rows on the form, so both
// cases do nothing.
void RowPaging::ShowPayerCasPage(int payer, int top) {
  if (!ctx_.cobActive || payer < 1 || payer > 2) return;
  payerCas(payer).show(ctx_.view, ctx_.load(), top);
}

void RowPaging::ShowPayerMoaPage(int payer, int top) {
  if (!ctx_.cobActive || payer < 1 || payer > 2) return;
  payerMoa(payer).show(ctx_.view, ctx_.load(), top);
}

void RowPaging::ShowLineSvdPage(int line, int top) {
  if (!ctx_.cobActive || line < 0) return;
  svdOf(line).show(ctx_.view, ctx_.load(), top);
}

void RowPaging::ShowLineSvdCasPage(int line, int svd, int top) {
  if (!ctx_.cobActive || line < 0 || svd < 0) return;
  svdCasOf(line, svd).show(ctx_.view, ctx_.load(), top);
}

// Growing and clearing.
int RowPaging::AddLineRows(int count) {
  lines_.bind(&ctx_.copy().lines);
  return lines_.grow(count);
}
int RowPaging::AddPayerCasRows(int payer, int count) { return payerCas(payer).grow(count); }
int RowPaging::AddPayerMoaRows(int payer, int count) { return payerMoa(payer).grow(count); }
int RowPaging::AddLineSvdRows(int line, int count) { return svdOf(line).grow(count); }
int RowPaging::AddLineSvdCasRows(int line, int svd, int count) { return svdCasOf(line, svd).grow(count); }

// first and last are row indexes, not visible rows, so the range may lie outside the page shown.
void RowPaging::ClearLineRows(int first, int last) {
  lines_.bind(&ctx_.copy().lines);
  lines_.clear(first, last);
}
void RowPaging::ClearPayerCasRows(int payer, int first, int last) { payerCas(payer).clear(first, last); }
void RowPaging::ClearPayerMoaRows(int payer, int first, int last) { payerMoa(payer).clear(first, last); }
void RowPaging::ClearLineSvdRows(int line, int first, int last) { svdOf(line).clear(first, last); }
void RowPaging::ClearLineSvdCasRows(int line, int svd, int first, int last) { svdCasOf(line, svd).clear(first, last); }

// Drops a payer's rows from memory and leaves the stored ones as they are. Payer 3 has rows in the
// copy but no group and no remembered controls, so the work for it ends after the copy is emptied.
// The groups are reset after that, so they start again on empty rows.
void RowPaging::ResetPayerCobRows(int payer) {
  if (payer < 1 || payer > 3) return;
  document::PayerRecord& p = ctx_.copy().payers[static_cast<std::size_t>(payer - 1)];
  p.cas.clear();
  p.moa.clear();
  p.casRows = {};
  p.moaRows = {};
  if (payer == 3) return;
  payerCas(payer).reset();
  payerMoa(payer).reset();
  lastPayerCasControl[Slot(payer)].clear();
  lastPayerMoaControl[Slot(payer)].clear();
  pendingPayerCasFocus[Slot(payer)].clear();
  pendingPayerMoaFocus[Slot(payer)].clear();
  ctx_.document.InvalidateRowMemories();
}

// Selecting.
bool RowPaging::Position(int tableCode, int row, std::string_view cobType) {
  framework::LinkedBinding& b = ctx_.document.binding;
  b.tableCode = tableCode;
  b.hasRow = true;
  b.rowIndex = row;
  b.groupIndex = 0;
  if (!cobType.empty()) b.cobType = std::string(cobType);
  // A row is appended when a value is stored into it, never by the focus
  // alone: an empty row the user only passes through leaves no stored row.
  return ctx_.document.PositionLinkedRecord(false);
}

// Does nothing when the line is already current. Making it current comes before the rest for a
// reason: SelectLineSvdRow below calls this method again, and that inner call must find the line
// current and return. Without that order the two would call each other without end.
void RowPaging::SelectServiceLine(int line) {
  if (line < 0 || line == lines_.current()) return;
  lineRecord(line);
  lines_.bind(&ctx_.copy().lines);
  lines_.setCurrent(line);
  ctx_.document.currentLine = line;
  Position(kLine, line, {});
  ShowLineExtendedDetails(line);
  // Hooks are optional; one that is not set is skipped, so the rows can be paged without the pages
  // that the hook would fill.
  if (ctx_.hooks.showLineLocalFields) {
    LoadScope loading(ctx_.load());
    ctx_.hooks.showLineLocalFields(line, false);
  }
  if (ctx_.hooks.evaluateAttachmentTriggers) ctx_.hooks.evaluateAttachmentTriggers(line);
  if (ctx_.hooks.showLineAttachments) {
    LoadScope loading(ctx_.load());
    ctx_.hooks.showLineAttachments(line, false);
  }
  // The SVD group still has the page and current row of the line left behind. Without the reset,
  // row 0 could pass for already selected, and the new line's first row would not be shown. The
  // selection is made without positioning, since the user has entered the line and not its SVD
  // rows.
  svdOf(line).reset();
  ctx_.document.currentSvd = -1;
  SelectLineSvdRow(line, 0, false);
  ShowLineSvdPage(line, 0);
  if (ctx_.hooks.showLineRecurringGroups) ctx_.hooks.showLineRecurringGroups(line);
  // Comes after the line has become current, because the captions take their number from it.
  RememberLinePageAnchors();
}

// Fills the controls collected at construction from the line's values or its extension. The
// amounts common to the line's COB page are skipped while COB is off, so they keep what they show.
void RowPaging::ShowLineExtendedDetails(int line) {
  LoadScope loading(ctx_.load());
  const LineRecord& l = lineRecord(line);
  for (const LineExtControl& c : lineExtControls_) {
    if (c.commonAmount && !ctx_.cobActive) continue;
    const std::string& stored = c.ext ? l.ext.At(c.place) : l.values.At(c.place);
    ctx_.view.setValue(c.control->name, ShownValue(c.control->cls, stored));
  }
}

void RowPaging::RememberLinePageAnchors() {
  pageAnchors["tabLineDetailExt"] = "Mod3";
  pageAnchors["tabLineDetailExt2"] = "LinePurSvcsID";
  pageAnchors["tabLineDetailExt3"] = "LineFacilityName";
  pageAnchors["tabLineCOB"] = ctx_.cobActive ? "LineMspApproved" : "";
  const std::string n = std::to_string(lines_.current() + 1);
  if (!setPageCaption) return;
  setPageCaption("tabLineDetailExt", "Extended Details (Line " + n + ")");
  setPageCaption("tabLineDetailExt2", "Ext Details 2 (Line " + n + ")");
  setPageCaption("tabLineDetailExt3", "Ext Details 3 (Line " + n + ")");
  setPageCaption("tabLineLocalFields", "Local Fields (Line " + n + ")");
  setPageCaption("tabLineCOB", "MSP/COB (Line " + n + ")");
}

// Selects the line first, then the SVD row, then its first CAS row. SelectLineSvdCasRow calls back
// into this method; with the row still current, that call skips the block and only sets the
// caption. position tells whether the tables should move too, which the user's own choice needs
// and a change of line does not.
void RowPaging::SelectLineSvdRow(int line, int svd, bool position) {
  if (line < 0 || svd < 0) return;
  SelectServiceLine(line);
  auto& g = svdOf(line);
  if (svd != g.current()) {
    document::CoverRows(g.rows(), svd + 1);
    g.setCurrent(svd);
    ctx_.document.currentSvd = svd;
    // A row with recNo 0 has no stored record to stand on, so a failed positioning says nothing
    // against it.
    if (position && !Position(kSvd, svd, {}) && g[svd].recNo != 0) {
      g.setCurrent(framework::kNoCurrentRow);
      ctx_.document.currentSvd = -1;
    }
    {
      LoadScope loading(ctx_.load());
      const SvdRow& s = g[svd];
      ctx_.view.setValue("LineSvdProcDesc", Trim(s.procdes));
      ctx_.view.setValue("LineSvdAdjDate", DateText(s.paydt));
      // A row with data shows its amount owed even when that is zero; only a wholly empty row
      // leaves the control blank.
      ctx_.view.setValue("LineSvdAmountOwed", s.patowed == 0 && !SvdHasData(s) ? "" : ShownNumber(s.patowed, 2));
    }
    // The CAS group is shared by all SVD rows, so the current row and page of the previous one
    // must go before row 0 is selected and shown.
    svdCasOf(line, svd).reset();
    SelectLineSvdCasRow(line, svd, position, 0);
    ShowLineSvdCasPage(line, svd, 0);
  }
  if (ctx_.cobActive) {
    // The doubled ampersand is the usual way to show a single one in a caption, where one alone
    // marks a shortcut key. With SVD index 0 current, the text ends in "(for SVD 1 above)".
    std::string caption = " Line Adjustment (CAS) && Miscellaneous Adjudication Info ";
    if (svdOf(line).current() >= 0) caption += "(for SVD " + std::to_string(svdOf(line).current() + 1) + " above) ";
    ctx_.view.setValue("grpLineMspInfoAnsiMiscCaption", caption);
  }
}

// Selecting row 2 under a new SVD row takes two steps: SelectLineSvdRow first selects CAS row 0
// and shows the first page, then this method moves on to row 2. The page is not moved to the row;
// that is left to the caller.
void RowPaging::SelectLineSvdCasRow(int line, int svd, bool position, int row) {
  if (line < 0 || svd < 0 || row < 0) return;
  SelectLineSvdRow(line, svd, position);
  // The CAS row belongs to the SVD row, so it is not selected unless that one has become current.
  if (svdOf(line).current() != svd) return;
  auto& g = svdCasOf(line, svd);
  if (row == g.current()) return;
  document::CoverRows(g.rows(), row + 1);
  g.setCurrent(row);
  // A stored row that cannot be reached is not left current, so the next entry tries again. A row
  // not stored yet stays current, since the user may be about to fill it.
  if (position && !Position(kCob, row, document::cob::kLineCas) && g[row].recNo != 0)
    g.setCurrent(framework::kNoCurrentRow);
}

// Unlike the line's CAS rows, the row stays current whatever the positioning gives. The type is
// what tells payer 1's stored rows from payer 2's, as both lie in the same table.
void RowPaging::SelectPayerCasRow(int payer, int row) {
  if (payer < 1 || payer > 2 || row < 0) return;
  auto& g = payerCas(payer);
  if (row == g.current()) return;
  document::CoverRows(g.rows(), row + 1);
  g.setCurrent(row);
  Position(kCob, row, PayerCasType(payer));
}

void RowPaging::SelectPayerMoaRow(int payer, int row) {
  if (payer < 1 || payer > 2 || row < 0) return;
  auto& g = payerMoa(payer);
  if (row == g.current()) return;
  document::CoverRows(g.rows(), row + 1);
  g.setCurrent(row);
  Position(kCob, row, PayerMoaType(payer));
}

// Row tests.
bool RowPaging::PayerCasRowHasData(int payer, int row) const {
  if (payer < 1 || payer > 2) return false;
  const auto& rows = ctx_.document.copy.payers[Slot(payer)].cas;
  return row >= 0 && row < static_cast<int>(rows.size()) && CasHasData(rows[static_cast<std::size_t>(row)]);
}
bool RowPaging::PayerMoaRowHasData(int payer, int row) const {
  if (payer < 1 || payer > 2) return false;
  const auto& rows = ctx_.document.copy.payers[Slot(payer)].moa;
  return row >= 0 && row < static_cast<int>(rows.size()) && MoaHasData(rows[static_cast<std::size_t>(row)]);
}
bool RowPaging::LineSvdRowHasData(int line, int svd) const {
  const auto& lines = ctx_.document.copy.lines;
  if (line < 0 || line >= static_cast<int>(lines.size())) return false;
  const auto& rows = lines[static_cast<std::size_t>(line)].svd;
  return svd >= 0 && svd < static_cast<int>(rows.size()) && SvdHasData(rows[static_cast<std::size_t>(svd)]);
}
bool RowPaging::LineSvdCasRowHasData(int line, int svd, int cas) const {
  const auto& lines = ctx_.document.copy.lines;
  if (line < 0 || line >= static_cast<int>(lines.size())) return false;
  const auto& svds = lines[static_cast<std::size_t>(line)].svd;
  if (svd < 0 || svd >= static_cast<int>(svds.size())) return false;
  const auto& rows = svds[static_cast<std::size_t>(svd)].cas;
  return cas >= 0 && cas < static_cast<int>(rows.size()) && CasHasData(rows[static_cast<std::size_t>(cas)]);
}

// Deletes.
namespace {

// A BSCOB row deleted with the rows of its group after it moved up: the
// stored row and the renumbering of its group's CO_LNSEQC first.
template <class Row, class Belongs>
bool RemoveCobRow(RowGroup<Row>& g, int row, ProfessionalFormContext& ctx, const Belongs& belongs) {
  auto& t = ctx.document.tables.cob;
  const std::int32_t claim = ctx.document.claim;
  // The stored row goes before the renumbering; the other way round, the next row would take its
  // number while it still exists. Memory counts from 0 and CO_LNSEQC from 1, so deleting row 2
  // passes number 3. belongs keeps the renumbering within one group, as rows of other types share
  // the table.
  const bool ok = g.remove(row, ctx.view, ctx.load(), [&](int r) {
    std::int32_t& recNo = g[r].recNo;
    if (!Reach(t, recNo)) return false;
    claims::document::DeleteChildRow(t, recNo);
    framework::RenumberClaimRows(t, "CO_CLAIM", claim, "CO_LNSEQC", r + 1, belongs);
    return true;
  });
  // Row positions remembered before the delete no longer fit the rows that moved up.
  if (ok) ctx.document.InvalidateRowMemories();
  return ok;
}

}  // namespace

bool RowPaging::DeletePayerCasRow(int payer, int row) {
  if (payer < 1 || payer > 2) return false;
  const std::string type = PayerCasType(payer);
  if (!RemoveCobRow(payerCas(payer), row, ctx_, [&](dbaccess::TCBTable& x) { return TypeIs(x, "CO_TYPE", type); }))
    return false;
  // The same index now holds the row that followed the deleted one, or a blank row if it was the
  // last.
  SelectPayerCasRow(payer, row);
  return true;
}

bool RowPaging::DeletePayerMoaRow(int payer, int row) {
  if (payer < 1 || payer > 2) return false;
  const std::string type = PayerMoaType(payer);
  if (!RemoveCobRow(payerMoa(payer), row, ctx_, [&](dbaccess::TCBTable& x) { return TypeIs(x, "CO_TYPE", type); }))
    return false;
  SelectPayerMoaRow(payer, row);
  return true;
}

bool RowPaging::DeleteLineSvdRow(int line, int svd) {
  if (line < 0) return false;
  auto& tables = ctx_.document.tables;
  const std::int32_t claim = ctx_.document.claim;
  auto& g = svdOf(line);
  const bool ok = g.remove(svd, ctx_.view, ctx_.load(), [&](int s) {
    SvdRow& row = g[s];
    // Nothing is deleted or renumbered unless the SVD row's own record can be reached; its CAS
    // rows are touched only after that.
    if (!Reach(tables.lineCob, row.recNo)) return false;
    claims::document::DeleteChildRow(tables.lineCob, row.recNo);
    framework::RenumberClaimRows(tables.lineCob, "LC_CLAIM", claim, "LC_SVDLN", s + 1,
                                 [&](dbaccess::TCBTable& x) { return Field(x, "LC_LINE") == line + 1; });
    for (CasRow& cas : row.cas) Delete(tables.cob, cas.recNo);
    framework::RenumberClaimRows(tables.cob, "CO_CLAIM", claim, "CO_LNSEQB", s + 1, [&](dbaccess::TCBTable& x) {
      return TypeIs(x, "CO_TYPE", document::cob::kLineCas) && Field(x, "CO_LNSEQA") == line + 1;
    });
    return true;
  });
  if (!ok) return false;
  ctx_.document.InvalidateRowMemories();
  ctx_.document.currentSvd = -1;
  SelectLineSvdRow(line, svd, true);
  return true;
}

// The group is one SVD row of one line, so the type, the line and the SVD number must all match.
// With the type alone, the CAS rows of other lines would be renumbered too.
bool RowPaging::DeleteLineSvdCasRow(int line, int svd, int row) {
  if (line < 0 || svd < 0) return false;
  if (!RemoveCobRow(svdCasOf(line, svd), row, ctx_, [&](dbaccess::TCBTable& x) {
        return TypeIs(x, "CO_TYPE", document::cob::kLineCas) && Field(x, "CO_LNSEQA") == line + 1 &&
               Field(x, "CO_LNSEQB") == svd + 1;
      }))
    return false;
  SelectLineSvdCasRow(line, svd, true, row);
  return true;
}

// Deletes a line with all its companion rows, closes the gap in every table that carries the line
// number, and selects the line that moved up. The certificate table is used only when its setting
// is on.
bool RowPaging::DeleteServiceLine(int line) {
  lines_.bind(&ctx_.copy().lines);
  if (line < 0 || line >= lines_.size()) return false;
  auto& t = ctx_.document.tables;
  const std::int32_t claim = ctx_.document.claim;
  const bool cmn = ctx_.document.core().settings.Enable1500CmnAttachmentSupport;
  const bool ok = lines_.remove(line, ctx_.view, ctx_.load(), [&](int n) {
    LineRecord& l = lines_[n];
    // Checked before the first companion goes, so that a line whose record cannot be reached keeps
    // its companions.
    if (!Reach(t.lines, l.recNo)) return false;
    if (cmn) Delete(t.cmn, l.cmnRecNo);
    Delete(t.attach, l.attachRecNo);
    Delete(t.lineExt, l.extRecNo);
    for (SvdRow& s : l.svd) {
      for (CasRow& c : s.cas) Delete(t.cob, c.recNo);
      Delete(t.lineCob, s.recNo);
    }
    for (auto& r : l.paperwork) Delete(t.recurring, r.recNo);
    for (auto& r : l.notes) Delete(t.recurring, r.recNo);
    for (auto& r : l.names) Delete(t.names, r.recNo);
    for (auto& group : l.refIds)
      for (auto& r : group) Delete(t.refIds, r.recNo);
    for (auto& r : l.miscRefIds) Delete(t.refIds, r.recNo);
    Delete(t.lines, l.recNo);
    const int after = n + 1;
    framework::RenumberClaimRows(t.lines, "L_CLAIM", claim, "LINE", after);
    framework::RenumberClaimRows(t.lineExt, "L_CLAIM", claim, "LINE", after);
    framework::RenumberClaimRows(t.attach, "L_CLAIM", claim, "LINE", after);
    if (cmn) framework::RenumberClaimRows(t.cmn, "L_CLAIM", claim, "LINE", after);
    framework::RenumberClaimRows(t.lineCob, "LC_CLAIM", claim, "LC_LINE", after);
    // The table also holds the payers' rows, which have no line; the type keeps them out.
    framework::RenumberClaimRows(t.cob, "CO_CLAIM", claim, "CO_LNSEQA", after, [](dbaccess::TCBTable& x) {
      return TypeIs(x, "CO_TYPE", document::cob::kLineCas);
    });
    for (std::string_view type : {document::recurring::kLinePaperwork, document::recurring::kLineNote})
      framework::RenumberClaimRows(t.recurring, "RE_CLAIM", claim, "RE_SEQB", after,
                                   [type](dbaccess::TCBTable& x) { return TypeIs(x, "RE_TYPE", type); });
    framework::RenumberClaimRows(t.names, "NM_CLAIM", claim, "NM_SEQB", after, [](dbaccess::TCBTable& x) {
      const document::NameType* nt = document::FindNameType(Trim(x.FieldAsString("NM_TYPE")));
      return nt && nt->owner == document::RowOwner::Line;
    });
    // Claim-level identifiers share the table, so only types owned by a line are renumbered. The
    // miscellaneous type is accepted by itself, before the lookup.
    framework::RenumberClaimRows(t.refIds, "ID_CLAIM", claim, "ID_SEQB", after, [](dbaccess::TCBTable& x) {
      const std::string type = Trim(x.FieldAsString("ID_TYPE"));
      if (type == document::refid::kLineMisc) return true;
      const document::RowType* rt = document::FindRefIdType(type);
      return rt && rt->owner == document::RowOwner::Line;
    });
    if (n == 0 && lines_.size() > 1 && lines_[1].recNo != 0) CopyClaimLevelAttachments();
    return true;
  });
  if (!ok) return false;
  ctx_.document.InvalidateRowMemories();
  ctx_.document.currentLine = -1;
  SelectServiceLine(line);
  return true;
}

// Line 1's claim-level attachment pages go to line 2 before it moves up.
void RowPaging::CopyClaimLevelAttachments() {
  auto& t = ctx_.document.tables;
  LineRecord& from = lines_[0];
  LineRecord& to = lines_[1];
  const std::int32_t claim = ctx_.document.claim;
  // Writes every field of the set into one record and flushes it. A record that cannot be reached
  // is passed over, which also covers a companion that could not be appended.
  auto write = [](dbaccess::TCBTable& table, std::int32_t recNo, const document::FieldValues& values) {
    if (!Reach(table, recNo)) return;
    for (std::string_view f : values.fields())
      f4assign(d4field(table.DataHandle(), std::string(f).c_str()), values.Get(f).c_str());
    table.FlushRecord();
  };
  // Makes sure the line has a companion row, and keeps one that exists. LINE is 1 although the
  // target is still lines_[1] in memory, because the stored rows have been renumbered by now.
  // recNo is a reference, so the new number stays with the line when it moves up; a failed append
  // leaves 0.
  auto companion = [&](dbaccess::TCBTable& table, std::int32_t& recNo, std::string_view ansi) {
    if (recNo > 0) return;
    const framework::AppendedRow row = framework::AppendAndLockClaimChildRow(table, [&](DATA4 d) {
      return f4assignLong(d4field(d, "CLAIM"), claim) == 0 && f4assignLong(d4field(d, "LINE"), 1) == 0 &&
             f4assign(d4field(d, std::string(ansi).c_str()), std::string(document::kAnsiConverted).c_str()) == 0;
    });
    recNo = row.ok() ? row.recNo : 0;
  };
  bool attach = false, dme = false;
  for (int page = 0; page < document::kAttachPages; ++page) {
    const auto flag = static_cast<std::size_t>(document::kAttachPageFlag[static_cast<std::size_t>(page)]);
    if (Trim(from.pageFlags[flag]) != "C") continue;
    to.pages[static_cast<std::size_t>(page)] = from.pages[static_cast<std::size_t>(page)];
    to.pageFlags[flag] = "C";
    claims::document::SetChildRowText(t.lines, to.recNo, std::string(document::kPageFlagFields[flag]), "C");
    attach = true;
  }
  if (Trim(from.pageFlags[document::kCmnFlag]) == "C" &&
      ctx_.document.core().settings.Enable1500CmnAttachmentSupport) {
    to.cmn = from.cmn;
    to.pageFlags[document::kCmnFlag] = "C";
    claims::document::SetChildRowText(t.lines, to.recNo, std::string(document::kPageFlagFields[document::kCmnFlag]),
                                      "C");
    dme = true;
  }
  if (attach) {
    companion(t.attach, to.attachRecNo, "A_ANSICVT");
    // A second pass over the pages, because the append above is needed once at most and must come
    // before any page is written.
    for (int page = 0; page < document::kAttachPages; ++page) {
      const auto flag = static_cast<std::size_t>(document::kAttachPageFlag[static_cast<std::size_t>(page)]);
      if (to.pageFlags[flag] == "C") write(t.attach, to.attachRecNo, to.pages[static_cast<std::size_t>(page)]);
    }
  }
  if (dme) {
    companion(t.cmn, to.cmnRecNo, "D_ANSICVT");
    write(t.cmn, to.cmnRecNo, to.cmn);
  }
}

// Paging buttons.
bool RowPaging::RowHasCode(std::string_view control, int first, int count) const {
  const int code = RowCodeOf(control);
  return !control.empty() && code >= first && code < first + count;
}

// A focus already waiting to be set goes first; the control last entered gets it only when none is
// pending.
void RowPaging::ReturnFocus(const std::string& last, const std::string& pending) {
  if (!last.empty() && pending.empty()) ctx_.view.setFocus(last);
}

// A click that arrives while another action is still at work is dropped. Paging up stops at the
// first line, so from top 2 a whole page up goes to 0. Paging down is not limited here but left to
// the group.
void RowPaging::BtnLinesClick(std::string_view button) {
  framework::BusyScope busy(ctx_.guards.busy);
  if (!busy) return;
  lines_.bind(&ctx_.copy().lines);
  const int top = lines_.top();
  int next = top;
  if (button == "BtnLinesUp") {
    if (top <= 0) return;
    next = top - 1;
  } else if (button == "BtnLinesPageUp") {
    if (top <= 0) return;
    next = std::max(0, top - kLineRowsShown);
  } else if (button == "BtnLinesDown") {
    next = top + 1;
  } else if (button == "BtnLinesPageDown") {
    next = top + kLineRowsShown;
  } else {
    return;
  }
  ShowLinePage(next);
  if (RowHasCode(lastLineControl, kLineRowCode, kLineRowsShown)) {
    // The cursor stays in the same visible row, which now shows another line. With the third
    // visible row last entered, the offset is 2; with a new top of 5, line index 7 is selected.
    // The top is read again after showing, since the group may settle on another one than was
    // asked for.
    SelectServiceLine(RowCodeOf(lastLineControl) - kLineRowCode + lines_.top());
    ReturnFocus(lastLineControl, pendingFocusControl);
  }
}

void RowPaging::PayerCasPageButtonClick(int payer, std::string_view button) {
  if (!ctx_.cobActive || payer < 1 || payer > 2) return;
  framework::BusyScope busy(ctx_.guards.busy);
  if (!busy) return;
  auto& g = payerCas(payer);
  // The button's name carries its payer's frame, which is taken off so that one comparison serves
  // both payers. Any other button counts as down. At the top, up shows nothing new, but the row is
  // still selected and the focus goes back.
  const bool up = cobframes::CobFrameLocalName(button) == "BtnPayerCasUp";
  if (!up || g.top() > 0) ShowPayerCasPage(payer, up ? g.top() - 1 : g.top() + 1);
  const std::string& last = lastPayerCasControl[Slot(payer)];
  if (RowHasCode(last, cobframes::kPayerCasRow, kCobRowsShown))
    SelectPayerCasRow(payer, RowCodeOf(last) - cobframes::kPayerCasRow + payerCas(payer).top());
  ReturnFocus(last, pendingPayerCasFocus[Slot(payer)]);
}

void RowPaging::PayerMoaPageButtonClick(int payer, std::string_view button) {
  if (!ctx_.cobActive || payer < 1 || payer > 2) return;
  framework::BusyScope busy(ctx_.guards.busy);
  if (!busy) return;
  auto& g = payerMoa(payer);
  const bool up = cobframes::CobFrameLocalName(button) == "BtnPayerMoaAmtUp";
  if (!up || g.top() > 0) ShowPayerMoaPage(payer, up ? g.top() - 1 : g.top() + 1);
  const std::string& last = lastPayerMoaControl[Slot(payer)];
  if (RowHasCode(last, cobframes::kPayerMoaRow, kCobRowsShown))
    SelectPayerMoaRow(payer, RowCodeOf(last) - cobframes::kPayerMoaRow + payerMoa(payer).top());
  ReturnFocus(last, pendingPayerMoaFocus[Slot(payer)]);
}

// Works on the current line only, and the row is selected with positioning, because the user is
// working in the SVD rows here.
void RowPaging::LineSvdPageButtonClick(std::string_view button) {
  if (!ctx_.cobActive) return;
  const int line = lines_.current();
  if (line < 0) return;
  framework::BusyScope busy(ctx_.guards.busy);
  if (!busy) return;
  auto& g = svdOf(line);
  const bool up = button == "BtnLineSvdUp";
  if (!up || g.top() > 0) ShowLineSvdPage(line, up ? g.top() - 1 : g.top() + 1);
  if (RowHasCode(lastSvdControl, cobframes::kSvdRow, kCobRowsShown))
    SelectLineSvdRow(line, RowCodeOf(lastSvdControl) - cobframes::kSvdRow + svdOf(line).top(), true);
  ReturnFocus(lastSvdControl, pendingSvdFocus);
}

void RowPaging::LineSvdCasPageButtonClick(std::string_view button) {
  if (!ctx_.cobActive) return;
  const int line = lines_.current();
  if (line < 0) return;
  // The CAS rows shown are those of the current SVD row; without one there is nothing to page.
  const int svd = svdOf(line).current();
  if (svd < 0) return;
  framework::BusyScope busy(ctx_.guards.busy);
  if (!busy) return;
  auto& g = svdCasOf(line, svd);
  const bool up = button == "BtnLineSvdCasUp";
  if (!up || g.top() > 0) ShowLineSvdCasPage(line, svd, up ? g.top() - 1 : g.top() + 1);
  if (RowHasCode(lastSvdCasControl, cobframes::kSvdCasRow, kCobRowsShown))
    SelectLineSvdCasRow(line, svd, true, RowCodeOf(lastSvdCasControl) - cobframes::kSvdCasRow + svdCasOf(line, svd).top());
  ReturnFocus(lastSvdCasControl, pendingSvdCasFocus);
}

// Takes the visible row from the last digit of the control's name, so Charges3 with top 4 selects
// line index 6. Only the last digit counts: in Mod13 the 1 belongs to the column and the 3 is the
// row. Names that do not end in 1 to 6 are ignored.
void RowPaging::LineControlEnter(std::string_view control) {
  if (control.empty()) return;
  const char last = control.back();
  if (last < '1' || last > '6') return;
  SelectServiceLine(lines_.top() + (last - '1'));
}

int RowPaging::RowCodeOf(std::string_view control) const {
  const framework::ControlSpec* c = table_.find(control);
  return c ? core::forms::GetControlTagValue(c->tag, core::forms::tsGroup) : 0;
}

// Gives the index of the first row shown for the grid a binding belongs to, which added to the
// place in the page gives the row itself. The CO rows need their type as well, since five grids
// share that prefix. For other bindings it is 0. The SVD tops are those of the line and SVD row
// selected last.
int RowPaging::PageTopOf(const framework::LinkedBinding& b) const {
  if (b.prefix == "L") return lines_.top();
  if (b.prefix == "LC") return svd_.top();
  if (b.prefix == "CO") {
    if (b.cobType == document::cob::kPrimaryCas) return payerCasTop(1);
    if (b.cobType == document::cob::kSecondaryCas) return payerCasTop(2);
    if (b.cobType == document::cob::kPrimaryMoa) return payerMoaTop(1);
    if (b.cobType == document::cob::kSecondaryMoa) return payerMoaTop(2);
    if (b.cobType == document::cob::kLineCas) return svdCas_.top();
  }
  return 0;
}

}  // namespace claims::professional::form
