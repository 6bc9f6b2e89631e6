// F4 and F5 on the professional claim form: the value of the focused column
// (F4) or the whole row (F5) copied from the row above on screen, in the
// line grid, the SVD and CAS rows and the payer CAS and MOA rows; F5's
// specials: the facility as the patient's home, a line attachment page
// from the nearest earlier line that keeps one, the first SVD row from its
// service line.
#pragma once

#include <string_view>

#include "claims/professional/keyboard/keyboard_ports.h"

namespace claims::professional::keyboard {

class RowCopy {
 public:
  explicit RowCopy(KeyboardPorts& ports) : p_(ports) {}

  // F4 (whole = false) or F5 on the focused control; nothing outside the
  // groups and on the first visible row.
  void CopyPreviousRow(std::string_view control, bool whole);

 private:
  bool FacilityAsPatientHome(std::string_view control);
  bool AttachmentFromEarlierLine(std::string_view control);
  bool FirstSvdRowFromLine(std::string_view control);
  void CopyLine(std::string_view control, int visibleRow, bool whole);
  void CopyLineExtras(int from, int to);
  void CopyCobRow(std::string_view control, int code, bool whole);
  void Finish(std::string_view control, std::string_view first, bool whole);

  KeyboardPorts& p_;
};

}  // namespace claims::professional::keyboard
