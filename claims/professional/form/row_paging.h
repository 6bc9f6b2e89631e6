// The five paged groups of the professional claim form: the service lines,
// the payer CAS and MOA rows of the two COB payer frames, and the SVD rows
// and SVD CAS rows of the current line. Each shows a window of the working
// copy's rows; selecting a row positions (and, where the claim takes
// writes, appends) its stored row; deleting a row deletes its stored rows
// and renumbers those after it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "claims/framework/control_table.h"
#include "claims/framework/row_group.h"
#include "claims/professional/form/professional_form_context.h"

namespace claims::professional::form {

inline constexpr int kLineRowsShown = 6;
inline constexpr int kCobRowsShown = 3;
inline constexpr int kLineRowCode = 200;

// The 15 line grid columns in tab order: control stem ("#" = visible row)
// and the BSLINES field.
struct LineColumn {
  std::string_view stem;
  std::string_view field;
  framework::ControlClass cls;
};
const std::array<LineColumn, 15>& LineGridColumns();

// A stored text as its control shows it: dates "MM/DD/YYYY", numbers and
// texts trimmed.
std::string ShownValue(framework::ControlClass cls, const std::string& stored);
// A number as an edit with decimals shows it ("" for none).
std::string ShownNumber(double value, int decimals);

class RowPaging {
 public:
  RowPaging(ProfessionalFormContext& context, const framework::ControlTable& table);

  // Everything back for another claim: tops 0, no current rows, caches and
  // focus memories forgotten.
  void Reset();
  void ApplyLimits();

  // Filling a page.
  void ShowLinePage(int top);
  void ShowPayerCasPage(int payer, int top);
  void ShowPayerMoaPage(int payer, int top);
  void ShowLineSvdPage(int line, int top);
  void ShowLineSvdCasPage(int line, int svd, int top);

  // Growing and clearing (first < 0: all).
  int AddLineRows(int count);
  int AddPayerCasRows(int payer, int count);
  int AddPayerMoaRows(int payer, int count);
  int AddLineSvdRows(int line, int count);
  int AddLineSvdCasRows(int line, int svd, int count);
  void ClearLineRows(int first, int last);
  void ClearPayerCasRows(int payer, int first, int last);
  void ClearPayerMoaRows(int payer, int first, int last);
  void ClearLineSvdRows(int line, int first, int last);
  void ClearLineSvdCasRows(int line, int svd, int first, int last);
  void ResetPayerCobRows(int payer);  // payer 1-3

  // Making a row the current detail record.
  void SelectServiceLine(int line);
  void SelectPayerCasRow(int payer, int row);
  void SelectPayerMoaRow(int payer, int row);
  void SelectLineSvdRow(int line, int svd, bool position);
  void SelectLineSvdCasRow(int line, int svd, bool position, int row);
  // Shows a line's details again (the COB amounts appear with COB on).
  void RedisplayLine(int line) {
    if (line >= 0) ShowLineExtendedDetails(line);
  }

  // Deletes with the stored rows; false when a stored row could not be
  // reached (nothing changed).
  bool DeleteServiceLine(int line);
  bool DeletePayerCasRow(int payer, int row);
  bool DeletePayerMoaRow(int payer, int row);
  bool DeleteLineSvdRow(int line, int svd);
  bool DeleteLineSvdCasRow(int line, int svd, int row);

  // Paging buttons (under the busy guard).
  void BtnLinesClick(std::string_view button);
  void PayerCasPageButtonClick(int payer, std::string_view button);
  void PayerMoaPageButtonClick(int payer, std::string_view button);
  void LineSvdPageButtonClick(std::string_view button);
  void LineSvdCasPageButtonClick(std::string_view button);
  // OnEnter of a line grid control: its row's line becomes current.
  void LineControlEnter(std::string_view control);

  // The page top a binding's row is counted from (the LinkedField hook).
  int PageTopOf(const framework::LinkedBinding& binding) const;
  // Bits 0-9 of a control's Tag (0 for an unknown control).
  int RowCodeOf(std::string_view control) const;

  int lineTop() const { return lines_.top(); }
  int currentLine() const { return lines_.current(); }
  // A payer's pages stand where its payer record keeps them.
  int payerCasTop(int payer) const { return PayerOf(payer).casRows.top; }
  int payerMoaTop(int payer) const { return PayerOf(payer).moaRows.top; }
  int payerCasCurrent(int payer) const { return PayerOf(payer).casRows.current; }
  int payerMoaCurrent(int payer) const { return PayerOf(payer).moaRows.current; }
  int svdTop() const { return svd_.top(); }
  int currentSvd() const { return svd_.current(); }
  int svdCasTop() const { return svdCas_.top(); }
  int currentSvdCas() const { return svdCas_.current(); }

  // Focus memories of the grids: the control last left and a pending focus
  // target of the keyboard commands.
  std::string lastLineControl, pendingFocusControl;
  std::array<std::string, 2> lastPayerCasControl, lastPayerMoaControl, pendingPayerCasFocus, pendingPayerMoaFocus;
  std::string lastSvdControl, lastSvdCasControl, pendingSvdFocus, pendingSvdCasFocus;

  // The line sub-pages' first controls, remembered at each line change.
  std::map<std::string, std::string, std::less<>> pageAnchors;

  // The tab caption of a page (the Qt form sets the tab text; headless the
  // page's value).
  std::function<void(std::string_view page, const std::string& caption)> setPageCaption;

  // Whether the line grid's row holds data (the save and error display use it too).
  static bool LineHasData(const document::LineRecord& line);
  bool PayerCasRowHasData(int payer, int row) const;
  bool PayerMoaRowHasData(int payer, int row) const;
  bool LineSvdRowHasData(int line, int svd) const;
  bool LineSvdCasRowHasData(int line, int svd, int cas) const;

 private:
  static std::size_t Slot(int payer) { return static_cast<std::size_t>(payer == 2 ? 1 : 0); }
  const document::PayerRecord& PayerOf(int payer) const { return ctx_.document.copy.payers[Slot(payer)]; }
  void BindPayerWindows();
  framework::RowGroup<document::CasRow>& payerCas(int payer);
  framework::RowGroup<document::MoaRow>& payerMoa(int payer);
  framework::RowGroup<document::SvdRow>& svdOf(int line);
  framework::RowGroup<document::CasRow>& svdCasOf(int line, int svd);
  document::LineRecord& lineRecord(int line);
  bool Position(int tableCode, int row, std::string_view cobType);
  void ShowLineExtendedDetails(int line);
  void RememberLinePageAnchors();
  void ReturnFocus(const std::string& last, const std::string& pending);
  void CopyClaimLevelAttachments();
  bool RowHasCode(std::string_view control, int first, int count) const;

  ProfessionalFormContext& ctx_;
  const framework::ControlTable& table_;
  framework::RowGroup<document::LineRecord> lines_;
  std::array<framework::RowGroup<document::CasRow>, 2> payerCas_;
  std::array<framework::RowGroup<document::MoaRow>, 2> payerMoa_;
  framework::RowGroup<document::SvdRow> svd_;
  framework::RowGroup<document::CasRow> svdCas_;
  // The bound controls of the line sub-pages (shown for the current line),
  // each with its value's place in the line's or its extension's values.
  struct LineExtControl {
    const framework::ControlSpec* control;
    bool ext;
    std::size_t place;
    bool commonAmount;  // shown with COB on only
  };
  std::vector<LineExtControl> lineExtControls_;
};

// The fresh SVD rows of a new line, each with its fresh CAS rows.
void PrepareNewLine(document::LineRecord& line);
void PrepareNewSvd(document::SvdRow& svd);

}  // namespace claims::professional::form
