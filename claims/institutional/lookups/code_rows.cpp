/*
 * Carries the cursor from the last code row of the first page to the additional rows, and back
 * once those are left. A jump stores the return place in the host's shared state, and
 * ReturnToSavedPlace consumes it, so it serves a single return. The exit handlers run the host's
 * own field exit first and judge the move by where the focus then is. Value amounts also go
 * through the implied decimal step before that exit.
 */
#include "claims/institutional/lookups/code_rows.h"

#include "claims/institutional/lookups/code_text.h"
#include "common/text_util.h"

namespace claims::institutional::lookups {
namespace {

// The row number that ends a control name.
std::string RowDigits(std::string_view control) {
  // Scans back from the end: "ValueAmt12" gives "12", and a name without a final number gives an
  // empty text.
  std::size_t i = control.size();
  while (i > 0 && control[i - 1] >= '0' && control[i - 1] <= '9') --i;
  return std::string(control.substr(i));
}

}  // namespace

bool CodeRowHandlers::ReturnToSavedPlace() {
  if (!host_.state.returnPlace) return false;
  const LookupState::ReturnPlace place = *host_.state.returnPlace;
  // Forgotten before the move, so an exit handler that runs during it finds no place pending and
  // cannot return twice.
  host_.state.returnPlace.reset();
  if (host_.errorFlashing()) return false;
  host_.showPageAndFocus(place.page, place.control, place.subPage);
  return true;
}

bool CodeRowHandlers::AdditionalCodeRowsHoldData(std::string_view letter) const {
  auto any = [&](const char* stem, int from, int to, bool amount) {
    for (int i = from; i <= to; ++i) {
      const std::string text = host_.trimmed(stem + std::to_string(i));
      // An amount counts only when it is not zero, so "0.00" is as good as empty.
      if (amount ? AmountOfText(text) != 0 : !text.empty()) return true;
    }
    return false;
  };
  if (letter == "C") return any("CondCode", 11, 16, false);
  // A date without its code still counts as data.
  if (letter == "O") return any("OccCode", 9, 16, false) || any("OccDate", 9, 16, false);
  if (letter == "S")
    return any("SpanCode", 5, 10, false) || any("SpanFrom", 5, 10, false) || any("SpanThru", 5, 10, false);
  if (letter == "V") return any("ValueCode", 13, 16, false) || any("ValueAmt", 13, 16, true);
  return false;
}

void CodeRowHandlers::jumpToAdditionalRows(const std::string& exited, const std::string& tested,
                                           std::string_view letter, const std::string& returnControl,
                                           const std::string& target) {
  // Only a forward move (Tab or Enter) carries on to the additional rows.
  const std::string now = host_.view().activeControl();
  // Judged by where the focus is now, so this has to run after the field's exit.
  if (now.empty() || now != host_.nextTabStop(exited)) return;
  if (!host_.settings.autoJumpRelatedFields || host_.errorFlashing()) return;
  // An empty last row still jumps if the additional rows hold data; otherwise Tab would pass them
  // by unseen.
  if (host_.trimmed(tested).empty() && !AdditionalCodeRowsHoldData(letter)) return;
  host_.state.returnPlace = LookupState::ReturnPlace{"tabPatient", "", returnControl};
  host_.showPageAndFocus("tabExtPatient2", target);
}

void CodeRowHandlers::CondCode10Exit(const std::string& control) {
  host_.fieldExit(control);
  jumpToAdditionalRows(control, "CondCode10", "C", "OccCode1", "CondCode11");
}

void CodeRowHandlers::OccDate8Exit(const std::string& control) {
  host_.fieldExit(control);
  // The date is the field being left, but the code of the same row decides.
  jumpToAdditionalRows(control, "OccCode8", "O", "SpanCode1", "OccCode9");
}

void CodeRowHandlers::SpanThru4Exit(const std::string& control) {
  host_.fieldExit(control);
  jumpToAdditionalRows(control, "SpanCode4", "S", "ValueCode1", "SpanCode5");
}

void CodeRowHandlers::AdditionalCOSVLastFieldExit(const std::string& control) {
  host_.fieldExit(control);
  // If the focus is still in the field, the place stays pending for the next exit.
  if (host_.view().activeControl() != control) ReturnToSavedPlace();
}

void CodeRowHandlers::ValueAmtEnter(const std::string&) { host_.state.valueAmtLeadingZeros.clear(); }

void CodeRowHandlers::ValueAmtKeyPress(const std::string& control, char key) {
  // Zeros keyed before any other digit are kept aside, because applyImpliedDecimal counts them in
  // the length.
  if (key == '0' && AmountOfText(host_.trimmed(control)) == 0) host_.state.valueAmtLeadingZeros += '0';
}

bool CodeRowHandlers::applyImpliedDecimal(const std::string& control) {
  const std::string code = host_.trimmed("ValueCode" + RowDigits(control));
  // The bars make the match exact: "5" is not found in "|45|".
  if (host_.settings.impliedDecimalValueCodes.find("|" + code + "|") == std::string::npos) return false;
  const std::string typed = host_.state.valueAmtLeadingZeros + host_.trimmed(control);
  // Zeros "000" and the text "1234500" make ten characters ending in 00, so the amount becomes
  // 12345.
  if (typed.size() <= 9 || !typed.ends_with("00")) return false;
  host_.fillNumber(control, AmountOfText(host_.trimmed(control)) / 100);
  host_.store(control);
  return true;
}

void CodeRowHandlers::ValueAmtExit(const std::string& control) {
  const bool divided = applyImpliedDecimal(control);
  // Row 12 returns to whatever follows it in tab order, read before the exit runs.
  const std::string next = control == "ValueAmt12" ? host_.nextTabStop(control) : std::string();
  host_.fieldExit(control, divided);
  if (control == "ValueAmt12") {
    jumpToAdditionalRows(control, "ValueCode12", "V", next, "ValueCode13");
  } else if (control == "ValueAmt16" && host_.view().activeControl() != control) {
    ReturnToSavedPlace();
  }
}

}  // namespace claims::institutional::lookups
