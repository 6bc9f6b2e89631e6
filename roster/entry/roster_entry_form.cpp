/*
 * Runs the entry of one roster on its header row, from loading or creating it to closing the form.
 * Prepare needs the line grid attached and the header positioned for an existing roster; Activate
 * then opens the form for typing. Each control exit writes its field straight to the table, after
 * looking up the party behind a changed ID. Save stores the header again, gathers the results of
 * all edits in the shared error list, and only then writes status and totals. Because fields reach
 * the table before Save, undoing an abandoned edit is left to the entry routine's copy or purge.
 * Release gives back what Prepare took and may be called repeatedly.
 */
#include "roster/entry/roster_entry_form.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "claims/framework/child_rows.h"
#include "claims/framework/linked_field.h"
#include "claims/framework/typed_store.h"
#include "common/system_counters.h"
#include "core/core_state.h"
#include "core/recordsets/record_set_helpers.h"
#include "roster/entry/roster_edit_mark.h"
#include "dbaccess/cb_values.h"
#include "core/forms/control_tag.h"
#include "core/recordsets/document_record_sets.h"
#include "core/sharedtables/shared_tables.h"
#include "edits/document_handles.h"
#include "edits/edit_engine_services.h"
#include "edits/edit_runs.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/date_time.h"
#include "platform/delphi/format_date_time.h"
#include "platform/interaction/interaction.h"
#include "reference/codes/lookups/code_lookups.h"
#include "reference/parties/lookups/party_lookups.h"
#include "roster/document/roster_document.h"
#include "roster/entry/roster_entry_controls.h"
#include "roster/lines/roster_line_controls.h"
#include "roster/lines/roster_screen_positions.h"

namespace rosterbilling {

namespace fw = claims::framework;

namespace {

const fw::ControlSpec* specOf(std::string_view control) { return RosterEntryControls().find(control); }

std::string digitsOnly(std::string_view text) { return ZipDigits(text); }

}  // namespace

// The lookups are held as replaceable functions; these defaults go to the reference tables. Each
// returns whether the read ran, while Found in the selection tells whether there was a match.
RosterHeaderReads DefaultRosterHeaderReads() {
  RosterHeaderReads r;
  r.retrievePayer = [](const std::string& id, const std::string& lob, TPayerSelection& payer) {
    return reference::parties::RetrievePayer(id, lob, false, true, payer);
  };
  r.retrieveProvider = [](const TProvider1500RetrievalOptions& o, TProvider1500Selection& p) {
    return reference::parties::RetrieveProvider1500(o, p);
  };
  r.retrievePhysician = [](const std::string& id, TUPINSelection& p) {
    return reference::parties::RetrievePhysician(id, p);
  };
  r.retrieveFacility = [](const std::string& id, TFacilitySelection& f) {
    return reference::codes::RetrieveFacility(id, f);
  };
  return r;
}

RosterEntryForm::RosterEntryForm(fw::FormView& view, dbaccess::TCBTable& header, const RosterLibrary& library,
                                 bool readOnly, bool existing)
    : view_(view), header_(header), library_(library), readOnly_(readOnly), existing_(existing) {
  // Read once, so the settings stay the same for as long as the form lives.
  settings_ = library_.RetrieveInfo(core::folders().DataDir);
  linesTable_.DataBaseName = core::kMainDataBaseName;
  linesTable_.SetFileAlias("Bsrostln");
}

RosterEntryForm::~RosterEntryForm() { Release(); }

// Opens the table on first need; the constructor only names it.
dbaccess::TCBTable& RosterEntryForm::LinesTable() {
  if (!linesTable_.IsOpen()) linesTable_.Open();
  return linesTable_;
}

// ownLines_ keeps the object alive, while lines_ is the plain pointer the rest of the form works
// through. The table is opened first because the lines get a reference to it.
void RosterEntryForm::UseHeadlessLines(fw::FormView& lineView) {
  LinesTable();
  const core::Core& c = core::core();
  ownLines_ = std::make_unique<RosterLines>(lineView, *this, linesTable_, &library_, settings_, c.folders.DataDir,
                                            c.folders.InstallDir);
  ownLines_->options = RosterLineOptionsOfProgram();
  lines_ = ownLines_.get();
}

// A day set in today takes the place of the system clock, for the checks as well as for the stored
// dates.
TDateTime RosterEntryForm::todayDate() const { return today ? today() : platform::delphi::Date(); }

std::string RosterEntryForm::text(std::string_view control) const {
  const fw::ControlSpec* s = specOf(control);
  if (s && s->cls == fw::ControlClass::DateEdit) return DateEditText(view_.value(control));
  return TrimText(view_.value(control));
}

// Writes to the view under the load guard, so that ControlChange and ControlExit do not take the
// program's own values for typing. It reaches the guard through lines_, which therefore must be
// set.
void RosterEntryForm::setText(std::string_view control, std::string_view value) {
  fw::LoadScope loading(lines_->guards().load);
  view_.setValue(control, value);
}

// Taken from the screen and not from the table, so it includes what is typed but not yet stored.
RosterHeaderValues RosterEntryForm::HeaderValues() const {
  RosterHeaderValues h;
  h.payerId = text("RosterPayerID");
  h.lob = text("RosterPayerLOB");
  h.providerId = text("RosterProviderID");
  h.placeOfService = text("PosCode");
  h.rosterType = text("BillType");
  h.serviceDate = dbaccess::DateFromDisplay(text("ServiceDate"));
  return h;
}

// From here on the close button reads Cancel and Close asks before giving up the changes. A
// read-only form is never marked.
void RosterEntryForm::MarkRosterChanged() {
  if (readOnly_) return;
  changed_ = true;
  view_.setEnabled(kBtnSave, true);
  view_.setValue(kBtnClose, "&Cancel");
}

void RosterEntryForm::ShowFieldError(std::string_view, std::string_view message) {
  view_.setValue(kErrorLabel, message);
  if (core::settings().BeepOnEditError) platform::currentInteraction().beep();
}

void RosterEntryForm::ClearFieldError() { view_.setValue(kErrorLabel, ""); }

// ---- Preparation ----

bool RosterEntryForm::Prepare(std::int32_t existingNumber) {
  saved_ = cancelled_ = false;
  view_.setValue(kErrorLabel, readOnly_ ? kReadOnlyLabel : "");
  if (!linesTable_.IsOpen()) linesTable_.Open();
  // Without a line grid nothing can be prepared, and stopping here leaves no row appended.
  if (!lines_) return false;
  edits::PublishDocumentTable(kRosterTable, header_.DataHandle());
  editEngineOpen_ = edits::OpenEditEngine(kRosterFormName);
  const bool ok = existing_ ? prepareExisting(existingNumber) : prepareNew();
  if (!ok) return false;
  // Done after loading, since only now are all values on the screen.
  if (readOnly_) {
    for (const fw::ControlSpec& s : RosterEntryControls().controls())
      if (fw::IsDataClass(s.cls)) view_.setReadOnly(s.name, true);
    lines_->SetControlsReadOnly(true);
    view_.setVisible(kBtnSave, false);
  }
  view_.setVisible(kBtnSaveWithErrors, false);
  view_.setVisible(kBtnErrorList, false);
  // A new roster or one with an unfinished status is already marked as changed, and its buttons
  // must not be set back here.
  if (!changed_) {
    view_.setEnabled(kBtnSave, core::settings().EnableSaveButtonAlways && !readOnly_);
    view_.setValue(kBtnClose, "&Close");
  }
  return true;
}

bool RosterEntryForm::prepareExisting(std::int32_t number) {
  number_ = number;
  // The caller has put the header on the roster's row. The record number is kept so that later
  // steps can return to it after the table has moved.
  headerRecNo_ = header_.RecNo();
  if (!lines_->Load()) return false;
  // Save formats the number again, so a stored 0042 is read as 42 and written back as 0042.
  sequence_ = std::atoi(TrimText(header_.FieldAsString("R_SEQNO")).c_str());
  showHeader();
  const std::string status = TrimText(header_.FieldAsString("R_STATUS"));
  // A roster left with errors or unprocessed counts as changed from the start, so it can be saved
  // again without typing anything.
  if (!readOnly_ && (status == kStatusErrors || status == kStatusFatal || status == kStatusUnprocessed))
    MarkRosterChanged();
  return true;
}

bool RosterEntryForm::prepareNew() {
  core::Core& c = core::core();
  const CODE4 engine = header_.EngineHandle();
  const int number = common::GetNextID(engine, c.folders.DataDir, kRosterNumberCounter);
  if (number < 0) {
    DatabaseError("Unable to generate a unique Roster Number.");
    return false;
  }
  const int sequence = common::GetNextID(engine, c.folders.DataDir, kRosterSequenceCounter);
  if (sequence < 0) {
    DatabaseError("Unable to generate a unique Roster Sequence Number.");
    return false;
  }
  // The row is written with its number and codes, so no header without one
  // is ever seen.
  const std::string today = platform::delphi::FormatDateTime("yyyymmdd", todayDate());
  const fw::AppendedRow row = fw::AppendKeyedRowAndLock(
      header_,
      [&](DATA4 d) {
        if (headerAppendAllowed && !headerAppendAllowed()) return false;
        return f4assignLong(d4field(d, "R_ROSTER"), number) == 0 &&
               f4assign(d4field(d, "R_LOCATION"), std::string(kLocationRosterList).c_str()) == 0 &&
               f4assign(d4field(d, "R_STATUS"), std::string(kStatusUnprocessed).c_str()) == 0 &&
               f4assign(d4field(d, "R_CLERK"), c.SessionUserID.c_str()) == 0 &&
               f4assign(d4field(d, "R_ENTERED"), today.c_str()) == 0;
      },
      headerLock);
  // Record number 0 means that nothing was appended, so there is nothing to clear away.
  if (row.recNo == 0) {
    // Passing 0 returns the old error code and clears it in the same call.
    const char* why = error4text(engine, code4errorCode(engine, 0));
    DatabaseError(std::string("Roster append failed (append) ... Error = [") + (why ? why : "") + "].");
    return false;
  }
  number_ = number;
  sequence_ = sequence;
  // Noted before the lock result is looked at, because DiscardFailedPreparation does nothing
  // without it.
  appendedHeader_ = row.recNo;
  if (row.lockResult < 0) {
    const char* why = error4text(engine, row.lockResult);
    const std::string text = "Roster lock failed (append) ... rc = " + std::to_string(row.lockResult) + " [" +
                             (why ? why : "") + "].";
    // CodeBase refuses most work while an error code is set, so it is cleared before the discard.
    // The message was composed earlier from lockResult and is shown only once the row is gone.
    code4errorCode(engine, 0);
    DiscardFailedPreparation();
    DatabaseError(text);
    return false;
  }
  headerRecNo_ = row.recNo;
  header_.Go(row.recNo);
  if (!lines_->CreateFirstLine()) {
    DiscardFailedPreparation();
    return false;
  }
  showHeader();
  MarkRosterChanged();
  return true;
}

// Does nothing unless this form appended a header that has not been saved, so an existing roster
// cannot be deleted through it.
void RosterEntryForm::DiscardFailedPreparation() {
  if (appendedHeader_ == 0) return;
  // The lines and the header of the number, through the form's handle.
  core::DeleteRoster1500(number_, header_.DataHandle(), true);
  appendedHeader_ = 0;
  headerRecNo_ = 0;
}

// Fills every control bound to a field from the stored row; labels, panels and buttons have no
// field and are passed over. Dates and numbers are turned into display text by the binding layer,
// other types are only trimmed. The load guard is still held when the lines are told.
void RosterEntryForm::showHeader() {
  fw::LoadScope loading(lines_->guards().load);
  header_.Go(headerRecNo_);
  for (const fw::ControlSpec& s : RosterEntryControls().controls()) {
    if (s.fieldName.empty()) continue;
    const char type = header_.FieldType(s.fieldName);
    view_.setValue(s.name, type == 'D' || type == 'N' ? fw::FieldDisplayText(header_.DataHandle(), s.fieldName)
                                                      : TrimText(header_.FieldAsString(s.fieldName)));
  }
  lines_->AfterHeaderShown();
}

// Sets activated_, without which ControlExit stores fields but runs no field edits. The focus is
// set last, after the pages have been shown.
void RosterEntryForm::Activate() {
  if (!activated_) activated_ = true;
  ClearEditValidationList(ErrorList());
  enteredValues_ = HeaderValues();
  fetchDiagnosisFlag();
  view_.showPage(kGeneralPage);
  view_.showPage(kPatientPage);
  view_.setFocus("RosterPayerID");
}

// Asks the library with the header as it stands on the screen. ControlExit repeats this after a
// change of payer or roster type, the answer being taken to depend on them.
void RosterEntryForm::fetchDiagnosisFlag() {
  const core::Core& c = core::core();
  diagnosisEntry_ = library_.RetrieveDiagnosis(c.folders.DataDir, c.folders.InstallDir, HeaderValues()).diagnosisEntry;
}

// ---- Header fields ----

void RosterEntryForm::ControlEnter(std::string_view control) {
  // The raw text is what ControlExit compares with to see a change. The provider's resolved values
  // are remembered beside it, so that providerExit can use them again for the same ID.
  entered_ = view_.value(control);
  enteredValues_ = HeaderValues();
  enteredProviderType_ = text("RosterProviderType");
  enteredProviderPayer_ = text("RosterProviderPayerID");
  enteredProviderSeq_ = std::atoi(text("RosterProviderRecSeq").c_str());
}

void RosterEntryForm::ControlChange(std::string_view control) {
  if (lines_->guards().load.loading() || !specOf(control)) return;
  MarkRosterChanged();
}

// Looks up the party of a changed ID first, then tells the lines, then refreshes the diagnosis
// flag, and last stores the field with or without its edits. On the way to a bottom button no
// lookup is forced and no field edit runs, so the focus is not pulled back for them; Save runs all
// edits itself.
void RosterEntryForm::ControlExit(std::string_view control, bool toBottomButton) {
  if (lines_->guards().load.loading() || !specOf(control)) return;
  const bool changed = view_.value(control) != entered_;
  if (!readOnly_ && changed) {
    MarkRosterChanged();
    if (control == "RosterPayerID") payerExit(toBottomButton);
    if (control == "RosterProviderID") providerExit(toBottomButton);
    if (control == "ReferUPIN") physicianExit(toBottomButton);
    if (control == "RosterFacilityID") facilityExit(toBottomButton);
    // A change to one of these is passed on to the lines. This comes after the lookups, so the
    // lines find the newly resolved payer and provider values.
    static constexpr std::string_view kPcnFields[] = {"RosterPayerID", "RosterProviderID", "PosCode", "ServiceDate",
                                                      "BillType"};
    if (std::find(std::begin(kPcnFields), std::end(kPcnFields), control) != std::end(kPcnFields))
      lines_->HeaderChanged();
    if (control == "RosterPayerID" || control == "BillType") fetchDiagnosisFlag();
  }
  if (readOnly_) return;
  if (toBottomButton || !activated_ || !core::settings().PerformFieldExitEdits) {
    storeHeader(control);
    return;
  }
  fieldExitEdit(control);
}

void RosterEntryForm::payerExit(bool toBottomButton) {
  const std::string payer = text("RosterPayerID");
  if (payer.empty()) return;
  TPayerSelection found;
  // Where other payers are allowed, the search runs without a LOB and takes over the one found.
  // Otherwise only MCB is tried, and a payer not found under it leaves the LOB empty.
  if (settings_.allowNonMedicare) {
    const bool ran = reads.retrievePayer(payer, "", found);
    if (!ran) {
      setText("RosterPayerLOB", "");
    } else if (found.Found) {
      setText("RosterPayerLOB", TrimText(found.LOB));
    } else if (core::settings().EnableNonUniqueForcedLookup && !toBottomButton) {
      setText("RosterPayerLOB", "");
      view_.setFocus("RosterPayerID");
      if (forcedLookup) forcedLookup("RosterPayerID");
      return;
    }
  } else {
    setText("RosterPayerLOB", reads.retrievePayer(payer, "MCB", found) && found.Found ? "MCB" : "");
  }
  storeHeader("RosterPayerLOB");
  // Brings the remembered values up to date with the payer just resolved.
  enteredValues_.payerId = payer;
  enteredValues_.lob = text("RosterPayerLOB");
}

// Drops what was resolved, on the screen and in the table, but leaves the typed provider ID for
// correction.
void RosterEntryForm::clearProvider() {
  for (const char* c : {"RosterProviderRecSeq", "RosterProviderType", "RosterProviderPayerID",
                        "RosterProviderGroupNum", "RosterProviderGroupRecSeq"}) {
    setText(c, "");
    storeHeader(c);
  }
}

void RosterEntryForm::providerExit(bool toBottomButton) {
  const std::string id = text("RosterProviderID");
  if (id.empty()) {
    clearProvider();
    return;
  }
  // What was resolved belongs to the ID the field held on entry: a new ID
  // is looked up afresh, by neither the old sequence nor its type and payer.
  const bool sameId = TrimText(entered_) == id;
  // ControlExit compares untrimmed text, so the same ID can arrive here when only blanks were
  // added or removed.
  const std::string type = sameId ? enteredProviderType_ : std::string();
  TProvider1500RetrievalOptions o;
  o.RecSeq = sameId ? enteredProviderSeq_ : 0;
  o.LOB = text("RosterPayerLOB");
  o.ProviderType = type.empty() ? "S" : type;
  o.ProviderID = id;
  o.PayerID = sameId ? enteredProviderPayer_ : std::string();
  TProvider1500Selection p;
  bool ran = reads.retrieveProvider(o, p);
  if ((!ran || !p.Found) && type.empty()) {
    o.ProviderType = "I";
    // Emptied so that nothing from the first try remains in the second result.
    p = {};
    ran = reads.retrieveProvider(o, p);
  }
  if (ran && !p.Found && core::settings().EnableNonUniqueForcedLookup && !toBottomButton) {
    clearProvider();
    view_.setFocus("RosterProviderID");
    if (forcedLookup) forcedLookup("RosterProviderID");
    return;
  }
  if (!ran || !p.Found) {
    clearProvider();
    return;
  }
  setText("RosterProviderRecSeq", std::to_string(p.RecSeq));
  setText("RosterProviderType", TrimText(p.ProviderType));
  setText("RosterProviderPayerID", TrimText(p.PayerID));
  setText("RosterProviderGroupNum", TrimText(p.GroupNumber));
  setText("RosterProviderGroupRecSeq", "0");
  if (TrimText(p.ProviderType) == "I") {
    TProvider1500RetrievalOptions g;
    g.LOB = o.LOB;
    g.ProviderType = "G";
    g.PayerID = TrimText(p.PayerID);
    // The group is sought by LOB, payer and group number together, all taken from the individual's
    // search and record.
    g.MatchPayer = true;
    g.GroupNumber = TrimText(p.GroupNumber);
    TProvider1500Selection group;
    if (!reads.retrieveProvider(g, group) || !group.Found) {
      clearProvider();
      return;
    }
    setText("RosterProviderGroupRecSeq", std::to_string(group.RecSeq));
  }
  // Stored only after provider and group have both been found, so the table never receives half a
  // resolution.
  for (const char* c : {"RosterProviderRecSeq", "RosterProviderType", "RosterProviderPayerID",
                        "RosterProviderGroupNum", "RosterProviderGroupRecSeq"})
    storeHeader(c);
}

void RosterEntryForm::physicianExit(bool toBottomButton) {
  const std::string id = text("ReferUPIN");
  if (id.empty()) return;
  TUPINSelection p;
  if (reads.retrievePhysician(id, p) && p.Found) {
    // The ID itself is filled as well, so the control ends up showing it as it is in the record
    // found.
    const std::pair<const char*, std::string> fill[] = {
        {"ReferUPIN", p.UPIN},        {"ReferIDType", p.IDType},     {"ReferLastName", p.LastName},
        {"ReferFirstName", p.FirstName}, {"ReferMI", p.MI},          {"ReferNameSuffix", p.Suffix},
        {"ReferAddress1", p.Address1}, {"ReferAddress2", p.Address2}, {"ReferCity", p.City},
        {"ReferState", p.State},      {"ReferZip", digitsOnly(p.Zip)}, {"ReferPhone", digitsOnly(p.Phone)},
        {"ReferTaxID", p.TaxID},      {"ReferTaxIDType", p.TaxType},  {"ReferNPI", p.NPI}};
    for (const auto& [control, value] : fill) {
      setText(control, TrimText(value));
      storeHeader(control);
    }
    MarkRosterChanged();
  } else if (core::settings().EnableNonUniqueForcedLookup && !toBottomButton) {
    view_.setFocus("ReferUPIN");
    if (forcedLookup) forcedLookup("ReferUPIN");
  }
}

// Works like physicianExit: a match overwrites all listed facility fields, and no match leaves
// them as they are.
void RosterEntryForm::facilityExit(bool toBottomButton) {
  const std::string id = text("RosterFacilityID");
  if (id.empty()) return;
  TFacilitySelection f;
  if (reads.retrieveFacility(id, f) && f.Found) {
    const std::pair<const char*, std::string> fill[] = {
        {"RosterFacilityID", f.ID},          {"RosterFacilityIDType", f.IDType},
        {"RosterFacilityName", f.Name},      {"RosterFacilityAddress1", f.Address1},
        {"RosterFacilityAddress2", f.Address2}, {"RosterFacilityCity", f.City},
        {"RosterFacilityState", f.State},    {"RosterFacilityZip", digitsOnly(f.Zip)},
        {"RosterFacilityTaxID", f.TaxID},    {"RosterFacilityTaxIDType", f.TaxIDType},
        {"RosterFacilityType", f.FacilityType}, {"RosterFacilityNPI", f.NPI}};
    for (const auto& [control, value] : fill) {
      setText(control, TrimText(value));
      storeHeader(control);
    }
    MarkRosterChanged();
  } else if (core::settings().EnableNonUniqueForcedLookup && !toBottomButton) {
    view_.setFocus("RosterFacilityID");
    if (forcedLookup) forcedLookup("RosterFacilityID");
  }
}

// The typed store of the binding layer: a date or number that cannot be read
// or does not fit is refused with its message and the field keeps its value.
bool RosterEntryForm::storeHeader(std::string_view control) {
  const fw::ControlSpec* s = specOf(control);
  // Also false when there is nothing to store into. Save has ruled out read-only and a missing row
  // before it takes false for a refused value.
  if (!s || s->fieldName.empty() || readOnly_ || headerRecNo_ == 0) return false;
  const std::string typed = view_.value(control);
  std::string stored;
  switch (s->cls) {
    case fw::ControlClass::NumEdit:
    case fw::ControlClass::DateEdit:
      // Passed on as typed, since the typed store does the reading and refuses what it cannot
      // read.
      stored = typed;
      break;
    case fw::ControlClass::PhoneEdit:
      stored = digitsOnly(typed);
      break;
    default:
      stored = s->mask.empty() ? TrimText(typed) : digitsOnly(typed);
  }
  try {
    header_.Go(headerRecNo_);
    fw::StoreTextToField(header_.DataHandle(), s->fieldName, stored);
    // Written at once, so the table holds the new value long before Save.
    header_.FlushRecord();
    return true;
  } catch (const std::exception& e) {
    // The order matters: moving in CodeBase first writes a changed record. With the changed flag
    // cleared, Go reads the stored row again and the refused value is lost as intended.
    d4changed(header_.DataHandle(), 0);
    header_.Go(headerRecNo_);
    Message(e.what());
    view_.setFocus(control);
    return false;
  }
}

// Returns 1 with a message for a refused date, else 0; the callers pass that number and text on to
// the field edits. An empty or unreadable date, being 0, passes here.
int RosterEntryForm::dateChecks(std::string_view control, std::string& messages) const {
  const fw::ControlSpec* s = specOf(control);
  if (!s || s->cls != fw::ControlClass::DateEdit) return 0;
  const TDateTime d = dbaccess::DateFromDisplay(text(control));
  if (d == 0) return 0;
  const core::Settings& set = core::settings();
  if (!set.SkipDateVersusTodayCheck && !core::forms::ControlTagHas(s->tag, core::forms::tsFutureDateAllowed) &&
      d > todayDate()) {
    messages = "Future Dates Not Allowed";
    return 1;
  }
  static const TDateTime kFirst = platform::delphi::EncodeDate(1880, 1, 1);
  static const TDateTime kIndependence = platform::delphi::EncodeDate(1776, 7, 4);
  // Both ends are open: 12/31/1879 is refused, while 1/1/1880 and 7/4/1776 pass, and so does
  // anything earlier than 1776.
  if (!set.SkipAncientDateCheck && d < kFirst && d > kIndependence) {
    messages = "Dates Prior To 1/1/1880 Not Allowed";
    return 1;
  }
  return 0;
}

// The position orders the error list by screen. Names that are not in the header table are sought
// among the line grid's controls.
std::int64_t RosterEntryForm::positionOf(std::string_view control) const {
  const fw::ControlSpec* s = specOf(control);
  return RosterScreenPosition(s ? s : RosterLineGridControls().find(control));
}

void RosterEntryForm::fieldExitEdit(std::string_view control) {
  const fw::ControlSpec* s = specOf(control);
  if (!s || s->fieldName.empty()) return;
  // The binding is not used afterwards; the call only proves that the field name can be resolved.
  fw::LinkedBinding binding;
  if (!fw::TryResolveLinkedField(RosterPrefixes(), s->fieldName, {}, binding))
    fw::StopOnInvalidLinkedField(control, s->fieldName);
  // Stored before the edits run, because they read the record and not the screen. A refused value
  // has already shown its message, so no edit follows.
  if (!storeHeader(control)) return;
  if (core::forms::ControlTagHas(s->tag, core::forms::tsEditOnlyWhenFilled) && text(control).empty()) return;
  std::string messages, fatal;
  const int found = dateChecks(control, messages);
  header_.Go(headerRecNo_);
  const std::uint8_t r = edits::RunFieldEdits(header_.DataHandle(), header_.DataHandle(), kRosterTable,
                                              s->fieldName, found, messages, fatal);
  edits::SetEditValidationEntry(ErrorList(), ControlRefOf(control), positionOf(control), s->fieldName, r, true, false,
                                messages, fatal, 0, 0, 0);
  if (r == edits::kEditResultErrors || r == edits::kEditResultFatal) {
    view_.setFocus(control);
    // The label has room for one message, so the text is cut at the first line break: two messages
    // on two lines show only the first.
    ShowFieldError(control, messages.substr(0, messages.find_first_of("\r\n")));
  } else if (r == edits::kEditResultClean) {
    ClearFieldError();
  }
}

// All controls bound to a field, the hidden ones included. The payer comes first whatever the
// table's order, so its messages also lead in Save.
std::vector<std::string> RosterEntryForm::headerControls() const {
  std::vector<std::string> out = {"RosterPayerID"};
  for (const fw::ControlSpec& s : RosterEntryControls().controls())
    if (!s.fieldName.empty() && s.name != "RosterPayerID") out.push_back(s.name);
  return out;
}

// ---- Save ----

bool RosterEntryForm::Save(bool withErrors) {
  if (readOnly_ || headerRecNo_ == 0) return false;
  // The focused control is left first, so its exit takes the typed value; an
  // edit whose text cannot be stored keeps the focus (it says why itself)
  // and the save stops.
  const std::string button = withErrors ? kBtnSaveWithErrors : kBtnSave;
  if (view_.activeControl() != button && view_.setFocus(button) && view_.activeControl() != button) return false;
  // What cannot be stored keeps the form open on its control.
  if (!lines_->TypedEntriesTaken()) return false;
  const std::vector<std::string> controls = headerControls();
  // Each field is stored again, hidden ones too, so that the edits below judge the row exactly as
  // the screen shows it.
  for (const std::string& c : controls)
    if (!storeHeader(c)) return false;
  edits::TEditValidationList& list = ErrorList();
  errorBlinking_ = false;
  // Entries from earlier field exits are dropped, so the status written later rests on this run
  // alone.
  ClearEditValidationList(list);
  view_.setValue(kErrorLabel, kValidatingLabel);
  edits::ResetClaimIcdVersionCache();
  std::vector<std::string> messages;
  // Only errors and fatals are gathered as reasons to stop; any other result goes no further than
  // the error list.
  auto collect = [&](std::uint8_t r, const std::string& m) {
    if (r == edits::kEditResultErrors || r == edits::kEditResultFatal) messages.push_back(m);
  };
  // Pass 1: header field edits.
  for (const std::string& c : controls) {
    const fw::ControlSpec* s = specOf(c);
    if (core::forms::ControlTagHas(s->tag, core::forms::tsEditOnlyWhenFilled) && text(c).empty()) continue;
    std::string m, fatal;
    const int found = dateChecks(c, m);
    // Set back to the roster's row before each edit, whatever the one before it did to the
    // position.
    header_.Go(headerRecNo_);
    const std::uint8_t r =
        edits::RunFieldEdits(header_.DataHandle(), header_.DataHandle(), kRosterTable, s->fieldName, found, m, fatal);
    // The two flags tell the kinds of pass apart: true and false for field edits, both false for
    // record edits, false and true for the once-only rules in pass 5.
    edits::SetEditValidationEntry(list, ControlRefOf(c), positionOf(c), s->fieldName, r, true, false, m, fatal, 0, 0,
                                  0);
    collect(r, m);
  }
  // Pass 2: line field edits.
  for (const std::string& m : lines_->RunLineFieldEdits()) messages.push_back(m);
  // Pass 3: header record edits.
  for (const std::string& c : controls) {
    const fw::ControlSpec* s = specOf(c);
    std::string m, fatal;
    header_.Go(headerRecNo_);
    const std::uint8_t r = edits::RunRecordEdits(header_.DataHandle(), header_.DataHandle(), kRosterTable,
                                                 s->fieldName, 0, m, fatal, false);
    edits::SetEditValidationEntry(list, ControlRefOf(c), positionOf(c), s->fieldName, r, false, false, m, fatal, 0, 0,
                                  0);
    collect(r, m);
  }
  // Pass 4: line record edits.
  for (const std::string& m : lines_->RunLineRecordEdits()) messages.push_back(m);
  // Pass 5: the once-only line rules, on line 1.
  if (lines_->size() > 0 && lines_->entry(0).recNo != 0) {
    // The rules that hold once per roster run on the first line's record, with the last argument
    // of RunRecordEdits set to true.
    linesTable_.Go(lines_->entry(0).recNo);
    for (int f = 0; f < kValidatedLineFields; ++f) {
      // An automatic number is not typed by the user, so its rules are not applied here.
      if (f == lfPcn && settings_.automaticPcn) continue;
      const LineFieldInfo& info = LineFieldOf(f);
      // Patient page fields are named by grid row, here row 1, and their entries get the suffix
      // (1), as in RL_HIC(1). Other line fields have one control and no suffix.
      const std::string control = info.patientPage ? GridControl(f, 1) : std::string(info.control);
      std::string m, fatal;
      const std::uint8_t r = edits::RunRecordEdits(linesTable_.DataHandle(), header_.DataHandle(), kRosterLineTable,
                                                   info.field, 0, m, fatal, true);
      edits::SetEditValidationEntry(list, ControlRefOf(control), positionOf(control),
                                    std::string(info.field) + (info.patientPage ? "(1)" : ""), r, false, true, m,
                                    fatal, 0, 0, 0);
      collect(r, m);
    }
  }
  // Pass 6: the roster's own checks.
  auto fatalEntry = [&](const std::string& control, const std::string& field, const std::string& message) {
    edits::SetEditValidationEntry(list, ControlRefOf(control), positionOf(control), field, edits::kEditResultFatal,
                                  false, false, message, "|0|", 0, 0, 0);
    messages.push_back(message);
  };
  const RosterHeaderValues h = HeaderValues();
  TPayerSelection payer;
  // The payer is read again with the LOB on the screen, so a LOB left from an earlier lookup does
  // not pass by itself. Unless other payers are allowed it must also be MCB.
  const bool payerOk = reads.retrievePayer(h.payerId, h.lob, payer) && payer.Found &&
                       (settings_.allowNonMedicare || TrimText(h.lob) == "MCB");
  if (!payerOk)
    fatalEntry("RosterPayerID", "R_PAYERID",
               settings_.allowNonMedicare ? "Valid Payer Is Required" : "Valid Medicare Payer Is Required");
  // The provider is checked against the payer's LOB, so without a valid payer that check would say
  // nothing.
  if (payerOk) {
    const int seq = std::atoi(text("RosterProviderRecSeq").c_str());
    TProvider1500RetrievalOptions o;
    o.RecSeq = seq;
    o.LOB = h.lob;
    TProvider1500Selection p;
    // The record is fetched by its sequence and must then still match the typed ID and LOB and be
    // of type S or I. Sequence 0 means that the ID was never resolved, and fails without a read.
    const bool providerOk = seq != 0 && reads.retrieveProvider(o, p) && p.Found &&
                            TrimText(p.ProviderID) == h.providerId && TrimText(p.LOB) == TrimText(h.lob) &&
                            (TrimText(p.ProviderType) == "S" || TrimText(p.ProviderType) == "I");
    if (!providerOk)
      fatalEntry("RosterProviderID", "R_PROVID",
                 settings_.allowNonMedicare ? "Solo/Indiv Provider Is Invalid Or Not Unique"
                                            : "Medicare Solo/Indiv Provider Is Invalid Or Not Unique");
  }
  if (!lines_->AnyLineHoldsData())
    fatalEntry(settings_.automaticPcn ? "InsID1" : "PCN1", settings_.automaticPcn ? "RL_HIC(1)" : "RL_PCN(1)",
               "No Roster Line Items Specified");

  // With withErrors set the save goes on in spite of the messages, and the status records them.
  // Otherwise it stops here with the fields stored but status and totals untouched.
  if (!messages.empty() && !withErrors) {
    if (core::settings().BeepOnEditError) platform::currentInteraction().beep();
    edits::SortEditValidationList(list);
    errorBlinking_ = true;
    if (showErrorList) showErrorList(list);
    updateErrorButtons(true);
    // This is the first message in the order of the passes, while the list itself has just been
    // sorted.
    view_.setValue(kErrorLabel, messages.front().substr(0, messages.front().find_first_of("\r\n")));
    return false;
  }
  updateErrorButtons(true);
  // The gather.
  lines_->Compact();
  header_.Go(headerRecNo_);
  const core::Core& c = core::core();
  // A new roster got its clerk and entry date when the row was appended, so only a later edit
  // writes these two.
  if (existing_) {
    header_.ReplaceString("R_CLERK", c.SessionUserID);
    header_.ReplaceDate("R_UPDATED", todayDate());
  }
  // Taken from the list before it is cleared below.
  header_.ReplaceString("R_STATUS", std::string(SavedRosterStatus(edits::EditValidationListHasFatal(list),
                                                                  edits::EditValidationListHasErrors(list))));
  header_.ReplaceString("R_SEQNO", FormatRosterSeqNo(sequence_));
  // Counted after Compact, so the totals fit the lines that are kept. With 4 lines at 20.00 and
  // 7.50 the total charge is 110.00.
  const int n = lines_->StoredLineCount();
  header_.ReplaceInteger("R_TOTCNT", n);
  header_.ReplaceFloat("R_TOTCHG",
                       RosterTotalCharge(n, header_.FieldAsFloat("R_VACCINE"), header_.FieldAsFloat("R_ADMIN")));
  // A refusal here leaves saved_ false and the edit mark in place, so the roster does not pass for
  // saved.
  if (!core::recordsets::RowChangeAllowed()) return false;
  header_.FlushRecord();
  // The header written, the save stands: an edit that dies from here on is not put back.
  if (existing_) EndRosterEdit(number_);
  saved_ = true;
  changed_ = false;
  // From now on DiscardFailedPreparation leaves the row alone.
  appendedHeader_ = 0;
  ClearEditValidationList(list);
  view_.setValue(kErrorLabel, "");
  return true;
}

// Offers saving with errors only when the list has any, and names the button after the worst kind
// found.
void RosterEntryForm::updateErrorButtons(bool validated) {
  const edits::TEditValidationList& list = ErrorList();
  view_.setVisible(kBtnErrorList, validated && edits::EditValidationListHasErrors(list));
  if (edits::EditValidationListHasFatal(list)) {
    view_.setValue(kBtnSaveWithErrors, "Sav&e With Fatal");
    // A fatal on payer, provider, service date or roster type hides the button, so such a roster
    // has to be corrected first. Fatals on other fields can still be saved over.
    bool protectedFatal = false;
    for (const char* f : {"R_PAYERID", "R_PROVID", "R_SERVDATE", "R_TYPE"})
      protectedFatal = protectedFatal || edits::EditValidationListHasFatalFor(list, f);
    view_.setVisible(kBtnSaveWithErrors, !protectedFatal);
  } else {
    view_.setValue(kBtnSaveWithErrors, "Save With &Errors");
    view_.setVisible(kBtnSaveWithErrors, edits::EditValidationListHasErrors(list));
  }
}

reference::parties::TPayerSelectionOptions RosterEntryForm::PayerLookupOptions() const {
  reference::parties::TPayerSelectionOptions o;
  o.Professional = true;
  // Setting both ends of the range to MCB limits the choice to that one LOB.
  if (!settings_.allowNonMedicare) o.LobFrom = o.LobTo = "MCB";
  o.StartPayerID = text("RosterPayerID");
  o.StartLOB = text("RosterPayerLOB");
  return o;
}

reference::parties::TProvider1500SelectionOptions RosterEntryForm::ProviderLookupOptions() const {
  reference::parties::TProvider1500SelectionOptions o;
  o.LOB = text("RosterPayerLOB");
  // Offers solo providers unless their P_ROLEBILL is N, and all individuals. Groups are left out,
  // as providerExit finds them by itself.
  o.FilterExpression = "((P_TYPE='S').AND.(P_ROLEBILL<>'N')).OR.(P_TYPE='I')";
  const std::string resolved = text("RosterProviderRecSeq");
  const int sequence = resolved.empty() ? 0 : std::atoi(resolved.c_str());
  // A resolved sequence points at one record, so it is preferred to the typed ID as the place to
  // start.
  if (sequence > 0)
    o.StartRecSeq = sequence;
  else
    o.StartText = text("RosterProviderID");
  return o;
}

// ---- Keys ----

void RosterEntryForm::FocusAboveGrid() {
  view_.showPage(kGeneralPage);
  view_.setFocus(RosterControlAboveGrid());
}

// Moves from the active control to the next or previous entry of the error list and returns the
// control it reached. An empty name means that no move was made, so Tab can do its usual work.
std::string RosterEntryForm::TabToError(std::string_view active, bool forward) {
  edits::TEditValidationList& list = ErrorList();
  // errorBlinking_ is set only when a save was stopped by errors, and the next save resets it.
  if (!errorBlinking_ || list.empty() || !core::settings().TabToErrorControls) return {};
  // Field exits since the save may have added entries at the end.
  edits::SortEditValidationList(list);
  std::int64_t from = 0;
  if (specOf(active)) {
    from = positionOf(active);
  } else if (const fw::ControlSpec* s = RosterLineGridControls().find(active)) {
    const int line = lines_->LineOfControl(active);
    // A grid control that belongs to no line is placed on the current line, or on the first when
    // there is none.
    from = RosterScreenPosition(s, line >= 0 ? line : std::max(lines_->current(), 0));
  }
  const int found = edits::FindNextEditValidationEntry(list, from, forward);
  if (found < 0) {
    ClearFieldError();
    return {};
  }
  // A copy, because moving the focus below can run a field exit that changes the list.
  const edits::TEditValidationRecord entry = list[static_cast<std::size_t>(found)];
  std::string control = ControlNameOf(entry.Control);
  if (specOf(control)) {
    view_.showPage(RosterPageOf(control));
    view_.setFocus(control);
  } else {
    view_.showPage(kGeneralPage);
    // ShowEntry gives the name of the control it really reached, which replaces the one from the
    // list; an empty name ends the move.
    control = lines_->ShowEntry(control, entry.RowKeyA);
    if (control.empty()) return {};
  }
  view_.setValue(kErrorLabel, entry.Messages.substr(0, entry.Messages.find_first_of("\r\n")));
  return control;
}

// ---- Close ----

bool RosterEntryForm::Close() {
  if (!changed_) {
    // No question is needed without changes, but the lines are still compacted so that none left
    // over from the visit remains.
    if (!readOnly_) lines_->Compact();
    return true;
  }
  // The preset answer is No, so a hasty Enter keeps the form open.
  if (platform::currentInteraction().confirm(kAbandonQuestion, platform::MessageKind::confirmation, platform::kYesNo,
                                             platform::Button::no) != platform::ModalResult::yes)
    return false;
  // Only noted here. The entry routine reads it after the form has closed and puts the roster back
  // or purges it.
  cancelled_ = true;
  return true;
}

// Can run again without harm: the engine is closed only while open, and so is the lines table. The
// destructor relies on this, since the entry routines have normally called it before.
void RosterEntryForm::Release() {
  if (editEngineOpen_) {
    edits::CloseEditEngine();
    editEngineOpen_ = false;
  }
  edits::WithdrawDocumentTable(kRosterTable);
  // The lines hold a reference to linesTable_, so they go before it is unlocked and closed.
  ownLines_.reset();
  lines_ = nullptr;
  if (linesTable_.IsOpen()) {
    linesTable_.Unlock();
    linesTable_.Close();
  }
}

}  // namespace rosterbilling
