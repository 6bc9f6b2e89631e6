/*
 * Turns a copy key on the focused control into a row copy, choosing the path by the control's row
 * code. CopyPreviousRow tries the three F5 specials first, then the service line grid, then the
 * SVD, CAS and MOA rows while COB is active. Each row copy works twice over: it changes the record
 * in the document's working copy and puts the matching text into the controls inside a LoadScope.
 * The paging object turns a visible row into a document index, so a scrolled grid copies the right
 * records. CopyLine and CopyCobRow both end in Finish, which selects the text, starts the claim
 * edit and places the focus.
 */
#include "claims/professional/keyboard/row_copy.h"

#include <array>
#include <cstdlib>
#include <string>

#include "claims/professional/cobframes/cob_frames.h"
#include "core/forms/form_helpers.h"
#include "dbaccess/cb_values.h"

namespace claims::professional::keyboard {

using cobframes::CobFrameLocalName;
using cobframes::CobPayerOfControl;
using framework::ControlClass;
using framework::LoadScope;

namespace {

// Number of tab positions CopyLine walks from a row's ServDateFrom control. They index
// form::LineGridColumns(), so count and column order must stay in step.
constexpr int kLineColumns = 14;
constexpr int kCasColumns = 4, kMoaColumns = 2, kSvdColumns = 10;

// The line's further values F5 copies, with the controls that show them.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kLineExtras = {{
    {"L_MOD3", "Mod3"},
    {"L_MOD4", "Mod4"},
    {"L_MINUTES", "AnesthesiaMinutes"},
    {"L_PROCTYP", "ProcType"},
    {"L_UNITSTYP", "UnitsType"},
    {"L_COPAYSTA", "CopayStatus"},
    {"L_PURSVC", "PurSvc"},
    {"L_PURSVCCH", "PurSvcCharges"},
}};

// The attachment flags F5 carries over ("L" only), in the line's flag order.
constexpr std::array<std::pair<int, std::string_view>, 10> kFlagControls = {{
    {0, "AttAmbFlag"},
    {1, "AttCliFlag"},
    {2, "AttPodFlag"},
    {3, "AttChiFlag"},
    {4, "AttMamFlag"},
    {5, "AttEpoFlag"},
    {6, "AttLptFlag"},
    {7, "AttHspFlag"},
    {9, "AttDenFlag"},
    {10, "AttCmnFlag"},
}};

// The prefix tells where a local field is kept: L_ names in the line's values, LA_ names in its
// ext. CopyLineExtras relies on this to choose the record it reads.
constexpr std::array<std::string_view, 10> kLineLocalFields = {
    "L_LOCAL1", "L_LOCAL2", "L_LOCAL3", "LA_LOCAL1", "LA_LOCAL2", "LA_LOCAL3", "LA_LOCAL4", "LA_LOCAL5",
    "LA_LOCAL6", "LA_LOCAL7"};

constexpr std::array<std::string_view, 7> kFacilityControls = {
    "FacilityName", "FacilityAddress1", "FacilityAddress2", "FacilityCity", "FacilityState", "FacilityZip",
    "FacilityCountry"};
constexpr int kFacilityIdGroup = 3;
constexpr int kAttachmentPageCode = 32;

// Matches the whole name, so a linked field carrying a row suffix, such as "L_LOCAL1(2)", does not
// count as local.
bool IsLocalField(std::string_view field) {
  for (std::string_view f : kLineLocalFields)
    if (f == field) return true;
  return false;
}

std::string Digit(int n) { return std::to_string(n); }

}  // namespace

// With whole set, a special that returns true has claimed the key even if it found nothing to
// copy, and the ordinary row copy is then skipped. F4 goes straight to the row codes.
void RowCopy::CopyPreviousRow(std::string_view control, bool whole) {
  if (whole && (FacilityAsPatientHome(control) || AttachmentFromEarlierLine(control) || FirstSvdRowFromLine(control)))
    return;
  const int code = p_.rowCode(control);
  // The range starts at the second visible row, because the first has no row above it on screen.
  // Code kLineRowCode + 1 is passed on as visible row 2.
  if (code >= form::kLineRowCode + 1 && code < form::kLineRowCode + form::kLineRowsShown) {
    CopyLine(control, code - form::kLineRowCode + 1, whole);
    return;
  }
  if (!p_.ctx.cobActive) return;
  // Offsets 1 and 2 are the second and third visible rows of each group. Offset 0 is left out for
  // the same reason as in the line grid.
  const bool cob = (code >= cobframes::kSvdRow + 1 && code <= cobframes::kSvdRow + 2) ||
                   (code >= cobframes::kSvdCasRow + 1 && code <= cobframes::kSvdCasRow + 2) ||
                   (code >= cobframes::kPayerCasRow + 1 && code <= cobframes::kPayerCasRow + 2) ||
                   (code >= cobframes::kPayerMoaRow + 1 && code <= cobframes::kPayerMoaRow + 2);
  if (cob) CopyCobRow(control, code, whole);
}

// Returns false just for a control outside kFacilityControls, which lets the next special try.
// Otherwise the facility is overwritten without asking, whatever it held before.
bool RowCopy::FacilityAsPatientHome(std::string_view control) {
  bool facility = false;
  for (std::string_view f : kFacilityControls) facility = facility || f == control;
  if (!facility) return false;
  framework::FormView& v = p_.ctx.view;
  std::string zip = p_.text("PatZip");
  // Five characters are extended to nine: "12345" becomes "123459998". A ZIP of another length,
  // including an empty one, is passed on unchanged.
  if (zip.size() == 5) zip += "9998";
  // Through the texts, so that each edit runs its own change handling.
  const std::pair<std::string_view, std::string> fills[] = {
      {"FacilityName", "PATIENT HOME"},         {"FacilityAddress1", v.value("PatAddr1")},
      {"FacilityAddress2", v.value("PatAddr2")}, {"FacilityCity", v.value("PatCity")},
      {"FacilityState", v.value("PatState")},   {"FacilityZip", zip},
      {"FacilityCountry", v.value("PatCountry")}, {"FacilityType", ""},
      {"FacilityPhoneExt", ""},                  {"FacilityContact", ""},
      {"FacilityPhone", core::forms::FormatPhoneNumber("")}};
  // A control the form lacks is skipped. For the others the change hook runs right after its own
  // value is set, so a handler sees the earlier entries already filled and the later ones still
  // old.
  for (const auto& [name, value] : fills) {
    if (!v.hasControl(name)) continue;
    v.setValue(name, value);
    if (p_.ctx.hooks.controlChanged) p_.ctx.hooks.controlChanged(name);
  }
  const RecurringRowHooks& r = p_.recurring;
  // The group's rows go first, then row 0 is selected and shown, so that the display does not stay
  // on a removed row.
  if (r.removeRows) r.removeRows(kFacilityIdGroup);
  if (r.selectAndShowRow) r.selectAndShowRow(kFacilityIdGroup, 0);
  return true;
}

// Claims F5 for every control on the attachment page, so each exit after the first test returns
// true. A missing hook, a kind without line level or the first service line ends it without a
// copy.
bool RowCopy::AttachmentFromEarlierLine(std::string_view control) {
  if (p_.rowCode(control) != kAttachmentPageCode) return false;
  const AttachmentHooks& a = p_.attachments;
  const int kind = a.kindOfControl ? a.kindOfControl(control) : -1;
  const int line = p_.paging.currentLine();
  if (kind < 0 || line <= 0 || !a.lineLevel || !a.lineLevel(kind) || !a.copyLineAttachment) return true;
  const auto& lines = p_.ctx.copy().lines;
  // Kinds are numbered from kFirstAttachmentKind while the page flags start at 0, so
  // kFirstAttachmentKind + 2 reads flag 2. The bounds test guards the array access below.
  const int slot = kind - kFirstAttachmentKind;
  if (slot < 0 || slot >= static_cast<int>(document::kPageFlagFields.size())) return true;
  // Walks backwards so that the closest line wins: from line index 4, with "L" on 1 and 3, index 3
  // is copied and the loop stops. If no earlier line has the flag, the claim edit is not started
  // either.
  for (int from = line - 1; from >= 0; --from) {
    if (lines[static_cast<std::size_t>(from)].pageFlags[static_cast<std::size_t>(slot)] != "L") continue;
    a.copyLineAttachment(kind, from, line);
    {
      LoadScope loading(p_.ctx.load());
      if (p_.ctx.hooks.showLineAttachments) p_.ctx.hooks.showLineAttachments(line, true);
    }
    if (p_.ctx.document.startClaimEdit) p_.ctx.document.startClaimEdit();
    break;
  }
  return true;
}

// Handles the first visible SVD row, which has no row above it. If the rows are scrolled, that row
// is not row 0, and F5 is used up without a change.
bool RowCopy::FirstSvdRowFromLine(std::string_view control) {
  if (!p_.ctx.cobActive || p_.rowCode(control) != cobframes::kSvdRow) return false;
  if (p_.paging.svdTop() != 0) return true;
  const int line = p_.paging.currentLine();
  if (line < 0) return true;
  auto& record = p_.ctx.copy().lines[static_cast<std::size_t>(line)];
  // The row must exist before svd refers to it, as adding rows afterwards could move it in memory.
  document::CoverRows(record.svd, 1);
  document::SvdRow& svd = record.svd[0];
  const auto& l = record.values;
  // The procedure type and line reference are cleared, since the service line supplies neither.
  // Fields not assigned here, such as the payer type and the row's CAS rows, keep their values.
  svd.proctp.clear();
  svd.proc = l.Get("L_HCPCS");
  svd.mod1 = l.Get("L_MOD1");
  svd.mod2 = l.Get("L_MOD2");
  svd.mod3 = l.Get("L_MOD3");
  svd.mod4 = l.Get("L_MOD4");
  // atof gives 0 for empty or non-numeric text, so a line without charges or units stores 0.
  svd.paidamt = std::atof(l.Get("L_CHARGES").c_str());
  svd.pdunits = std::atof(l.Get("L_UNITS").c_str());
  svd.lnref.clear();
  {
    LoadScope loading(p_.ctx.load());
    // The two amounts are formatted from the line's own text, not from the numbers just parsed.
    const std::pair<const char*, std::string> shown[] = {
        {"LineSvdProcType1", ""},
        {"LineSvdProcCode1", svd.proc},
        {"LineSvdMod11", svd.mod1},
        {"LineSvdMod21", svd.mod2},
        {"LineSvdMod31", svd.mod3},
        {"LineSvdMod41", svd.mod4},
        {"LineSvdPaidAmount1", form::ShownValue(ControlClass::NumEdit, l.Get("L_CHARGES"))},
        {"LineSvdPaidUnits1", form::ShownValue(ControlClass::NumEdit, l.Get("L_UNITS"))},
        {"LineSvdLineRef1", ""}};
    for (const auto& [name, value] : shown) p_.showAndStore(name, value);
  }
  if (p_.ctx.document.startClaimEdit) p_.ctx.document.startClaimEdit();
  // The payer type is the first column and was not filled from the line, so entry continues there.
  if (p_.ctx.view.activeControl() != "LineSvdPayerType1") p_.focus("LineSvdPayerType1");
  return true;
}

// visibleRow counts from 1 and document indexes from 0: with lineTop 4, visible row 2 copies index
// 4 into index 5.
void RowCopy::CopyLine(std::string_view control, int visibleRow, bool whole) {
  auto& lines = p_.ctx.copy().lines;
  const int to = p_.paging.lineTop() + visibleRow - 1;
  const int from = to - 1;
  // Both lines must already exist; the copy does not add a service line.
  if (from < 0 || to >= static_cast<int>(lines.size())) return;
  const std::string first = "ServDateFrom" + Digit(visibleRow);
  const std::string above = "ServDateFrom" + Digit(visibleRow - 1);
  const auto& columns = form::LineGridColumns();
  bool units = false;
  {
    LoadScope loading(p_.ctx.load());
    for (int i = 0; i < kLineColumns; ++i) {
      const std::string target = p_.after(first, i);
      // F4 walks the same columns but lets just the focused control through, so a control that is
      // not among them copies no cell.
      if (!whole && target != control) continue;
      const std::string source = p_.after(above, i);
      const std::string_view field = columns[static_cast<std::size_t>(i)].field;
      std::vector<std::pair<std::string, std::string>> cells = {{target, source}};
      // The rendering column takes its right-hand neighbour along, even under F4, so that the two
      // stay a pair.
      if (field == "L_RENDER") cells.push_back({p_.after(first, i + 1), p_.after(above, i + 1)});
      for (const auto& [into, of] : cells) {
        // The field is found by tab distance from the row's first control, which needs the row's
        // tab indexes to be consecutive and in column order.
        const std::string_view f = columns[static_cast<std::size_t>(p_.tabIndex(into) - p_.tabIndex(first))].field;
        const bool date = f == "L_FROM" || f == "L_TO";
        // F5 blanks both dates so that they are entered anew for the line; F4 on a date does copy
        // it.
        if (whole && date) {
          lines[static_cast<std::size_t>(to)].values.Set(f, "");
          p_.showAndStore(into, "");
        } else {
          // The record takes the stored value of the line above, while the control takes the text
          // shown there.
          lines[static_cast<std::size_t>(to)].values.Set(f, lines[static_cast<std::size_t>(from)].values.Get(f));
          p_.showAndStore(into, p_.ctx.view.value(of));
        }
      }
      units = units || field == "L_UNITS";
    }
    // The extras come before the attachment triggers, which are then evaluated on the line with
    // its copied values and flags.
    if (whole) CopyLineExtras(from, to);
    if (p_.ctx.hooks.evaluateAttachmentTriggers) p_.ctx.hooks.evaluateAttachmentTriggers(to);
    if (p_.ctx.hooks.showLineAttachments) p_.ctx.hooks.showLineAttachments(to, true);
    if (p_.attachments.autoFillCertificationNumbers) p_.attachments.autoFillCertificationNumbers(to);
  }
  Finish(control, first, whole);
  // Units were touched by F5, or by F4 in the units column; other single-column copies leave the
  // totals alone.
  if (units && p_.ctx.hooks.recalculateClaimTotals) p_.ctx.hooks.recalculateClaimTotals(false);
}

// Runs inside CopyLine's LoadScope. Both references point into the line list, so nothing called
// from here may add or remove lines.
void RowCopy::CopyLineExtras(int from, int to) {
  auto& lines = p_.ctx.copy().lines;
  document::LineRecord& into = lines[static_cast<std::size_t>(to)];
  const document::LineRecord& of = lines[static_cast<std::size_t>(from)];
  for (const auto& [field, name] : kLineExtras) {
    // The value is stored even when the form has no control for it; just the display depends on
    // the control's spec.
    into.values.Set(field, of.values.Get(field));
    const framework::ControlSpec* c = p_.spec(name);
    if (c) p_.showAndStore(name, form::ShownValue(c->cls, of.values.Get(field)));
  }
  for (const auto& [flag, name] : kFlagControls) {
    const std::string_view field = document::kPageFlagFields[static_cast<std::size_t>(flag)];
    // A value other than "L" on the source clears the target's flag. Flag 8 is not in
    // kFlagControls, so this loop leaves it as it is.
    const std::string value = of.pageFlags[static_cast<std::size_t>(flag)] == "L" ? "L" : "";
    into.pageFlags[static_cast<std::size_t>(flag)] = value;
    if (p_.ctx.view.hasControl(name)) {
      p_.showAndStore(name, value);
    } else if (!field.empty()) {
      // A flag without its control on the form still reaches the line's row.
      const int visibleRow = to - p_.paging.lineTop() + 1;
      // The name carries the visible row, not the document index: with lineTop 4 and index 5 the
      // suffix is "(2)".
      p_.ctx.document.StoreControlToRow(field, std::string(field) + "(" + Digit(visibleRow) + ")", value, true);
    }
  }
  // The line extension values and the local fields: those that differ.
  bool extDiffers = false, localDiffers = false;
  for (std::string_view field : into.ext.fields()) {
    if (into.ext.Get(field) == of.ext.Get(field)) continue;
    into.ext.Set(field, of.ext.Get(field));
    (IsLocalField(field) ? localDiffers : extDiffers) = true;
  }
  // The LA_ local fields were handled with the extension values above, so just the L_ ones are
  // left.
  for (std::string_view field : kLineLocalFields) {
    if (field.substr(0, 2) != "L_" || into.values.Get(field) == of.values.Get(field)) continue;
    into.values.Set(field, of.values.Get(field));
    localDiffers = true;
  }
  if (extDiffers)
    for (const framework::ControlSpec& c : p_.table.controls()) {
      // Controls linked to a numbered row, with "(" in the field name, are passed over, and local
      // fields are shown in the step below.
      if (c.linkedField.substr(0, 3) != "LA_" || c.linkedField.find('(') != std::string::npos) continue;
      if (IsLocalField(c.linkedField)) continue;
      p_.showAndStore(c.name, form::ShownValue(c.cls, into.ext.Get(c.linkedField)));
    }
  if (localDiffers) {
    if (p_.ctx.hooks.showLineLocalFields) {
      p_.ctx.hooks.showLineLocalFields(to, true);
    } else {
      for (const framework::ControlSpec& c : p_.table.controls())
        if (IsLocalField(c.linkedField))
          p_.showAndStore(c.name, form::ShownValue(c.cls, c.linkedField.substr(0, 2) == "L_"
                                                              ? into.values.Get(c.linkedField)
                                                              : into.ext.Get(c.linkedField)));
    }
  }
  if (p_.recurring.copyLineRows) p_.recurring.copyLineRows(from, to);
}

void RowCopy::CopyCobRow(std::string_view control, int code, bool whole) {
  const int payer = CobPayerOfControl(control);
  int base = cobframes::kPayerCasRow;
  // The tests run from the highest base down, so the bases must rise in the order payer CAS, payer
  // MOA, SVD, SVD CAS. A strict comparison is enough because the dispatcher lets no code through
  // that equals its base.
  if (code > cobframes::kSvdCasRow) base = cobframes::kSvdCasRow;
  else if (code > cobframes::kSvdRow) base = cobframes::kSvdRow;
  else if (code > cobframes::kPayerMoaRow) base = cobframes::kPayerMoaRow;
  const int visibleRow = code - base + 1;
  const int line = p_.paging.currentLine();
  const int svd = p_.paging.currentSvd();
  // Builds a row's control names in column order. For a payer's rows the names are mapped to that
  // payer's own controls.
  auto rowControls = [&](int row) {
    std::vector<std::string> names = base == cobframes::kSvdCasRow ? cobframes::SvdCasRowControls(row)
                                     : base == cobframes::kSvdRow  ? cobframes::SvdRowControls(row)
                                     : base == cobframes::kPayerMoaRow ? cobframes::PayerMoaRowControls(row)
                                                                       : cobframes::PayerCasRowControls(row);
    if (payer)
      for (std::string& n : names) n = cobframes::CobPayerControl(payer, n);
    return names;
  };
  int to = 0;
  if (base == cobframes::kSvdRow) to = p_.paging.svdTop();
  else if (base == cobframes::kSvdCasRow) to = p_.paging.svdCasTop();
  else if (base == cobframes::kPayerMoaRow) to = p_.paging.payerMoaTop(payer);
  else to = p_.paging.payerCasTop(payer);
  // Scrolled to top 4, visible row 3 is index 6 and copies from index 5.
  to += visibleRow - 1;
  const bool lineRows = base == cobframes::kSvdRow || base == cobframes::kSvdCasRow;
  // Line rows need a current service line, and SVD CAS rows also a current SVD row to belong to.
  if (to < 1 || (lineRows && line < 0) || (base == cobframes::kSvdCasRow && svd < 0)) return;
  if (!lineRows && (payer < 1 || payer > 2)) return;
  const std::vector<std::string> into = rowControls(visibleRow), of = rowControls(visibleRow - 1);
  int column = -1;  // F5: every column
  for (std::size_t i = 0; i < into.size() && !whole; ++i)
    if (into[i] == control) column = static_cast<int>(i);
  if (!whole && column < 0) return;
  auto& doc = p_.ctx.copy();
  // The index serves both as the control's place in the row and as the field's place below, so the
  // field order here must match the control lists.
  auto take = [&](int i) { return whole || column == i; };
  {
    LoadScope loading(p_.ctx.load());
    auto copyCas = [&](std::vector<document::CasRow>& rows) {
      // The target row is created if needed before b refers to it. The source is taken as a copy.
      document::CoverRows(rows, to + 1);
      const document::CasRow a = rows[static_cast<std::size_t>(to - 1)];
      document::CasRow& b = rows[static_cast<std::size_t>(to)];
      if (take(0)) b.group = a.group;
      if (take(1)) b.reason = a.reason;
      if (take(2)) b.amount = a.amount;
      if (take(3)) b.units = a.units;
    };
    if (base == cobframes::kSvdRow) {
      auto& rows = doc.lines[static_cast<std::size_t>(line)].svd;
      document::CoverRows(rows, to + 1);
      const document::SvdRow a = rows[static_cast<std::size_t>(to - 1)];
      document::SvdRow& b = rows[static_cast<std::size_t>(to)];
      std::string* texts[] = {&b.paytp, &b.proctp, &b.proc, &b.mod1, &b.mod2, &b.mod3, &b.mod4};
      const std::string* from[] = {&a.paytp, &a.proctp, &a.proc, &a.mod1, &a.mod2, &a.mod3, &a.mod4};
      for (int i = 0; i < 7; ++i)
        if (take(i)) *texts[i] = *from[i];
      if (take(7)) b.paidamt = a.paidamt;
      if (take(8)) b.pdunits = a.pdunits;
      if (take(9)) b.lnref = a.lnref;
      // These details have no column of their own in the row, so F4 cannot reach them. The CAS
      // rows under the SVD row are not copied by either key.
      if (whole) {
        b.procdes = a.procdes;
        b.paydt = a.paydt;
        b.patowed = a.patowed;
      }
    } else if (base == cobframes::kSvdCasRow) {
      auto& svds = doc.lines[static_cast<std::size_t>(line)].svd;
      if (svd < static_cast<int>(svds.size())) copyCas(svds[static_cast<std::size_t>(svd)].cas);
    } else if (base == cobframes::kPayerCasRow) {
      copyCas(doc.payers[static_cast<std::size_t>(payer - 1)].cas);
    } else {
      auto& rows = doc.payers[static_cast<std::size_t>(payer - 1)].moa;
      document::CoverRows(rows, to + 1);
      if (take(0)) rows[static_cast<std::size_t>(to)].qualifier = rows[static_cast<std::size_t>(to - 1)].qualifier;
      if (take(1)) rows[static_cast<std::size_t>(to)].amount = rows[static_cast<std::size_t>(to - 1)].amount;
    }
    for (std::size_t i = 0; i < into.size() && i < of.size(); ++i)
      if (take(static_cast<int>(i))) p_.showAndStore(into[i], p_.ctx.view.value(of[i]));
    if (whole && base == cobframes::kSvdRow) {
      // The SVD row's details, shown for the current SVD row (this one).
      const document::SvdRow& b = doc.lines[static_cast<std::size_t>(line)].svd[static_cast<std::size_t>(to)];
      p_.showAndStore("LineSvdProcDesc", b.procdes);
      // A paid date of 0 means no date and shows as empty text.
      p_.showAndStore("LineSvdAdjDate", b.paydt == 0 ? std::string() : dbaccess::DateToDisplay(b.paydt));
      p_.showAndStore("LineSvdAmountOwed", form::ShownNumber(b.patowed, 2));
    }
  }
  Finish(control, into.empty() ? std::string() : into.front(), whole);
}

// After F5 the focus moves to the row's first control: F5 pressed in the units column of visible
// row 2 ends on ServDateFrom2, which was just blanked. After F4 the focus stays where it is.
void RowCopy::Finish(std::string_view control, std::string_view first, bool whole) {
  // The copied text is selected, so that typing replaces it.
  p_.ctx.view.selectAll(control);
  if (p_.ctx.document.startClaimEdit) p_.ctx.document.startClaimEdit();
  if (whole && p_.ctx.view.activeControl() != first) p_.focus(first);
}

}  // namespace claims::professional::keyboard
