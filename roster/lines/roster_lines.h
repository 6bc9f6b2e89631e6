// The lines of the roster form without widgets: the line buffer behind the
// five grid rows, paging, the rows of BSROSTLN as lines come into being and
// go, the patient fill and the insured fields that follow the patient, the
// automatic patient control numbers, the line keys, the diagnosis with its
// ICD version, the compaction of a save and the save's line passes. It works
// on a FormView (the grid's widgets, or a headless view in tests) and asks
// its form for the rest through RosterLineHost.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "claims/framework/child_rows.h"
#include "claims/framework/control_refs.h"
#include "claims/framework/form_guards.h"
#include "claims/framework/form_view.h"
#include "claims/framework/row_group.h"
#include "common/dated_rules.h"
#include "edits/validation_list.h"
#include "reference/codes/lookups/code_records.h"
#include "reference/parties/lookups/party_records.h"
#include "roster/library/roster_library.h"
#include "roster/lines/roster_line_fields.h"

namespace dbaccess {
class TCBTable;
}

namespace rosterbilling {

namespace fw = claims::framework;
using reference::codes::TICDSelectionOptions;
using reference::parties::TPatientSelection;
using reference::parties::TPatientSelectionOptions;

inline constexpr const char* kDeleteLineQuestion = "Ready to delete the currect roster line?";
inline constexpr const char* kSelfRelationship = "18";
inline constexpr std::uint8_t kIcd9 = 1, kIcd10 = 2;

// What the grid needs of the form that hosts it. A bare host keeps its own
// error list and answers with the interaction and the database error box.
class RosterLineHost {
 public:
  virtual ~RosterLineHost();
  virtual std::int32_t RosterNumber() const = 0;
  // The counter value behind R_SEQNO.
  virtual int RosterSequence() const = 0;
  virtual RosterHeaderValues HeaderValues() const = 0;
  // The header row the line rules may read (0: none).
  virtual DATA4 HeaderRow() const { return 0; }
  virtual bool ReadOnly() const { return false; }
  // The library's diagnosis-entry flag for the current header values.
  virtual bool DiagnosisEntry() const { return false; }
  virtual void MarkRosterChanged() {}
  virtual bool ErrorBlinking() const { return false; }
  // Up from row 1 at the first line: the header control above the grid.
  virtual void FocusAboveGrid() {}
  // A field edit's errors on control (the first message), and their end.
  virtual void ShowFieldError(std::string_view control, std::string_view message);
  virtual void ClearFieldError() {}
  virtual edits::TEditValidationList& ErrorList() { return errors_; }
  virtual edits::ControlRef ControlRefOf(std::string_view control) { return refs_.Ref(control); }
  // The name of the control behind an error entry's reference.
  virtual std::string ControlNameOf(edits::ControlRef ref) const { return std::string(refs_.Name(ref)); }
  virtual bool ConfirmOkCancel(std::string_view question);
  virtual void DatabaseError(std::string_view message);
  virtual void Message(std::string_view message);

 private:
  edits::TEditValidationList errors_;
  fw::ControlRefs refs_;
};

// The look-ups the lines make; the reference reads unless a test answers.
// The two dialogs are the GUI's: without them F2 does nothing.
struct RosterLineLookups {
  std::function<bool(const std::string& pcn, TPatientSelection&)> retrievePatient;
  std::function<bool(const TICDSelectionOptions&, const std::string& code)> findIcdCode;
  std::function<bool(const TPatientSelectionOptions&, TPatientSelection&)> selectPatient;
  std::function<void(const TICDSelectionOptions&, std::uint8_t& version, std::string& code)> selectIcdCode;
};
RosterLineLookups DefaultRosterLineLookups();

// The program settings the lines follow.
struct RosterLineOptions {
  bool performFieldExitEdits = true;
  bool enableIcd10 = true;
  bool skipDateVersusToday = false;
  bool skipAncientDate = false;
};
RosterLineOptions RosterLineOptionsOfProgram();

class RosterLines {
 public:
  // lines: the form's own handle on BSROSTLN, open; library may be null.
  RosterLines(fw::FormView& view, RosterLineHost& host, dbaccess::TCBTable& lines, const RosterLibrary* library,
              RosterSettings settings, std::string dataDir, std::string installDir);
  ~RosterLines();
  RosterLines(const RosterLines&) = delete;
  RosterLines& operator=(const RosterLines&) = delete;

  RosterLineLookups lookups = DefaultRosterLineLookups();
  RosterLineOptions options;
  const common::TIcdVersionControlList* icdRules = nullptr;
  // The record lock of a new row in the form's handle (d4lock when empty).
  fw::ChildRowLocker rowLock;
  // False refuses the append of a new row (tests of the failure paths).
  std::function<bool()> appendAllowed;
  std::function<TDateTime()> today;
  // The insured page's tab caption changed; the diagnosis menu to pop up.
  std::function<void()> insuredCaptionChanged;
  std::function<void(const std::vector<std::string>& items)> showDiagnosisMenu;

  const RosterSettings& settings() const { return settings_; }
  fw::FormGuards& guards() { return guards_; }

  // ---- The buffer ----
  int size() const { return group_.size(); }
  const TRosterLineEntry& entry(int index) const { return group_[index]; }
  int top() const { return group_.top(); }
  int current() const { return group_.current(); }
  bool HoldsData(int index) const;
  int StoredLineCount() const;    // lines with a row
  bool AnyLineHoldsData() const;  // a row that holds data
  // The line a grid control shows (-1 for other controls), and back.
  int LineOfControl(std::string_view control) const;
  // Brings line index of an error entry recorded under control (a row-1 grid
  // control or an insured-page control) into view, its page in front, and
  // focuses the control that shows it now (returned; "" for none).
  std::string ShowEntry(std::string_view control, int index);
  std::string InsuredPageCaption() const;

  // ---- Loading and showing ----
  // The roster's rows into the buffer, each locked; false after the message.
  bool Load();
  // The first row of a new roster (line 1).
  bool CreateFirstLine();
  // After the header is shown: the automatic numbers, then lines from 1.
  void AfterHeaderShown();
  void ShowFrom(int top);
  // The header values the numbers are made of were changed.
  void HeaderChanged();
  void RecomputeAutomaticPcns();

  // ---- Paging ----
  void LineUp();
  void LinePageUp();
  void LinePageDown();
  void LineDown();
  void ButtonClick(std::string_view button);

  // ---- Controls ----
  void ControlEnter(std::string_view control);
  void ControlExit(std::string_view control);
  // The user typed into a line control: the roster has pending changes.
  void ControlChange(std::string_view control);
  // Before a save: false (with the message, the focus on the control) while
  // a line control holds a typed value its row could not take.
  bool TypedEntriesTaken();
  // True when the key was consumed.
  bool Key(std::string_view control, fw::FormKey key);
  // Every grid and insured-page edit read-only (a roster viewed only).
  void SetControlsReadOnly(bool on);
  // A line page was brought to the front: back to its last control.
  void PageShown(std::string_view page);

  void FillFromPatient(int index, const TPatientSelection& patient);
  bool CopyFromAbove(std::string_view control);
  // F7 / Alt+D: asks, then deletes the control's line.
  bool DeleteLineAsked(std::string_view control);
  bool DeleteLine(int index);
  bool PatientLookup(std::string_view control);

  // ---- Diagnosis ----
  // The menu's entries; when there are none the ICD look-up ran instead.
  std::vector<std::string> DiagnosisMenu();
  void ChooseDiagnosis(std::string_view item);
  void DiagnosisLookup();
  // The ICD table the look-up starts in.
  std::uint8_t DiagnosisLookupTable() const;
  // The version the rules expect for the roster (0: none).
  std::uint8_t ExpectedIcdVersion() const;
  void CheckDiagnosis();

  // ---- Save ----
  // Empty lines lose their rows, the rest are numbered 1..n in buffer order
  // (moved to the front of the buffer) with new automatic numbers.
  bool Compact();
  // The save's line field and record passes: the messages of every run
  // that found errors; each run's result is in the host's error list.
  std::vector<std::string> RunLineFieldEdits();
  std::vector<std::string> RunLineRecordEdits();

 private:
  // Grows in steps of five, new lines with their automatic numbers.
  void growTo(int count);
  void fillRow(int visibleRow, const TRosterLineEntry& e);
  void clearRow(int visibleRow);
  std::string shown(const TRosterLineEntry& e, int field) const;
  void showField(int index, int field);
  void refreshInsuredPage();
  void selectLine(int index);
  void page(int delta);
  void scrollKeepingFocus(int delta, const std::string& control);
  bool exitGridControl(std::string_view control, int field, int row, bool forward);
  void exitInsuredControl(std::string_view control, int field);
  void followPatient(int index, int field);
  void applyRelationship(int index);
  bool ensureRow(int index, std::string_view lockWords);
  void deleteUnlockedRow(std::int32_t recNo);
  bool storeField(int index, int field);
  void storeFields(int index, std::initializer_list<int> fields);
  void fieldExit(std::string_view control, int index, int field);
  int birthDateChecks(int index, std::string& messages) const;
  std::uint8_t runEdit(int index, int field, bool fieldLevel, std::string& messages);
  void focusNext(std::string_view control);
  std::string text(std::string_view control) const { return TrimText(view_.value(control)); }
  TDateTime todayDate() const;
  bool automatic() const { return settings_.automaticPcn; }

  fw::FormView& view_;
  RosterLineHost& host_;
  dbaccess::TCBTable& lines_;
  const RosterLibrary* library_;
  RosterSettings settings_;
  std::string dataDir_, installDir_;
  fw::FormGuards guards_;
  fw::RowGroup<TRosterLineEntry> group_;
  int showingTop_ = 0;
  std::map<std::string, std::string, std::less<>> entered_;  // text of a control when entered
  std::map<std::string, std::string, std::less<>> lastOfPage_;
  std::string lastGridControl_;
  std::string skipExitOf_;
  std::string refused_;  // the line control whose typed value was refused
  bool forwardTab_ = false;
  std::string jumpReturn_;
  std::uint8_t lastFoundIcdVersion_ = 0;
  bool published_ = false;
};

}  // namespace rosterbilling
