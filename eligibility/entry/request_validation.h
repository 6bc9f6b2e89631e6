// The request form's validation and save: the form's own field and record
// checks, the field exit processing of every control, the save routine with
// its five rule passes, the gather that writes status, clerk and period,
// the error list's screen positions, going to an entry, the error
// blinking, Tab to errors and the cancel confirmation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "claims/framework/control_refs.h"
#include "claims/framework/error_presenter.h"
#include "eligibility/entry/request_form.h"

namespace eligibility::entry {

class InquiryLines;

class RequestValidation {
 public:
  // Hooks itself into the form and its lines.
  RequestValidation(RequestForm& form, InquiryLines& lines);

  struct LocalFindings {
    int count = 0;
    std::string messages, fatalList;
  };
  // The checks of the form before a control's field rules; record is the
  // row the control's value was stored into.
  LocalFindings LocalFieldChecks(std::string_view control, std::string_view field, DATA4 record) const;
  // Before the record rules of every control: the line count.
  LocalFindings LocalRecordCheck() const;

  // The result code of the control's rules (0 when nothing ran).
  int FieldExitProcessing(std::string_view control);
  // The rule passes; true when the save may go ahead.
  bool SaveRoutine(bool withErrors);
  // Lines compacted, clerk and change date, status, period; the header written.
  bool Gather();

  std::int64_t ScreenPosition(std::string_view control, int line) const;
  // Shows entry index of the list; the control that shows it ("" for none).
  std::string GoToEntry(std::size_t index);
  claims::framework::ErrorPresenter& presenter() { return *presenter_; }
  bool saveAttempted() const { return saveAttempted_; }

 private:
  struct RunTexts;
  int RunField(std::string_view control, std::string_view alias, std::string_view field, DATA4 record, int line,
               RunTexts& texts);
  int RunRecord(std::string_view control, std::string_view alias, std::string_view field, DATA4 record, int line,
                bool onceOnly, RunTexts& texts);
  void Record(std::string_view control, std::string_view linkedName, int line, int result, bool fieldLevel,
              bool onceOnly, const std::string& messages, const std::string& fatalList);
  std::string LinkedName(std::string_view control, std::string_view field) const;
  std::string EntryControl(std::string_view field, bool detail) const;
  void ShowFirstError();
  bool Beep() const;
  bool FocusGoesToButton() const;

  RequestForm& form_;
  InquiryLines& lines_;
  claims::framework::ControlRefs refs_;
  std::unique_ptr<claims::framework::ErrorPresenter> presenter_;
  std::string errorControl_;
  bool saveAttempted_ = false;
};

}  // namespace eligibility::entry
