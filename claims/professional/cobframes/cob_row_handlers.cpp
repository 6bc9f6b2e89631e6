/*
 * Turns focus moves in the COB grids into changes of the in-memory claim. On entry a control's
 * last digit gives its visible row; on exit its linked field gives both the field name and the
 * row, and adding the paging top makes a zero-based index. An exit writes the value first, then
 * stores or validates it, and only then lets a pending focus move scroll the window, because
 * scrolling changes which row a control stands for. RowPaging holds the shared current rows and
 * tops, while the form context supplies document, view and hooks. Events packs the handlers as
 * callbacks for the frames.
 */
#include "claims/professional/cobframes/cob_row_handlers.h"

#include <cstdlib>

#include "dbaccess/cb_values.h"
#include "dbaccess/typed_text.h"

namespace claims::professional::cobframes {

using document::CasRow;
using document::MoaRow;
using document::SvdRow;

namespace {

// Trims blanks before cutting, so leading padding does not use up the width: "  45" at width 2
// gives "45". For all-blank text the first search returns npos, npos + 1 wraps to 0 and the whole
// string is erased; the min then turns the second npos into a count of 0.
std::string Cut(std::string_view text, std::size_t width) {
  std::string s(text);
  s.erase(s.find_last_not_of(' ') + 1);
  s.erase(0, std::min(s.size(), s.find_first_not_of(' ')));
  if (s.size() > width) s.resize(width);
  return s;
}

// Assigns only after a successful read, so unreadable text leaves the row's earlier number in
// place.
bool Number(std::string_view text, double& into) {
  const dbaccess::NumberReading r = dbaccess::ReadNumberText(text, 0, 3);
  if (!r.ok()) return false;
  into = r.value;
  return true;
}

// Reads the row from the last character of the name: "LineSvdMod42" gives 2. An empty name or
// another ending gives 0, which the enter handlers turn into top - 1.
int RowOfName(std::string_view control) {
  const char c = control.empty() ? 0 : control.back();
  return c >= '1' && c <= '3' ? c - '0' : 0;
}

}  // namespace

// Text fields take what is typed, cut to their width, and a blank clears them. The numeric fields
// pass on Number's answer, so false means that the row is unchanged.
bool WriteCasField(CasRow& row, std::string_view field, std::string_view text) {
  if (field == "CO_GRPCD") row.group = Cut(text, 2);
  else if (field == "CO_RSNCD") row.reason = Cut(text, 5);
  else if (field == "CO_AMOUNT") return Number(text, row.amount);
  else if (field == "CO_UNITS") return Number(text, row.units);
  else return false;
  return true;
}

// Works like WriteCasField, but the code here may be three characters long where a CAS group has
// two.
bool WriteMoaField(MoaRow& row, std::string_view field, std::string_view text) {
  if (field == "CO_AMTCD") row.qualifier = Cut(text, 3);
  else if (field == "CO_AMOUNT") return Number(text, row.amount);
  else return false;
  return true;
}

// Tries the text fields through a table, then the three numbers, then the date, so a new text
// field needs just a table entry with its member and width.
bool WriteSvdField(SvdRow& row, std::string_view field, std::string_view text) {
  struct Text {
    std::string_view field;
    std::string SvdRow::*member;
    std::size_t width;
  };
  static const Text texts[] = {{"LC_PAYTP", &SvdRow::paytp, 1},  {"LC_PROCTP", &SvdRow::proctp, 2},
                               {"LC_PROC", &SvdRow::proc, 48},   {"LC_MOD1", &SvdRow::mod1, 2},
                               {"LC_MOD2", &SvdRow::mod2, 2},    {"LC_MOD3", &SvdRow::mod3, 2},
                               {"LC_MOD4", &SvdRow::mod4, 2},    {"LC_LNREF", &SvdRow::lnref, 6},
                               {"LC_PROCDES", &SvdRow::procdes, 80}};
  for (const Text& t : texts)
    if (t.field == field) {
      // The pointer to member picks the string to set: for LC_MOD3 this assigns row.mod3, cut to
      // two characters.
      row.*t.member = Cut(text, t.width);
      return true;
    }
  if (field == "LC_PAIDAMT") return Number(text, row.paidamt);
  if (field == "LC_PDUNITS") return Number(text, row.pdunits);
  if (field == "LC_PATOWED") return Number(text, row.patowed);
  // Text with a date problem is refused before the row is touched. Blank text that passes becomes
  // 0, which clears a date entered earlier.
  if (field == "LC_PAYDT") {
    if (!dbaccess::DateTextProblem(text).empty()) return false;
    row.paydt = Cut(text, 10).empty() ? 0 : dbaccess::DateFromDisplay(text);
    return true;
  }
  return false;
}

CobRowHandlers::CobRowHandlers(form::ProfessionalFormContext& context, form::RowPaging& paging,
                               const framework::ControlTable& table)
    : ctx_(context), paging_(paging), table_(table) {}

// Splits "CO_AMOUNT(2),CP" into "CO_AMOUNT" and 2; atoi stops at the closing bracket. Without a
// bracket the name ends at the comma and the row is 0. An unknown control gives an empty name and
// 0, which no Write function accepts.
std::pair<std::string, int> CobRowHandlers::FieldAndRow(std::string_view control) const {
  const framework::ControlSpec* c = table_.find(control);
  if (!c) return {};
  const std::string& l = c->linkedField;
  const auto open = l.find('(');
  if (open == std::string::npos) return {l.substr(0, l.find(',')), 0};
  return {l.substr(0, open), std::atoi(l.c_str() + open + 1)};
}

// Gives -1 when no line is current and the document has none.
int CobRowHandlers::FrameLine() const {
  if (paging_.currentLine() >= 0) return paging_.currentLine();
  return static_cast<int>(ctx_.document.copy.lines.size()) - 1;
}

// Gives -1 for a line out of range or one without SVD rows, so callers can pass on FrameLine's
// result unchecked.
int CobRowHandlers::FrameSvd(int line) const {
  if (paging_.currentSvd() >= 0) return paging_.currentSvd();
  const auto& lines = ctx_.document.copy.lines;
  if (line < 0 || line >= static_cast<int>(lines.size())) return -1;
  return static_cast<int>(lines[static_cast<std::size_t>(line)].svd.size()) - 1;
}

// Both numbers count differently: the top is zero-based and the name's row starts at 1. With top
// 1, a control of visible row 3 selects index 1 + 3 - 1 = 3.
void CobRowHandlers::PayerCasLineEnter(int payer, std::string_view control) {
  paging_.SelectPayerCasRow(payer, paging_.payerCasTop(payer) + RowOfName(control) - 1);
}

void CobRowHandlers::PayerMoaLineEnter(int payer, std::string_view control) {
  paging_.SelectPayerMoaRow(payer, paging_.payerMoaTop(payer) + RowOfName(control) - 1);
}

// Uses FrameLine, so entering works on the last line when none is current. The exit handlers ask
// currentLine directly and write nothing without one.
void CobRowHandlers::LineSvdItemEnter(std::string_view control) {
  paging_.SelectLineSvdRow(FrameLine(), paging_.svdTop() + RowOfName(control) - 1, true);
}

// The control's name is ignored, since the detail controls show one SVD row and carry no row of
// their own.
void CobRowHandlers::AdditionalLineSvdItemEnter(std::string_view) {
  const int line = FrameLine();
  paging_.SelectLineSvdRow(line, FrameSvd(line), true);
}

void CobRowHandlers::LineSvdCasItemEnter(std::string_view control) {
  const int line = FrameLine();
  paging_.SelectLineSvdCasRow(line, FrameSvd(line), true, paging_.svdCasTop() + RowOfName(control) - 1);
}

// A row in use goes through the full field exit; an empty one only has its control value stored,
// with false as the flag. Either hook may be unset.
void CobRowHandlers::StoreOrValidate(std::string_view control, bool inUse) {
  if (inUse) {
    if (ctx_.hooks.fieldExit) ctx_.hooks.fieldExit(control);
  } else if (ctx_.hooks.storeControlValue) {
    ctx_.hooks.storeControlValue(control, false);
  }
}

// Does nothing while the leaving control is still the active one, so the request waits until the
// focus has really moved. The target's local name decides whether a paging button is clicked
// first, bringing the wanted row into the window before the focus goes there.
void CobRowHandlers::FollowPending(std::string_view control, std::string& pending,
                                   std::initializer_list<std::pair<std::string_view, std::string_view>> scrolls,
                                   const std::function<void(std::string_view button)>& click) {
  if (pending.empty() || control == ctx_.view.activeControl()) return;
  // A copy, because pending refers to a RowPaging field that the click or the focus change may
  // alter.
  const std::string target = pending;
  const std::string_view local = CobFrameLocalName(target);
  for (const auto& [when, button] : scrolls)
    if (local == when) click(button);
  ctx_.view.setFocus(target);
  pending.clear();
}

// The payer bound protects the arrays of two slots indexed below. While the form is loading
// nothing is written or stored, yet the control is still remembered.
void CobRowHandlers::PayerCasLineExit(int payer, std::string_view control) {
  if (payer < 1 || payer > 2) return;
  const std::size_t slot = static_cast<std::size_t>(payer - 1);
  if (!ctx_.loading()) {
    const auto [field, n] = FieldAndRow(control);
    const int row = paging_.payerCasTop(payer) + n - 1;
    auto& rows = ctx_.document.copy.payers[slot].cas;
    if (n > 0 && row >= 0) {
      // Index row needs row + 1 entries, so the rows are extended before the reference is taken.
      document::CoverRows(rows, row + 1);
      WriteCasField(rows[static_cast<std::size_t>(row)], field, ctx_.view.value(control));
    }
    // Must follow the write, because whether the row has data depends on the value just entered.
    StoreOrValidate(control, paging_.PayerCasRowHasData(payer, row));
    // Moving forward lands on the first field of the bottom row and scrolls down; moving back
    // lands on the last field of the top row and scrolls up.
    FollowPending(control, paging_.pendingPayerCasFocus[slot], {{"ExtMspCasGroup3", "BtnPayerCasDown"},
                                                               {"ExtMspCasUnits1", "BtnPayerCasUp"}},
                  [&](std::string_view b) { paging_.PayerCasPageButtonClick(payer, CobPayerControl(payer, b)); });
  }
  paging_.lastPayerCasControl[slot] = std::string(control);
}

// Same steps as PayerCasLineExit on the payer's MOA rows, whose first and last fields are the code
// and the amount.
void CobRowHandlers::PayerMoaLineExit(int payer, std::string_view control) {
  if (payer < 1 || payer > 2) return;
  const std::size_t slot = static_cast<std::size_t>(payer - 1);
  if (!ctx_.loading()) {
    const auto [field, n] = FieldAndRow(control);
    const int row = paging_.payerMoaTop(payer) + n - 1;
    auto& rows = ctx_.document.copy.payers[slot].moa;
    if (n > 0 && row >= 0) {
      document::CoverRows(rows, row + 1);
      WriteMoaField(rows[static_cast<std::size_t>(row)], field, ctx_.view.value(control));
    }
    StoreOrValidate(control, paging_.PayerMoaRowHasData(payer, row));
    FollowPending(control, paging_.pendingPayerMoaFocus[slot], {{"ExtMspMoaAmtCode3", "BtnPayerMoaAmtDown"},
                                                               {"ExtMspMoaAmtAmount1", "BtnPayerMoaAmtUp"}},
                  [&](std::string_view b) { paging_.PayerMoaPageButtonClick(payer, CobPayerControl(payer, b)); });
  }
  paging_.lastPayerMoaControl[slot] = std::string(control);
}

// Needs a current line as well as a finished load. The svd index is worked out before
// FollowPending can page, so storing and the data check use the row that was left.
void CobRowHandlers::LineSvdItemExit(std::string_view control) {
  const int line = paging_.currentLine();
  if (!ctx_.loading() && line >= 0) {
    const auto [field, n] = FieldAndRow(control);
    const int svd = paging_.svdTop() + n - 1;
    auto& rows = ctx_.document.copy.lines[static_cast<std::size_t>(line)].svd;
    if (n > 0 && svd >= 0) {
      document::CoverRows(rows, svd + 1);
      WriteSvdField(rows[static_cast<std::size_t>(svd)], field, ctx_.view.value(control));
    }
    StoreOrValidate(control, paging_.LineSvdRowHasData(line, svd));
    FollowPending(control, paging_.pendingSvdFocus, {{"LineSvdLineRef1", "BtnLineSvdUp"}},
                  [&](std::string_view b) { paging_.LineSvdPageButtonClick(b); });
  }
  paging_.lastSvdControl = std::string(control);
}

// Writes to the current SVD row whatever row the linked field names. It does not extend the rows,
// and it leaves lastSvdControl alone, so the scroll buttons return to a grid control.
void CobRowHandlers::AdditionalLineSvdItemExit(std::string_view control) {
  const int line = paging_.currentLine();
  const int svd = paging_.currentSvd();
  if (ctx_.loading() || line < 0 || svd < 0) return;
  const auto [field, n] = FieldAndRow(control);
  auto& rows = ctx_.document.copy.lines[static_cast<std::size_t>(line)].svd;
  if (svd < static_cast<int>(rows.size())) WriteSvdField(rows[static_cast<std::size_t>(svd)], field, ctx_.view.value(control));
  StoreOrValidate(control, paging_.LineSvdRowHasData(line, svd));
}

void CobRowHandlers::LineSvdCasItemExit(std::string_view control) {
  const int line = paging_.currentLine();
  const int svd = paging_.currentSvd();
  if (!ctx_.loading() && line >= 0 && svd >= 0) {
    const auto [field, n] = FieldAndRow(control);
    const int row = paging_.svdCasTop() + n - 1;
    auto& svds = ctx_.document.copy.lines[static_cast<std::size_t>(line)].svd;
    // Only the CAS rows may grow here; the SVD row that owns them must already exist.
    if (n > 0 && row >= 0 && svd < static_cast<int>(svds.size())) {
      auto& rows = svds[static_cast<std::size_t>(svd)].cas;
      document::CoverRows(rows, row + 1);
      WriteCasField(rows[static_cast<std::size_t>(row)], field, ctx_.view.value(control));
    }
    StoreOrValidate(control, paging_.LineSvdCasRowHasData(line, svd, row));
    FollowPending(control, paging_.pendingSvdCasFocus, {{"LineSvdCasGroup3", "BtnLineSvdCasDown"},
                                                       {"LineSvdCasUnits1", "BtnLineSvdCasUp"}},
                  [&](std::string_view b) { paging_.LineSvdCasPageButtonClick(b); });
  }
  paging_.lastSvdCasControl = std::string(control);
}

// The callbacks capture this, so the object must outlive the events. Hooks are looked up at each
// call, which lets a hook be replaced after wiring.
FrameEvents CobRowHandlers::Events() {
  FrameEvents e;
  e.fieldExit = [this](std::string_view c) {
    if (ctx_.hooks.fieldExit) ctx_.hooks.fieldExit(c);
  };
  e.controlChanged = [this](std::string_view c) {
    if (ctx_.hooks.controlChanged) ctx_.hooks.controlChanged(c);
  };
  // Payers count from 1 here and from 0 in the document. For a payer without data the value is
  // stored with true, where StoreOrValidate passes false.
  e.extPayerExit = [this](int payer, std::string_view c) {
    if (ctx_.document.PayerHasData(payer - 1)) {
      if (ctx_.hooks.fieldExit) ctx_.hooks.fieldExit(c);
    } else if (ctx_.hooks.storeControlValue) {
      ctx_.hooks.storeControlValue(c, true);
    }
  };
  e.payerCasEnter = [this](int p, std::string_view c) { PayerCasLineEnter(p, c); };
  e.payerCasExit = [this](int p, std::string_view c) { PayerCasLineExit(p, c); };
  e.payerMoaEnter = [this](int p, std::string_view c) { PayerMoaLineEnter(p, c); };
  e.payerMoaExit = [this](int p, std::string_view c) { PayerMoaLineExit(p, c); };
  e.payerCasButton = [this](int p, std::string_view b) { paging_.PayerCasPageButtonClick(p, b); };
  e.payerMoaButton = [this](int p, std::string_view b) { paging_.PayerMoaPageButtonClick(p, b); };
  e.extLineItemExit = [this](std::string_view c) {
    if (ctx_.hooks.storeExtLineItem) ctx_.hooks.storeExtLineItem(c);
  };
  e.svdEnter = [this](std::string_view c) { LineSvdItemEnter(c); };
  e.svdExit = [this](std::string_view c) { LineSvdItemExit(c); };
  e.svdDetailEnter = [this](std::string_view c) { AdditionalLineSvdItemEnter(c); };
  e.svdDetailExit = [this](std::string_view c) { AdditionalLineSvdItemExit(c); };
  e.svdCasEnter = [this](std::string_view c) { LineSvdCasItemEnter(c); };
  e.svdCasExit = [this](std::string_view c) { LineSvdCasItemExit(c); };
  e.svdButton = [this](std::string_view b) { paging_.LineSvdPageButtonClick(b); };
  e.svdCasButton = [this](std::string_view b) { paging_.LineSvdCasPageButtonClick(b); };
  return e;
}

}  // namespace claims::professional::cobframes
