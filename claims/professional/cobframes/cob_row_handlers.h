// The enter and exit handlers of the COB frames' rows: payer CAS and MOA
// rows, SVD rows, the current SVD row's details and its CAS rows. Entering
// a row makes it current; leaving one writes the value into its in-memory
// row, stores or validates it, follows a pending focus move of the
// keyboard commands and remembers the control for the scroll buttons.
#pragma once

#include <string>
#include <string_view>

#include "claims/framework/control_table.h"
#include "claims/professional/cobframes/cob_frames.h"
#include "claims/professional/form/professional_form_context.h"
#include "claims/professional/form/row_paging.h"

namespace claims::professional::cobframes {

class CobRowHandlers {
 public:
  CobRowHandlers(form::ProfessionalFormContext& context, form::RowPaging& paging,
                 const framework::ControlTable& table);

  void PayerCasLineEnter(int payer, std::string_view control);
  void PayerMoaLineEnter(int payer, std::string_view control);
  void PayerCasLineExit(int payer, std::string_view control);
  void PayerMoaLineExit(int payer, std::string_view control);
  void LineSvdItemEnter(std::string_view control);
  void LineSvdItemExit(std::string_view control);
  void AdditionalLineSvdItemEnter(std::string_view control);
  void AdditionalLineSvdItemExit(std::string_view control);
  void LineSvdCasItemEnter(std::string_view control);
  void LineSvdCasItemExit(std::string_view control);

  // The frames' events wired to these handlers, the paging buttons and the
  // form's generic exit and change hooks.
  FrameEvents Events();

  // The line the frame works on: the current line, else the last line.
  int FrameLine() const;
  // The SVD row: the current one, else the line's last.
  int FrameSvd(int line) const;

 private:
  // Field name and 1-based row of a control's LinkedField (0: none).
  std::pair<std::string, int> FieldAndRow(std::string_view control) const;
  void StoreOrValidate(std::string_view control, bool inUse);
  void FollowPending(std::string_view control, std::string& pending,
                     std::initializer_list<std::pair<std::string_view, std::string_view>> scrolls,
                     const std::function<void(std::string_view button)>& click);

  form::ProfessionalFormContext& ctx_;
  form::RowPaging& paging_;
  const framework::ControlTable& table_;
};

// Writes a control's text into a row by field name; false when the field is
// not one of the row's or the text cannot be read.
bool WriteCasField(document::CasRow& row, std::string_view field, std::string_view text);
bool WriteMoaField(document::MoaRow& row, std::string_view field, std::string_view text);
bool WriteSvdField(document::SvdRow& row, std::string_view field, std::string_view text);

}  // namespace claims::professional::cobframes
