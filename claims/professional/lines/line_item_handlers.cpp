/*
 * Takes what is typed in the service line controls into the matching line element of the claim
 * copy, passes it on to the row, and runs the follow-up work a change calls for. Register binds
 * the events; a grid exit turns the control's linked field into a field name and row, then picks a
 * store helper by field. The helpers report follow-ups through ExitAsks: totals run before the
 * control goes to its row, attachment and certification work after it. Change and Enter handlers
 * set flags that the next exit consumes, so their order matters. The remaining functions scroll
 * the grid, choose a payer and serve the manual attachment codes.
 */
#include "claims/professional/lines/line_item_handlers.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <exception>

#include "core/forms/control_tag.h"

namespace claims::professional::lines {

namespace {

struct FieldWidth {
  std::string_view field;
  int width;  // 0: unbounded; -1 date; -2 number; -3 integer
};
// Negative values cannot be widths, so one number per field tells LineElementValue both which
// conversion to use and, for text, where to cut.
constexpr int kDate = -1, kNumber = -2, kInteger = -3;

// The array size is written out, so it has to grow with the entries. A numeric or date field left
// out of this table would be kept as plain trimmed text.
constexpr std::array<FieldWidth, 55> kLineFields = {{
    {"L_FROM", kDate},      {"L_TO", kDate},        {"L_POS", 2},           {"L_HCPCS", 5},
    {"L_MOD1", 2},          {"L_MOD2", 2},          {"L_MOD3", 2},          {"L_MOD4", 2},
    {"L_DIAG", 12},         {"L_CHARGES", kNumber}, {"L_UNITS", kNumber},   {"L_EPSDT", 1},
    {"L_FAMILY", 1},        {"L_EMER", 1},          {"L_ATT_NAR", 1},       {"L_RENDER", 15},
    {"L_RENDSEQ", kInteger}, {"L_MINUTES", kInteger}, {"LA_DMELEN", kInteger}, {"L_PROCTYP", 2},
    {"L_UNITSTYP", 2},      {"LA_NDCTP", 2},        {"LA_NDUNTYP", 2},      {"L_COPAYSTA", 1},
    {"L_PURSVC", 1},        {"LA_HOSPICE", 1},      {"LA_DMEFREQ", 1},      {"L_PURSVCCH", kNumber},
    {"LA_SALETAX", kNumber}, {"LA_POSTTAX", kNumber}, {"LA_OBASUNT", kNumber}, {"LA_APPROV", kNumber},
    {"LA_OBLIGAC", kNumber}, {"LA_NDCCOST", kNumber}, {"LA_NDUNITS", kNumber}, {"LA_DMEPURC", kNumber},
    {"LA_DMERENT", kNumber}, {"LA_PROCDSC", 80},      {"LA_INITRDT", kDate},   {"LA_SHIPDDT", kDate},
    {"LA_SCRPTDT", kDate},  {"LA_NDCODE", 48},      {"LA_SCRPTNO", 50},     {"LA_SCRPTYP", 3},
    {"L_LOCAL1", 0},        {"L_LOCAL2", 0},        {"L_LOCAL3", 0},        {"LA_LOCAL1", 0},
    {"LA_LOCAL2", 0},       {"LA_LOCAL3", 0},       {"LA_LOCAL4", 0},       {"LA_LOCAL5", 0},
    {"LA_LOCAL6", 0},       {"LA_LOCAL7", 0},       {"L_ATT_NAR", 1},
}};

int WidthOf(std::string_view field) {
  for (const FieldWidth& f : kLineFields)
    if (f.field == field) return f.width;
  return 0;  // the facility and ordering address texts are unbounded
}

// Rounds by formatting to two decimals and reading the text back, so a computed charge is the same
// number that its stored text will give later.
double Round2(double v) { return ReadNumber(FormatNumber(v, 2)); }

// The order counts: FirstVisibleLineLocalField returns the first of these that is visible, the L_
// fields before the extended ones.
constexpr std::array<std::string_view, 10> kLocalFieldControls = {
    "LineLocalField1",    "LineLocalField2",    "LineLocalField3",    "LineLocalExtField1", "LineLocalExtField2",
    "LineLocalExtField3", "LineLocalExtField4", "LineLocalExtField5", "LineLocalExtField6", "LineLocalExtField7"};

// Joins the four modifiers into a fixed eight-character key. Blank slots are padded, so 26 in the
// first slot and LT in the third give "26  LT  ", and moving a modifier to another slot changes
// the key.
std::string Modifiers(const document::LineRecord& line) {
  std::string all;
  for (const char* f : {"L_MOD1", "L_MOD2", "L_MOD3", "L_MOD4"}) {
    std::string m = Trim(line.values.Get(f)).substr(0, 2);
    m.resize(2, ' ');
    all += m;
  }
  return all;
}

}  // namespace

// For "L_HCPCS(3)" the text before the parenthesis is the field and the 3 inside is the row.
// Without a parenthesis the whole text is the field and the row stays 0; row text that is not a
// number also gives 0.
GridBinding ParseGridBinding(std::string_view linked) {
  GridBinding b;
  const auto open = linked.find('(');
  b.field = Trim(linked.substr(0, open));
  if (open != std::string_view::npos) {
    const auto close = linked.find(')', open);
    b.row = std::atoi(std::string(linked.substr(open + 1, close - open - 1)).c_str());
  }
  return b;
}

// Blank numbers and integers stay blank instead of turning into 0. Otherwise units of 1.5 are kept
// as "1.50", minutes of 12.7 are cut to "12" without rounding, and a procedure code typed as
// "99213X" is cut to its five characters.
std::string LineElementValue(std::string_view field, std::string_view viewText) {
  const int width = WidthOf(field);
  switch (width) {
    case kDate:
      return ViewDateToStored(viewText);
    case kNumber:
      return Trim(viewText).empty() ? std::string() : FormatNumber(ReadNumber(viewText), 2);
    case kInteger:
      return Trim(viewText).empty() ? std::string() : std::to_string(static_cast<long>(std::trunc(ReadNumber(viewText))));
    default: {
      std::string t = Trim(viewText);
      if (width > 0 && static_cast<int>(t.size()) > width) t.resize(static_cast<std::size_t>(width));
      return t;
    }
  }
}

// Converts the text first, then looks for the field among the base fields and after them the
// extension fields. A name found in neither list changes nothing and raises no error.
void SetLineField(document::LineRecord& line, std::string_view field, std::string_view viewText) {
  const std::string value = LineElementValue(field, viewText);
  for (std::string_view f : line.values.fields())
    if (f == field) return line.values.Set(field, value);
  for (std::string_view f : line.ext.fields())
    if (f == field) return line.ext.Set(field, value);
}

// Takes a zero-based claim line, not a grid row, and gives null outside the range 0 to kMaxLines -
// 1. It calls CoverLines before indexing, so asking for a line can extend the claim copy.
document::LineRecord* LineItemHandlers::Line(int index) {
  if (index < 0 || index >= document::kMaxLines) return nullptr;
  p_.doc.copy.CoverLines(index + 1);
  return &p_.doc.copy.lines[static_cast<std::size_t>(index)];
}

// Changes the screen only; callers write the element themselves. A control missing from the view
// is skipped, and one without a spec is shown with two decimals.
void LineItemHandlers::ShowNumber(std::string_view control, double value) {
  if (!p_.form.view.hasControl(control)) return;
  const framework::ControlSpec* spec = p_.controls.find(control);
  p_.form.view.setNumber(control, value, spec ? spec->decimals : 2);
}

// Runs when a grid control is left. While the form loads it just remembers the control, since the
// values then come from the data and not from the user. A Stop from a helper ends the exit at
// once: a forced lookup has taken over, so neither the row store nor the follow-ups run.
void LineItemHandlers::LineItemOnExit(std::string_view control) {
  if (p_.form.loading()) {
    *p_.lastLineControl = control;
    return;
  }
  const framework::ControlSpec* spec = p_.controls.find(control);
  if (!spec) return;
  const GridBinding b = ParseGridBinding(spec->linkedField);
  // FirstLine is the zero-based line shown in row 1, so with FirstLine 6 a control in row 3
  // belongs to line index 8.
  const int index = p_.FirstLine() + b.row - 1;
  document::LineRecord* line = Line(index);
  if (!line || b.row < 1) return;
  const std::string n = std::to_string(b.row);
  ExitAsks asks;
  bool deleted = false;
  try {
    const std::string value = p_.form.view.value(control);
    if (b.field == "L_FROM") {
      SetLineField(*line, "L_FROM", value);
      // The test reads the stored dates, not the typed text, so a from date that converts to blank
      // fills nothing. A thru date already present is kept.
      if (!Trim(line->values.Get("L_FROM")).empty() && Trim(line->values.Get("L_TO")).empty()) {
        framework::LoadScope loading(p_.form.load());
        p_.show("ServDateThru" + n, value);
        SetLineField(*line, "L_TO", value);
        p_.Store("ServDateThru" + n, true);
      }
    } else if (b.field == "L_HCPCS") {
      if (StoreHcpcs(control, b.row, index, asks) == Step::Stop) return;
      // After a deletion this index belongs to the line that moved up. The flag stops the repeated
      // write further down, which would otherwise put the marker into that line.
      deleted = Trim(value) == document::kDeletedLineMarker;
    } else if (b.field == "L_MOD1" || b.field == "L_MOD2") {
      StoreModifiers(value, b.field, index, asks);
    } else if (b.field == "L_UNITS") {
      StoreUnits(b.row, index, asks);
    } else if (b.field == "L_ATT_NAR") {
      SetLineField(*line, "L_ATT_NAR", value);
      // LineATChange set this flag by comparing with lastAttNar. Once consumed, the flag is
      // cleared and the stored value becomes the new point of comparison.
      if (line->attNarChanged) asks.refresh = asks.certification = true;
      line->attNarChanged = false;
      line->lastAttNar = line->values.Get("L_ATT_NAR");
    } else if (b.field == "L_RENDER") {
      if (StoreRendering(b.row, index) == Step::Stop) return;
    } else {
      SetLineField(*line, b.field, value);
    }
  } catch (const std::exception&) {
    // The control still goes to its row below; the element catches up
    // when the row is read back.
  }
  // Fetched again because the helpers may have deleted a line or read rows back since the first
  // call.
  line = Line(index);
  // The sibling stores above read the row back before this control's value
  // reached it; the element keeps the value, so the data test sees it.
  if (!deleted) SetLineField(*line, b.field, p_.form.view.value(control));
  if (asks.totals && p_.recalculateClaimTotals) p_.recalculateClaimTotals(false);
  // A line without data goes to Store instead of Exit. The extended and local field exits make the
  // same split.
  if (document::LineHasData(*line)) {
    p_.Exit(control);
  } else {
    p_.Store(control, false);
  }
  // Serves focus that should land on a line outside the shown rows. It acts once focus has left
  // this control: a target of ServDateFrom6 scrolls one line down first, RendPhys1 one line up,
  // and other targets just receive the focus.
  std::string& pending = *p_.pendingFocusControl;
  if (!pending.empty() && p_.form.view.activeControl() != control) {
    const std::string target = pending;
    if (target == "ServDateFrom6") {
      BtnLinesClick(LineButton::Down);
    } else if (target == "RendPhys1") {
      BtnLinesClick(LineButton::Up);
    }
    // The pending name is cleared only after the scroll, because BtnLinesClick moves focus back to
    // the last line control when it finds that name empty.
    p_.form.view.setFocus(target);
    pending.clear();
    asks.refresh = true;
  }
  // The selected line takes precedence, as the scroll above may have changed it; the line just
  // left is used when none is selected.
  const int current = p_.doc.currentLine >= 0 ? p_.doc.currentLine : index;
  if (asks.refresh && p_.refreshAttachmentTriggers) p_.refreshAttachmentTriggers(current);
  if (asks.certification && p_.autoFillCertificationNumbers) p_.autoFillCertificationNumbers(current);
  *p_.lastLineControl = control;
}

// Stores the procedure code and fills in what depends on it. With the charges master on, a changed
// code brings in the charge; otherwise only units and indicators are filled. It returns Stop only
// when the user is sent to a forced lookup.
LineItemHandlers::Step LineItemHandlers::StoreHcpcs(std::string_view control, int row, int index, ExitAsks& asks) {
  document::LineRecord& line = *Line(index);
  const std::string n = std::to_string(row);
  SetLineField(line, "L_HCPCS", p_.form.view.value(control));
  const std::string code = line.values.Get("L_HCPCS");
  if (line.hcpcsChanged) asks.refresh = asks.certification = true;
  EntryState& s = p_.state;
  const core::Settings& cfg = p_.settings;
  auto unitsOf = [&] { return ReadNumber(line.values.Get("L_UNITS")); };
  auto fillUnits = [&] {
    if (cfg.Enable1500AutoFillUnitsField && unitsOf() == 0) {
      ShowNumber("Units" + n, 1);
      SetLineField(line, "L_UNITS", "1");
    }
  };
  auto indicators = [&] {
    if (p_.setLineIndicators) p_.setLineIndicators(index);
  };
  if (code == document::kDeletedLineMarker) {
    // The lines after it move up: the element is another line's now.
    if (p_.deleteServiceLine) p_.deleteServiceLine(index);
    asks.totals = true;
    return Step::Go;
  }
  if (cfg.Use1500ChargeMaster) {
    // An unchanged code skips the lookup, so passing through the field does not overwrite a charge
    // the user has edited.
    if (line.hcpcsChanged && !code.empty()) {
      framework::LoadScope loading(p_.form.load());
      TChgMastSelection& entry = s.chargeMasterEntry;
      // A picked entry of this code stands; anything else is read afresh.
      if (!entry.Found || Trim(entry.Code) != code) {
        entry = TChgMastSelection{};
        // A failed read clears Found but leaves HasOtherEntries as the read set it; the forced
        // lookup branch below depends on that.
        if (p_.reads.retrieveChargesMaster && !p_.reads.retrieveChargesMaster(code, p_.Lob(), GetChargesMasterPayerID(), entry))
          entry.Found = false;
      }
      const bool forced = cfg.EnableNonUniqueForcedLookup;
      // The entry is used when the user picked it, when it is unique, or when forced lookup is
      // off. An ambiguous entry with forced lookup on falls to the next branch.
      if (entry.Found && (s.chargeMasterPicked || entry.Unique || !forced)) {
        double charge = 0;
        // Missing units become 1 before multiplying, whatever the autofill setting says, or the
        // charge would come out as 0. An entry of 45.50 gives 136.50 for 3 units and 45.50 when
        // units were blank. An entry with no charge sets the line's charge to 0.
        if (entry.Charge != 0) {
          if (unitsOf() == 0) {
            ShowNumber("Units" + n, 1);
            SetLineField(line, "L_UNITS", "1");
          }
          charge = Round2(entry.Charge * unitsOf());
        }
        ShowNumber("Charges" + n, charge);
        SetLineField(line, "L_CHARGES", FormatNumber(charge, 2));
      } else if (forced && !p_.Lob().empty() && ((entry.Found && !entry.Unique) || (!entry.Found && entry.HasOtherEntries)) &&
                 !p_.LeavingToBottom()) {
        p_.ForceLookup(control);
        // The early return skips the resets at the end of the method, so the changed flag and the
        // entry are reset here.
        line.hcpcsChanged = false;
        entry = TChgMastSelection{};
        return Step::Stop;
      }
      fillUnits();
      indicators();
      // Charges and units were filled by code, so no exit of their own would carry them to the
      // row.
      for (const std::string& c : {"Charges" + n, "Units" + n, std::string("PurSvc"), std::string("HospiceEmployed")})
        p_.Store(c, true);
    }
    s.chargeMasterPicked = false;
    s.chargeMasterEntry.Found = false;
  } else if (!s.hcpcsPicked && line.hcpcsChanged && !code.empty()) {
    framework::LoadScope loading(p_.form.load());
    fillUnits();
    indicators();
    for (const std::string& c : {"Units" + n, std::string("PurSvc"), std::string("HospiceEmployed")}) p_.Store(c, true);
  }
  // A pick counts for the exit that follows it, not for codes typed later.
  s.hcpcsPicked = false;
  line.hcpcsChanged = false;
  line.lastHcpcs = code;
  return Step::Go;
}

// Shared by grid modifiers 1 and 2 and extended modifiers 3 and 4. The flag is cleared and the
// joined key renewed before the indicator work, and an unchanged modifier is stored without it.
void LineItemHandlers::StoreModifiers(std::string_view value, std::string_view field, int index, ExitAsks& asks) {
  document::LineRecord& line = *Line(index);
  SetLineField(line, field, value);
  const bool changed = line.modifiersChanged;
  line.modifiersChanged = false;
  line.lastModifiers = Modifiers(line);
  if (changed) {
    asks.refresh = asks.certification = true;
    framework::LoadScope loading(p_.form.load());
    if (p_.setLineIndicators) p_.setLineIndicators(index);
    p_.Store("PurSvc", true);
    p_.Store("HospiceEmployed", true);
    // The row read back after those stores does not hold this value yet.
    SetLineField(line, field, value);
  }
}

// Scales the charge when units change on a line with a code and the charges master on. The element
// must keep the old units until the price is worked out, so the typed units are stored last.
void LineItemHandlers::StoreUnits(int row, int index, ExitAsks& asks) {
  document::LineRecord& line = *Line(index);
  const std::string n = std::to_string(row);
  const std::string typed = p_.form.view.value("Units" + n);
  const double units = ReadNumber(LineElementValue("L_UNITS", typed));
  const double old = ReadNumber(line.values.Get("L_UNITS"));
  const std::string code = Trim(line.values.Get("L_HCPCS"));
  if (p_.settings.Use1500ChargeMaster && !code.empty() && units != old) {
    framework::LoadScope loading(p_.form.load());
    // A local entry, so this read leaves a picked entry in the shared state alone.
    TChgMastSelection entry;
    const bool found =
        p_.reads.retrieveChargesMaster && p_.reads.retrieveChargesMaster(code, p_.Lob(), GetChargesMasterPayerID(), entry);
    // The master mainly confirms that the code is known. The price comes from the line itself, so
    // a rate changed by hand survives a change of units.
    if (found || entry.HasOtherEntries) {
      const double charge = ReadNumber(line.values.Get("L_CHARGES"));
      // A charge of 90 for 2 units gives a price of 45, and typing 3 units makes the charge 135.
      // With no old units the whole charge counts as the price of one.
      double unitPrice = old > 0 ? charge / old : charge;
      // Units brought to 0 left a charge of 0: the price comes from the
      // entry again, or it would stay lost for good.
      if (old == 0 && charge == 0 && found) unitPrice = entry.Charge;
      const double newCharge = Round2(units * unitPrice);
      ShowNumber("Charges" + n, newCharge);
      SetLineField(line, "L_CHARGES", FormatNumber(newCharge, 2));
      p_.Store("Charges" + n, true);
    }
  }
  SetLineField(line, "L_UNITS", typed);
  asks.totals = true;
}

// Turns a changed rendering provider ID into its record sequence and stores both. A blank ID or
// one not found gets sequence 0, unless forced lookup applies; then the method stops before
// writing a sequence.
LineItemHandlers::Step LineItemHandlers::StoreRendering(int row, int index) {
  document::LineRecord& line = *Line(index);
  const std::string n = std::to_string(row);
  const std::string control = "RendPhys" + n, seqControl = "RendRecSeq" + n;
  SetLineField(line, "L_RENDER", p_.form.view.value(control));
  SetLineField(line, "L_RENDSEQ", p_.form.view.value(seqControl));
  EntryState& s = p_.state;
  {
    framework::LoadScope loading(p_.form.load());
    if (s.rendPhysChanged) {
      const std::string id = line.values.Get("L_RENDER");
      std::int32_t seq = 0;
      if (!id.empty()) {
        const TProvider1500RetrievalOptions o =
            p_.GroupMember(static_cast<std::int32_t>(ReadNumber(line.values.Get("L_RENDSEQ"))),
                           p_.text("BillProviderType") == "S" ? "S" : "I", id);
        TProvider1500Selection provider;
        const bool any = p_.reads.retrieveProvider && p_.reads.retrieveProvider(o, provider);
        if (any && provider.Found) {
          seq = provider.RecSeq;
        } else if (any && p_.settings.EnableNonUniqueForcedLookup && !p_.LeavingToBottom()) {
          p_.ForceLookup(control);
          s.rendPhysChanged = false;
          return Step::Stop;
        }
      }
      p_.show(seqControl, std::to_string(seq));
      SetLineField(line, "L_RENDSEQ", std::to_string(seq));
    }
    p_.Store(seqControl, true);
  }
  // Reads the changed flag before clearing it, and runs after the load scope has closed. An exit
  // without a change leaves the certification numbers alone.
  if (s.rendPhysChanged && p_.autoFillCertificationNumbers) p_.autoFillCertificationNumbers(index);
  s.rendPhysChanged = false;
  return Step::Go;
}

// The extended controls show one line at a time, so the target is the selected line and not a row
// taken from the linked field. Nothing is stored while no line is selected.
void LineItemHandlers::StoreExtLineItem(std::string_view control) {
  if (p_.form.loading() || p_.doc.currentLine < 0) return;
  const framework::ControlSpec* spec = p_.controls.find(control);
  if (!spec) return;
  const int index = p_.doc.currentLine;
  ExitAsks asks;
  try {
    const GridBinding b = ParseGridBinding(spec->linkedField);
    if (b.field == "L_MOD3" || b.field == "L_MOD4") {
      StoreModifiers(p_.form.view.value(control), b.field, index, asks);
    } else {
      SetLineField(*Line(index), b.field, p_.form.view.value(control));
    }
  } catch (const std::exception&) {
  }
  if (document::LineHasData(*Line(index))) {
    p_.Exit(control);
  } else {
    p_.Store(control, false);
  }
  // StoreModifiers sets refresh and certification together, so one test covers both follow-ups.
  if (asks.refresh) {
    if (p_.refreshAttachmentTriggers) p_.refreshAttachmentTriggers(index);
    if (p_.autoFillCertificationNumbers) p_.autoFillCertificationNumbers(index);
  }
}

// Works like the extended field exit on the selected line, but local fields start no attachment or
// certification work.
void LineItemHandlers::LineLocalFieldOnExit(std::string_view control) {
  if (p_.form.loading() || p_.doc.currentLine < 0) return;
  const framework::ControlSpec* spec = p_.controls.find(control);
  if (!spec) return;
  const int index = p_.doc.currentLine;
  try {
    SetLineField(*Line(index), ParseGridBinding(spec->linkedField).field, p_.form.view.value(control));
  } catch (const std::exception&) {
  }
  if (document::LineHasData(*Line(index))) {
    p_.Exit(control);
  } else {
    p_.Store(control, false);
  }
}

// Clears the flag on entry so that the following exit looks up the provider only for a change made
// during this visit.
void LineItemHandlers::RendPhysEnter(std::string_view control) {
  p_.state.rendPhysChanged = false;
  if (p_.lineControlEnter) p_.lineControlEnter(control);
}

void LineItemHandlers::RendPhysChange(std::string_view control) {
  if (!p_.form.loading()) {
    // The row number is taken from the control name: RendPhys3 resets RendRecSeq3. The old
    // sequence belonged to the previous ID and must not stay beside a newly typed one.
    const std::string seqControl = "RendRecSeq" + std::string(control.substr(std::string_view("RendPhys").size()));
    p_.show(seqControl, "0");
    p_.Store(seqControl, false);
    p_.state.rendPhysChanged = true;
  }
  if (p_.controlChanged) p_.controlChanged(control);
}

void LineItemHandlers::LineATChange(std::string_view control) {
  if (!p_.form.loading()) {
    const int row = std::atoi(std::string(control.substr(std::string_view("LineAT").size())).c_str());
    // Compares with the last stored value instead of noting that typing happened, so changing the
    // flag and changing it back counts as no change.
    if (document::LineRecord* line = Line(p_.FirstLine() + row - 1))
      line->attNarChanged = p_.text(control) != Trim(line->lastAttNar);
  }
  if (p_.controlChanged) p_.controlChanged(control);
}

// Moves the grid, then selects the line in the row that was last used, so the cursor keeps its
// place on screen. It does nothing if the busy guard is already held.
void LineItemHandlers::BtnLinesClick(LineButton button) {
  framework::BusyScope busy(p_.form.guards.busy);
  if (!busy) return;
  const int top = p_.FirstLine();
  int to = top;
  switch (button) {
    case LineButton::Up:
      if (top > 0) to = top - 1;
      break;
    case LineButton::PageUp:
      if (top > 0) to = std::max(0, top - kLineRowsShown);
      break;
    case LineButton::Down:
      to = top + 1;
      break;
    case LineButton::PageDown:
      to = top + kLineRowsShown;
      break;
  }
  if (to != top && p_.showLinePage) p_.showLinePage(to);
  const framework::ControlSpec* last = p_.controls.find(*p_.lastLineControl);
  if (!last) return;
  const int group = core::forms::GetControlTagValue(last->tag, core::forms::tsGroup);
  if (group < 200 || group > 205) return;
  if (p_.selectServiceLine) p_.selectServiceLine(p_.FirstLine() + group - 200);
  if (p_.pendingFocusControl->empty()) p_.form.view.setFocus(last->name);
}

void LineItemHandlers::BtnRecalculateClick() {
  framework::BusyScope busy(p_.form.guards.busy);
  if (busy && p_.recalculateClaimTotals) p_.recalculateClaimTotals(true);
}

// Finds the payer whose charges apply. A picked entry's payer wins; then come payers with an ID
// whose line of business matches the claim's. Among those the submission payer is preferred, then
// a sole distinct ID, then the first one if the setting allows it. Otherwise the result is blank.
std::string LineItemHandlers::GetChargesMasterPayerID() const {
  if (p_.state.chargeMasterPicked) return p_.state.chargeMasterPickedPayerId;
  const std::string lob = p_.Lob();
  const std::string submission = p_.Header("C_PAYER_I");
  std::array<std::string, 3> payer;
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i + 1);
    const std::string id = p_.text("PayerID" + n);
    if (!id.empty() && p_.text("PayerLOB" + n) == lob) payer[static_cast<std::size_t>(i)] = id;
  }
  if (payer[0].empty() && payer[1].empty() && payer[2].empty()) return {};
  if (!submission.empty())
    for (const std::string& id : payer)
      if (id == submission) return id;
  // Repeats of one ID count as a single payer: "10", blank, "10" gives "10", while "10" and "20"
  // give no answer here and leave the choice to the setting.
  for (std::size_t i = 0; i < 3; ++i) {
    if (payer[i].empty()) continue;
    bool alone = true;
    for (std::size_t j = 0; j < 3; ++j)
      if (j != i && !payer[j].empty() && payer[j] != payer[i]) alone = false;
    if (alone) return payer[i];
  }
  if (p_.settings.ChargesMasterUseFirstPayerID)
    for (const std::string& id : payer)
      if (!id.empty()) return id;
  return {};
}

// Kind -1 clears the eight pages and the CMN data, 16 just the CMN data. Kinds 13 and 14 have no
// page and clear nothing. A line that does not exist yet is not created, and the page flags are
// untouched.
void LineItemHandlers::ClearLineAttachmentValues(int lineIndex, int kind) {
  if (lineIndex < 0 || lineIndex >= static_cast<int>(p_.doc.copy.lines.size())) return;
  document::LineRecord& line = p_.doc.copy.lines[static_cast<std::size_t>(lineIndex)];
  // Pages in the order AMB, CLI, POD, CHI, MAM, EPO, LPT, DEN.
  constexpr std::array<int, document::kAttachPages> kPageKinds = {6, 7, 8, 9, 10, 11, 12, 15};
  for (std::size_t page = 0; page < kPageKinds.size() && page < line.pages.size(); ++page)
    if (kind == -1 || kind == kPageKinds[page]) line.pages[page].Clear();
  if (kind == -1 || kind == 16) line.cmn.Clear();
}

std::string LineItemHandlers::GetLineAttachmentFlag(int lineIndex, int kind) const {
  if (lineIndex < 0 || lineIndex >= static_cast<int>(p_.doc.copy.lines.size())) return {};
  if (kind < 6 || kind > 16 || kind == 14) return {};
  // Flags are indexed by kind minus 6, unlike the pages, which leave out kinds 13 and 14: dental,
  // kind 15, is flag 9 but page 7.
  return p_.doc.copy.lines[static_cast<std::size_t>(lineIndex)].pageFlags[static_cast<std::size_t>(kind - 6)];
}

std::string LineItemHandlers::FirstVisibleLineLocalField() const {
  for (std::string_view c : kLocalFieldControls)
    if (p_.form.view.hasControl(c) && p_.form.view.visible(c)) return std::string(c);
  return {};
}

void LineItemHandlers::Register(framework::HandlerBinder& binder) {
  using framework::ControlEvent;
  for (const char* stem : {"ServDateFrom", "ServDateThru", "PosCode", "ProcCode", "Mod1", "Mod2", "Diagnosis",
                           "Charges", "Units", "LineEP", "LineFP", "LineEM", "LineAT", "RendPhys"})
    binder.AttachRow(stem, ControlEvent::Exit, [this](std::string_view c) { LineItemOnExit(c); });
  binder.AttachRow("RendPhys", ControlEvent::Enter, [this](std::string_view c) { RendPhysEnter(c); });
  // Entering the code field drops earlier picks, so an entry chosen on a previous visit cannot
  // price a code typed now.
  binder.AttachRow("ProcCode", ControlEvent::Enter, [this](std::string_view) {
    lines::EntryState& s = p_.state;
    s.hcpcsPicked = s.chargeMasterPicked = false;
    s.chargeMasterEntry.Found = false;
  });
  binder.AttachRow("RendPhys", ControlEvent::Change, [this](std::string_view c) { RendPhysChange(c); });
  binder.AttachRow("LineAT", ControlEvent::Change, [this](std::string_view c) { LineATChange(c); });
  for (const framework::ControlSpec& c : p_.controls.controls()) {
    const std::string field = ParseGridBinding(c.linkedField).field;
    const bool local = field.rfind("L_LOCAL", 0) == 0 || field.rfind("LA_LOCAL", 0) == 0;
    // Local fields are tested first because their names also begin with the L_ or LA_ prefix
    // checked next.
    if (local) {
      binder.Attach(c.name, ControlEvent::Exit, [this](std::string_view n) { LineLocalFieldOnExit(n); });
    } else if ((field.rfind("LA_", 0) == 0 || field.rfind("L_", 0) == 0) &&
               c.linkedField.find('(') == std::string::npos) {
      // Links with a row number are excluded here, since the grid controls get their exit from the
      // stems above and would otherwise be handled twice.
      binder.Attach(c.name, ControlEvent::Exit, [this](std::string_view n) { ExtLineItemOnExit(n); });
    }
  }
}

namespace {
constexpr std::array<ManualAttachmentCode, 13> kManualCodes = {{
    {"0", -1, "Cancel automatic attachment"},
    {"1", 6, "Ambulance attachment"},
    {"2", 7, "CLIA attachment"},
    {"3", 8, "Podiatry attachment"},
    {"4", 9, "Chiropractic attachment"},
    {"5", 10, "Mammography attachment"},
    {"6", 11, "EPO attachment"},
    {"7", 12, "Physical therapy attachment"},
    {"8", -2, "Influenza attachment"},
    {"9", -2, "Cataract attachment"},
    {"A", 15, "Dental attachment"},
    {"B", -2, "Eyewear attachment"},
    {"C", 16, "CMN attachment"},
}};
// Indexed by kind minus 6, so the order is fixed. HSP and CPO, kinds 13 and 14, hold their places
// although no manual code leads to them.
constexpr std::array<std::string_view, 11> kKindCodes = {"AMB", "CLI", "POD", "CHI", "MAM", "EPO",
                                                         "LPT", "HSP", "CPO", "DEN", "CMN"};
}  // namespace

std::span<const ManualAttachmentCode> ManualAttachmentCodes() { return kManualCodes; }

std::string_view AttachmentKindCode(int kind) {
  return kind >= 6 && kind <= 16 ? kKindCodes[static_cast<std::size_t>(kind - 6)] : std::string_view();
}

// Code 0 is offered whenever manual attachments are on, and kind -2 never is. The other codes pass
// unless the setting lists their kind.
std::vector<std::string> BuildManualAttachmentMenu(const core::Settings& settings) {
  std::vector<std::string> captions;
  if (!settings.Enable1500ClaimManualAttachments) return captions;
  for (const ManualAttachmentCode& m : kManualCodes) {
    bool offered = m.kind == -1;
    if (m.kind >= 6) {
      // The setting is searched for the code between bars, so "|AMB|DEN|" withholds the ambulance
      // and dental entries. A code without a bar on both sides does not match.
      offered = settings.Claim1500InvalidManualAttachTrigger.find("|" + std::string(AttachmentKindCode(m.kind)) + "|") ==
                std::string::npos;
      if (m.kind == 16) offered = offered && settings.Enable1500CmnAttachmentSupport;
    }
    if (offered) captions.push_back(std::string(m.code) + " - " + std::string(m.description));
  }
  return captions;
}

// Undoes the caption format: "6 - EPO attachment" gives "6". A caption without a blank comes back
// whole.
std::string ManualAttachmentPick(std::string_view caption) {
  return std::string(caption.substr(0, caption.find(' ')));
}

}  // namespace claims::professional::lines
