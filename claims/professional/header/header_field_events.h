// The claim-level field events of the professional claim form: the change
// marks of the lookup keys, the patient looked up by PCN, the LOB's Blue
// plan truncation and line limit, a payer cleared with its rows, the payer
// name and provider PIN fields made editable or not, and the jumps to the
// related fields of an indicator with the return from them.
#pragma once

#include <string>
#include <string_view>

#include "claims/header/over_limit_lines.h"
#include "claims/professional/header/header_access.h"

namespace claims::professional::header {

// Where an automatic jump came from: a page, a sub-page and a control.
struct ReturnPoint {
  std::string page, subPage, control;
  bool pending() const { return !control.empty(); }
};

class HeaderFieldEvents {
 public:
  explicit HeaderFieldEvents(HeaderAccess& access) : a_(access) {}

  void PayerIDEnter(std::string_view sender);
  void PayerIDChange(std::string_view sender);
  void PayerNameEnter(std::string_view sender);
  void PCNEnter(std::string_view sender);
  void PCNChange(std::string_view sender);
  void PCNExit(std::string_view sender);
  void LOBChange(std::string_view sender);
  void LOBExit(std::string_view sender);
  void ProcCodeChange(std::string_view sender);
  void ModChange(std::string_view sender);
  void BtnClearPayerClick(std::string_view sender);

  // The indicators that jump to their related fields.
  void IndicatorEnter(std::string_view sender);
  void IndicatorChange(std::string_view sender);
  void PatDeathIndExit(std::string_view sender);
  void PatLegalIndExit(std::string_view sender);
  void FacilityInfoIndExit(std::string_view sender);
  // PatDOD and LegalPhone: the field exit, then back where the jump came from.
  void JumpTargetExit(std::string_view sender);

  // The user switches the main pages: the page-switch mark while the focus
  // leaves, then the pending return point dropped and the first tab of the
  // lines and extended payer pages shown.
  void PageControl1Changing();
  void PageControl1Change();

  void ApplyLobLineLimit(std::string_view lob);
  void UpdatePayerNameReadOnly(int payer);
  void UpdateProviderPinFields();
  void SaveReturnPoint(ReturnPoint point) { return_ = std::move(point); }
  bool ReturnFromAutoJump();

  const ReturnPoint& returnPoint() const { return return_; }
  bool overLimit(int line) const { return overLimit_.marked(line); }
  int lineLimit() const { return lineLimit_; }

 private:
  bool ClearPayer(int payer);
  void Jump(ReturnPoint from, std::string_view page, std::string_view target);
  // The line (0-based) of a line grid control, or of the current line for
  // the extended modifiers.
  int LineOf(std::string_view control) const;

  HeaderAccess& a_;
  ReturnPoint return_;
  claims::header::OverLimitLines overLimit_;
  int lineLimit_ = 0;
  bool deathChanged_ = false, legalChanged_ = false, facilityChanged_ = false;
};

}  // namespace claims::professional::header
