/*
 * Carries typed text from the form's line controls into the working copy's line, SVD and CAS rows,
 * then hands the control on to be stored. The enter methods choose the current line, SVD row and
 * CAS row; most leave methods rely on that choice and do nothing when the line or SVD row they
 * need is not there. On leaving, a control's binding gives the field name, the text is trimmed and
 * converted into the matching row member, and StoreRow picks between the full exit and a plain
 * store. Values put on screen by the code are set under a load scope, which Loading() reports, so
 * the exit handlers ignore them. Paging and a pending Tab share state in each row list: the
 * pending target and the last control left.
 */
#include "claims/institutional/field_exit/line_grid.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "claims/institutional/document/row_tests.h"
#include "core/core_state.h"
#include "core/forms/control_tag.h"
#include "dbaccess/typed_text.h"
#include "platform/delphi/date_time.h"
#include "reference/codes/lookups/code_lookups.h"

namespace claims::institutional::field_exit {

using document::LineRow;
using document::WorkingCopy;

namespace {

// Strips spaces and tabs only, so a text of nothing but blanks comes back empty.
std::string Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

// Trims before cutting, so leading blanks do not use up the width: "  ABCDEF" at width 5 gives
// "ABCDE".
std::string Cut(std::string_view text, std::size_t width) {
  std::string t = Trim(text);
  if (t.size() > width) t.resize(width);
  return t;
}

// A number edit's value, read as the edit reads it; a text the edit
// refuses ("12,50") keeps the old value, as the row does.
double NumberOr(std::string_view text, double old) {
  constexpr int kAnyDecimals = 15;  // the row rounds to the field's
  const dbaccess::NumberReading reading = dbaccess::ReadNumberText(text, 0, kAnyDecimals);
  switch (reading.status) {
    // Blank is not a refusal: clearing a number field sets it to 0, while a text that cannot be
    // read leaves the old value standing.
    case dbaccess::NumberReading::Status::Blank:
      return 0;
    case dbaccess::NumberReading::Status::Number:
      return reading.value;
    default:
      return old;
  }
}

// Same rule as NumberOr: a cleared date becomes 0, and a text that is no date keeps the old one.
double DateOr(std::string_view text, double old) {
  const std::string t = Trim(text);
  if (t.empty()) return 0;
  const auto d = platform::delphi::TryStrToDate(t);
  return d ? *d : old;
}

// Rounds to cents, halves away from zero: 3 * 33.333 = 99.999 becomes 100.00. It also serves
// comparisons, so that amounts equal to the cent count as unchanged.
double Round2(double v) { return std::round(v * 100.0) / 100.0; }


}  // namespace

// Only the last character is read: "Units3" gives 3, while a name ending in a letter or in 0 gives
// 0. A grid showing more than nine rows could not be told apart this way.
int VisibleRowOf(std::string_view control) {
  if (control.empty()) return 0;
  const char c = control.back();
  return c >= '1' && c <= '9' ? c - '0' : 0;
}

std::string PaddedRevenueCode(std::string_view text, std::size_t width) {
  std::string code = Cut(text, width);
  // The padding goes to four characters whatever the width: "450" becomes "0450". An empty text
  // stays empty, so a cleared code does not turn into "0000".
  if (!code.empty() && code.size() < 4) code.insert(0, 4 - code.size(), '0');
  return code;
}

LineGrid::LineGrid(InstitutionalFieldExit& exit) : exit_(exit) {}

bool LineGrid::RevenueCode(const std::string& code, reference::codes::TRevCodeSelection& found) {
  // A code table that cannot be read fills nothing; the exit goes on.
  try {
    return retrieveRevenueCode ? retrieveRevenueCode(code, found) : reference::codes::RetrieveRevenueCode(code, found);
  } catch (const std::exception&) {
    // The lookup may have filled part of the record before it threw, so it is reset; callers see a
    // plain "not found".
    found = {};
    return false;
  }
}

// Until this runs the flag keeps its default of true. It governs only the new total after an
// edited rate or units, not the fill from a typed revenue code.
void LineGrid::LoadSettings(const core::Core& core) {
  enableTotalChargesAutoCalculations = core.settings.EnableTotalChargesAutoCalculations;
}

// True while either the document or the form is loading. The leave methods return at once then,
// because a value being shown is not an entry by the user and must not be written back.
bool LineGrid::Loading() const {
  const form::InstitutionalFormContext& f = exit_.form();
  return f.document.loading || f.loading();
}

void LineGrid::LineControlEnter(std::string_view control) {
  const int visible = VisibleRowOf(control);
  if (visible == 0) return;
  WorkingCopy& copy = exit_.form().document.copy;
  // The digit in the name counts rows on screen; indexOfVisible turns it into an index in the
  // whole list, which differs once the grid is scrolled.
  const int line = copy.lines.indexOfVisible(visible);
  if (selectCurrentLine) {
    selectCurrentLine(line);
  } else {
    document::CoverRows(copy.lines, line + 1);
    copy.currentLine = line;
  }
}

// Builds the control's name from stem and row ("Units" and 3 give "Units3") and does nothing if
// the form has no such control. Callers set the row member themselves afterwards, so the working
// copy gets the value either way.
void LineGrid::ShowAndStore(std::string_view stem, int visibleRow, double value) {
  form::InstitutionalFormContext& f = exit_.form();
  const std::string control = std::string(stem) + std::to_string(visibleRow);
  if (!f.view.hasControl(control)) return;
  {
    // The inner block ends the load scope before StoreControl runs: only the display is quiet, and
    // the store happens outside the load.
    framework::LoadScope quiet(f.load());
    const framework::ControlSpec* spec = exit_.table().find(control);
    f.view.setNumber(control, value, spec ? spec->decimals : 2);
  }
  exit_.StoreControl(control, true);
}

// A row with data gets the full exit, store and edits. An empty one is stored with allowAppend
// false and without edits, so tabbing through blank rows neither adds rows nor lists findings.
void LineGrid::StoreRow(std::string_view control, bool holdsData) {
  if (holdsData)
    exit_.StoreAndEditOnExit(control);
  else
    exit_.StoreControl(control, false);
}

// Fills rate, units and total from the code table. LineItemOnExit must have put the new code into
// row.revcd first, since the lookup reads it from there. An unknown code or one with a charge of 0
// leaves all three values as they are.
void LineGrid::ChargeFill(int line, int visibleRow) {
  form::InstitutionalFormContext& f = exit_.form();
  LineRow& row = f.document.copy.lines[line];
  // Skipped when the code came from the lookup, when revcdHandled is not set, or when the code was
  // cleared. LineItemOnExit resets revcdHandled after the fill, so leaving the control again does
  // not overwrite amounts the user has since changed.
  if (revCodeSelection.Found || !row.revcdHandled || row.revcd.empty()) return;
  reference::codes::TRevCodeSelection found;
  if (!RevenueCode(row.revcd, found) || found.Charges == 0) return;
  const std::string lob = f.view.value(lobControl), tob = f.view.value(tobControl);
  bool accommodation = false;
  try {
    accommodation = isAccommodation ? isAccommodation(row.revcd, lob, tob)
                                    : reference::codes::IsAccommodationRevenueCode(row.revcd, lob, tob);
  } catch (const std::exception&) {
    accommodation = false;  // the assignments cannot be read: the code counts as any other
  }
  // For a code that is not an accommodation, the table charge is the whole total, with one unit
  // and no rate.
  double rate = 0, units = 1, total = found.Charges;
  if (accommodation) {
    rate = found.Charges;
    // Units come from the screen, and blank or 0 counts as 1. With a charge of 250.00 and 3 units,
    // the rate becomes 250.00 and the total 750.00; with blank units the total is 250.00.
    units = NumberOr(f.view.value("Units" + std::to_string(visibleRow)), 0);
    if (units == 0) units = 1;
    total = Round2(found.Charges * units);
  }
  ShowAndStore("Rate", visibleRow, rate);
  ShowAndStore("Units", visibleRow, units);
  ShowAndStore("TotChgs", visibleRow, total);
  // The row is fetched again and all three members are set after the last store, because each
  // store can bring back row values from before the others were written.
  LineRow& after = f.document.copy.lines[line];
  after.rate = rate;
  after.units = units;
  after.totchgs = total;
}

void LineGrid::LineItemOnExit(std::string_view control) {
  if (Loading()) return;
  form::InstitutionalFormContext& f = exit_.form();
  document::InstitutionalDocument& doc = f.document;
  const framework::ControlSpec* spec = exit_.table().find(control);
  if (!spec) return;
  // ParseLinkedField leaves its result in doc.binding, which the next parse overwrites. Field name
  // and line are therefore copied out before any store or focus change can start another one.
  doc.ParseLinkedField(control, framework::BindingText(*spec));
  const std::string field = doc.binding.fieldName;
  const int visible = VisibleRowOf(control);
  const int line = doc.binding.rowIndex;
  if (line < 0 || visible == 0) return;
  document::CoverRows(doc.copy.lines, line + 1);
  const std::string text = f.view.value(control);

  bool changed = false, deleted = false;
  LineRow& row = doc.copy.lines[line];
  if (field == "L_REVCD") {
    const std::string code = PaddedRevenueCode(text);
    if (code != Trim(text)) {
      // The padded code is shown under the load scope, so that changing the text does not count as
      // a new entry.
      framework::LoadScope quiet(f.load());
      f.view.setValue(control, code);
    }
    // Set before ChargeFill, which looks up the code held in the row rather than the one on
    // screen.
    row.revcd = code;
    ChargeFill(line, visible);
    LineRow& after = doc.copy.lines[line];
    after.revcd = code;  // the fill's stores read back the row as stored so far
    after.revcdHandled = false;
    after.rememberedRevcd = code;
  } else if (field == "L_HCPCS") {
    const std::string code = Cut(text, 5);
    // The marker is compared after the cut to five characters and is not put into row.hcpcs. Once
    // the line is deleted, the row reference must not be used again: the lines below have moved
    // up.
    if (code == document::kDeletedLineMarker) {
      deleted = doc.DeleteServiceLine(line);
      changed = true;
    } else {
      row.hcpcs = code;
    }
  } else if (field == "L_MOD1" || field == "L_MOD2" || field == "L_MOD3" || field == "L_MOD4") {
    std::string* mods[] = {&row.mod1, &row.mod2, &row.mod3, &row.mod4};
    *mods[field.back() - '1'] = Cut(text, 2);
  } else if (field == "L_RATE") {
    const double rate = NumberOr(text, row.rate);
    // The old rate is still in the row here, so the test sees a real change, to the cent. A rate
    // going from 10.00 to 12.50 with 3 units gives a total of 37.50. Without units the total is
    // left alone, as it would become 0.
    if (enableTotalChargesAutoCalculations && row.units > 0 && Round2(rate) != Round2(row.rate)) {
      const double total = Round2(rate * row.units);
      ShowAndStore("TotChgs", visible, total);
      doc.copy.lines[line].totchgs = total;
    }
    // Written after ShowAndStore and through a fresh index, since that store can refresh the row
    // with the old rate.
    doc.copy.lines[line].rate = rate;
    changed = true;
  } else if (field == "L_SERVDATE") {
    row.servdate = DateOr(text, row.servdate);
  } else if (field == "L_SERVTHRU") {
    row.servthru = DateOr(text, row.servthru);
  } else if (field == "L_UNITS") {
    const double units = NumberOr(text, row.units);
    if (enableTotalChargesAutoCalculations && !row.revcd.empty() && units != row.units) {
      // Stays empty when there is no basis for a new total; the total on the line is then kept.
      std::optional<double> total;
      // A rate on the line takes precedence over the table charge. Without one, the old total must
      // equal charge times old units: at a charge of 40.00, 2 units and 80.00, typing 3 units
      // gives 120.00, but a typed total of 75.00 stays.
      if (row.rate != 0) {
        total = Round2(units * row.rate);
      } else {
        reference::codes::TRevCodeSelection found;
        // Only a total the program worked out follows; a typed one stays.
        if (RevenueCode(row.revcd, found) && found.Charges != 0 && Round2(row.totchgs) == Round2(found.Charges * row.units))
          total = Round2(units * found.Charges);
      }
      if (total) {
        ShowAndStore("TotChgs", visible, *total);
        doc.copy.lines[line].totchgs = *total;
      }
    }
    doc.copy.lines[line].units = units;
    changed = true;
  } else if (field == "L_TOTCHGS") {
    row.totchgs = NumberOr(text, row.totchgs);
    changed = true;
  } else if (field == "L_NCOVCHGS") {
    row.ncovchgs = NumberOr(text, row.ncovchgs);
    changed = true;
  }

  if (changed && recalculateClaimTotals) recalculateClaimTotals(false);
  // A deleted line has no row left to store into: the control shows the
  // line that moved up into its place now.
  if (!deleted) StoreRow(control, document::LineHasData(doc.copy, line));

  document::LineList& lines = doc.copy.lines;
  // Only the targets at the grid's edges page: Revcd8 moves one line down, NonCovChgs1 one line
  // up. Other targets just receive the focus.
  FollowPendingTab(lines.pendingTabTarget, control, [&](const std::string& target) {
    if (!pageLines) return;
    if (target == "Revcd8") pageLines(true);
    if (target == "NonCovChgs1") pageLines(false);
  });
  lines.lastExitedControl = std::string(control);
}

void LineGrid::FollowPendingTab(std::string& target, std::string_view control,
                                const std::function<void(const std::string& target)>& page) {
  if (target.empty()) return;
  framework::FormView& view = exit_.form().view;
  // While the control still has the focus the Tab has not happened yet, so the target stays
  // pending for a later exit.
  if (view.activeControl() == control) return;
  const std::string to = target;
  // Page first, then focus, then clear. PageRows sends the focus back to the last control left
  // unless a target is pending, so clearing it earlier would let the paging pull the focus away.
  // The copy keeps the name usable if the paging changes the target.
  page(to);
  view.setFocus(to);
  target.clear();
}

// These controls show details of one line and carry no row of their own, so the row comes from
// currentLine. Without a valid current line nothing is written or stored.
void LineGrid::ExtLineItemOnExit(std::string_view control) {
  if (Loading()) return;
  form::InstitutionalFormContext& f = exit_.form();
  document::InstitutionalDocument& doc = f.document;
  const int line = doc.copy.currentLine;
  if (line < 0 || line >= doc.copy.lines.size()) return;
  const framework::ControlSpec* spec = exit_.table().find(control);
  if (!spec) return;
  doc.ParseLinkedField(control, framework::BindingText(*spec));
  const std::string field = doc.binding.fieldName;
  const std::string text = f.view.value(control);
  LineRow& row = doc.copy.lines[line];
  struct TextField {
    const char* name;
    std::string LineRow::*member;
    std::size_t width;
  };
  // Pairs each field with its row member and the width its text is cut to. A field found in
  // neither table nor handled as the date changes no member but still goes through StoreRow.
  static const TextField kTexts[] = {
      {"L_FL49", &LineRow::fl49, 6},       {"L_PROCTYP", &LineRow::proctyp, 2},
      {"L_UNITSTYP", &LineRow::unitstyp, 2}, {"L_LNREF", &LineRow::lnref, 30},
      {"L_PROCDSC", &LineRow::procdsc, 80}, {"L_NDCODE", &LineRow::ndcode, 11},
      {"L_NDUNTYP", &LineRow::nduntyp, 2},  {"L_SCRPTNO", &LineRow::scrptno, 50},
      {"L_SCRPTTYP", &LineRow::scrpttyp, 3},
  };
  struct NumberField {
    const char* name;
    double LineRow::*member;
  };
  static const NumberField kNumbers[] = {
      {"L_NDCCOST", &LineRow::ndccost},
      {"L_NDUNITS", &LineRow::ndunits},
      {"L_SERVTAX", &LineRow::servtax},
      {"L_FACTAX", &LineRow::factax},
  };
  for (const TextField& t : kTexts)
    if (field == t.name) row.*t.member = Cut(text, t.width);
  for (const NumberField& n : kNumbers)
    if (field == n.name) row.*n.member = NumberOr(text, row.*n.member);
  if (field == "L_ASSESSDT") row.assessdt = DateOr(text, row.assessdt);
  StoreRow(control, document::LineHasData(doc.copy, line));
}

// Finds the line the COB frame belongs to: the positioned row, else the current line, else the
// last line with a record number, else 0. The result may lie beyond an empty list, so callers
// cover the rows before indexing.
int LineGrid::LineForCob() const {
  const WorkingCopy& copy = exit_.form().document.copy;
  const int positioned = copy.lines.position();
  if (positioned >= 0 && positioned < copy.lines.size()) return positioned;
  if (copy.currentLine >= 0) return copy.currentLine;
  int last = 0;
  for (int i = 0; i < copy.lines.size(); ++i)
    if (copy.lines[i].recNo != 0) last = i;
  return last;
}

// Same order of choice as LineForCob, within one line's SVD rows. The line must already exist, as
// it is indexed without a check.
int LineGrid::SvdForDetail(int line) const {
  const document::SvdList& svd = exit_.form().document.copy.lines[line].svd;
  if (svd.position() >= 0 && svd.position() < svd.size()) return svd.position();
  if (svd.current() >= 0) return svd.current();
  int last = 0;
  for (int i = 0; i < svd.size(); ++i)
    if (svd[i].recNo != 0) last = i;
  return last;
}

void LineGrid::PositionRow(std::string_view control) {
  document::InstitutionalDocument& doc = exit_.form().document;
  const framework::ControlSpec* spec = exit_.table().find(control);
  if (!spec) return;
  // PositionChildRow works from the binding parsed here. The enter methods call this last, once
  // the current line and rows are set.
  doc.ParseLinkedField(control, framework::BindingText(*spec));
  doc.PositionChildRow(true);
}

void LineGrid::EnterSvdRow(std::string_view control) {
  WorkingCopy& copy = exit_.form().document.copy;
  const int line = LineForCob();
  document::CoverRows(copy.lines, line + 1);
  copy.currentLine = line;
  document::SvdList& svd = copy.lines[line].svd;
  // The SVD row comes from the digit in the control's name, unlike EnterSvdDetail, whose controls
  // belong to whichever SVD row is already chosen.
  const int row = svd.indexOfVisible(VisibleRowOf(control));
  document::CoverRows(svd, row + 1);
  svd.setCurrent(row);
  PositionRow(control);
}

void LineGrid::EnterSvdDetail(std::string_view control) {
  WorkingCopy& copy = exit_.form().document.copy;
  const int line = LineForCob();
  document::CoverRows(copy.lines, line + 1);
  copy.currentLine = line;
  document::SvdList& svd = copy.lines[line].svd;
  const int row = SvdForDetail(line);
  document::CoverRows(svd, row + 1);
  svd.setCurrent(row);
  PositionRow(control);
}

void LineGrid::EnterLineCasRow(std::string_view control) {
  WorkingCopy& copy = exit_.form().document.copy;
  const int line = LineForCob();
  // Line, SVD row and CAS row are covered and made current from the outside in, because each list
  // lives inside the row chosen before it.
  document::CoverRows(copy.lines, line + 1);
  copy.currentLine = line;
  document::SvdList& svds = copy.lines[line].svd;
  const int svd = SvdForDetail(line);
  document::CoverRows(svds, svd + 1);
  svds.setCurrent(svd);
  document::SvdCasList& cas = svds[svd].cas;
  const int row = cas.indexOfVisible(VisibleRowOf(control));
  document::CoverRows(cas, row + 1);
  cas.setCurrent(row);
  PositionRow(control);
}

void LineGrid::LeaveSvdRow(std::string_view control) {
  if (Loading()) return;
  form::InstitutionalFormContext& f = exit_.form();
  document::InstitutionalDocument& doc = f.document;
  const int line = doc.copy.currentLine;
  if (line < 0 || line >= doc.copy.lines.size()) return;
  const framework::ControlSpec* spec = exit_.table().find(control);
  if (!spec) return;
  document::SvdList& svds = doc.copy.lines[line].svd;
  // The row is taken from the control's name, not from svds.current(), so the text goes to the row
  // it was typed in.
  const int row = svds.indexOfVisible(VisibleRowOf(control));
  document::CoverRows(svds, row + 1);
  doc.ParseLinkedField(control, framework::BindingText(*spec));
  const std::string field = doc.binding.fieldName;
  const std::string text = f.view.value(control);
  document::SvdRow& svd = svds[row];
  if (field == "LC_PAYTP") svd.paytp = Cut(text, 1);
  if (field == "LC_REVCD") {
    // Width 48 keeps a longer code whole here, where the line grid cuts to 4; short codes are
    // still padded, so "450" becomes "0450".
    const std::string code = PaddedRevenueCode(text, 48);
    if (code != Trim(text)) {
      framework::LoadScope quiet(f.load());
      f.view.setValue(control, code);
    }
    svd.revcd = code;
  }
  if (field == "LC_PROCTP") svd.proctp = Cut(text, 2);
  if (field == "LC_PROC") svd.proc = Cut(text, 48);
  if (field == "LC_MOD1") svd.mod1 = Cut(text, 2);
  if (field == "LC_MOD2") svd.mod2 = Cut(text, 2);
  if (field == "LC_MOD3") svd.mod3 = Cut(text, 2);
  if (field == "LC_MOD4") svd.mod4 = Cut(text, 2);
  if (field == "LC_PAIDAMT") svd.paidamt = NumberOr(text, svd.paidamt);
  if (field == "LC_PDUNITS") svd.pdunits = NumberOr(text, svd.pdunits);
  if (field == "LC_LNREF") svd.lnref = Cut(text, 6);
  StoreRow(control, document::SvdRowHasData(doc.copy, line, row));
  FollowPendingTab(svds.pendingTabTarget, control, [&](const std::string& target) {
    if (target == "LineSvdLineRef1") PageSvdRows(false);
  });
  // Set after the pending Tab is followed, so a page made on the way still reads the control that
  // was left before this one.
  svds.lastExitedControl = std::string(control);
}

void LineGrid::LeaveSvdDetail(std::string_view control) {
  if (Loading()) return;
  form::InstitutionalFormContext& f = exit_.form();
  document::InstitutionalDocument& doc = f.document;
  const int line = doc.copy.currentLine;
  if (line < 0 || line >= doc.copy.lines.size()) return;
  document::SvdList& svds = doc.copy.lines[line].svd;
  // The detail controls show the current SVD row, so without a valid one there is nowhere to put
  // the text and the exit ends here.
  const int row = svds.current();
  if (row < 0 || row >= svds.size()) return;
  const framework::ControlSpec* spec = exit_.table().find(control);
  if (!spec) return;
  doc.ParseLinkedField(control, framework::BindingText(*spec));
  const std::string field = doc.binding.fieldName;
  const std::string text = f.view.value(control);
  document::SvdRow& svd = svds[row];
  if (field == "LC_PROCDES") svd.procdes = Cut(text, 80);
  if (field == "LC_PAYDT") svd.paydt = DateOr(text, svd.paydt);
  if (field == "LC_PATOWED") svd.patowed = NumberOr(text, svd.patowed);
  StoreRow(control, document::SvdRowHasData(doc.copy, line, row));
  svds.lastExitedControl = std::string(control);
}

void LineGrid::LeaveLineCasRow(std::string_view control) {
  if (Loading()) return;
  form::InstitutionalFormContext& f = exit_.form();
  document::InstitutionalDocument& doc = f.document;
  const int line = doc.copy.currentLine;
  if (line < 0 || line >= doc.copy.lines.size()) return;
  document::SvdList& svds = doc.copy.lines[line].svd;
  // The CAS rows belong to the current SVD row, as chosen by EnterLineCasRow; only the CAS row
  // itself comes from the control's name.
  const int svd = svds.current();
  if (svd < 0 || svd >= svds.size()) return;
  const framework::ControlSpec* spec = exit_.table().find(control);
  if (!spec) return;
  document::SvdCasList& cases = svds[svd].cas;
  const int row = cases.indexOfVisible(VisibleRowOf(control));
  document::CoverRows(cases, row + 1);
  doc.ParseLinkedField(control, framework::BindingText(*spec));
  const std::string field = doc.binding.fieldName;
  const std::string text = f.view.value(control);
  document::CasRow& cas = cases[row];
  if (field == "CO_GRPCD") cas.group = Cut(text, 2);
  if (field == "CO_RSNCD") cas.reason = Cut(text, 5);
  if (field == "CO_AMOUNT") cas.amount = NumberOr(text, cas.amount);
  if (field == "CO_UNITS") cas.units = NumberOr(text, cas.units);
  StoreRow(control, document::LineCasRowHasData(doc.copy, line, svd, row));
  FollowPendingTab(cases.pendingTabTarget, control, [&](const std::string& target) {
    // Group3 as a target pages down and Units1 pages up, one row each, before the focus moves
    // there.
    if (target == "LineSvdCasGroup3") PageLineCasRows(true);
    if (target == "LineSvdCasUnits1") PageLineCasRows(false);
  });
  cases.lastExitedControl = std::string(control);
}

namespace {

// One row of a paged group up or down; the row shown where the focus last
// was becomes current, and the focus goes back there.
template <class Group>
void PageRows(form::InstitutionalFormContext& f, const framework::ControlTable& table, Group& group, bool down,
              int groupLow, int groupHigh) {
  const int top = group.top();
  // Paging up stops at the first row. Paging down has no limit here.
  if (!down && top <= 0) return;
  group.show(f.view, f.load(), down ? top + 1 : top - 1);
  const std::string& last = group.lastExitedControl;
  // Before any control of the group has been left the name is not in the table, and the page ends
  // with the rows shown but the current row unchanged.
  const framework::ControlSpec* spec = table.find(last);
  if (!spec) return;
  const int code = core::forms::GetControlTagValue(spec->tag, core::forms::tsGroup);
  if (code < groupLow || code > groupHigh) return;
  // The tag's group code numbers the visible rows from groupLow: with 300 to 302, code 301 is 301
  // - 300 + 1 = visible row 2. It is mapped to an index after the rows have moved, so the same
  // place on screen now stands for a different row.
  group.setCurrent(group.indexOfVisible(code - groupLow + 1));
  // With a Tab pending, FollowPendingTab sets the focus itself; moving it here as well would run
  // extra exits.
  if (group.pendingTabTarget.empty()) f.view.setFocus(last);
}

}  // namespace

void LineGrid::PageSvdRows(bool down) {
  // Setting the focus during a page can run exit handlers that page again; the flag turns such a
  // nested call away. SVD and CAS paging have separate flags, so one does not block the other.
  framework::FlagScope guard(pagingSvd_);
  if (!guard) return;
  form::InstitutionalFormContext& f = exit_.form();
  const int line = f.document.copy.currentLine;
  if (line < 0 || line >= f.document.copy.lines.size()) return;
  PageRows(f, exit_.table(), f.document.copy.lines[line].svd, down, 300, 302);
}

void LineGrid::PageLineCasRows(bool down) {
  framework::FlagScope guard(pagingCas_);
  if (!guard) return;
  form::InstitutionalFormContext& f = exit_.form();
  const int line = f.document.copy.currentLine;
  if (line < 0 || line >= f.document.copy.lines.size()) return;
  document::SvdList& svds = f.document.copy.lines[line].svd;
  const int svd = svds.current();
  if (svd < 0 || svd >= svds.size()) return;
  // Three CAS rows are visible, with group codes 310 to 312. They must match the tags in the
  // control table, or the current row and focus are not restored after paging.
  PageRows(f, exit_.table(), svds[svd].cas, down, 310, 312);
}

}  // namespace claims::institutional::field_exit
