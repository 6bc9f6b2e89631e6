// The institutional COB frames on the form: made on the first COB
// activation and kept until the form goes, emptied for each claim, made
// read-only with the form; the payer frames' rows (entering a row makes it
// current, leaving one keeps the working copy in step and stores or checks
// the value, the Up and Down buttons page the rows, a pending Tab of the
// keyboard commands is followed), their remark and date exits, and the
// fills of the frames' rows from the working copy.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "claims/institutional/cobframes/cob_frames.h"
#include "claims/institutional/form/institutional_form_context.h"

namespace claims::institutional::cobframes {

class CobFrameHandlers {
 public:
  explicit CobFrameHandlers(form::InstitutionalFormContext& context);
  CobFrameHandlers(const CobFrameHandlers&) = delete;
  CobFrameHandlers& operator=(const CobFrameHandlers&) = delete;

  // The frames; empty until the first COB activation.
  std::unique_ptr<TFrameUB92CobPayer> payer1, payer2;
  std::unique_ptr<TFrameUB92CobLine> line;
  bool exist() const { return payer1 && payer2 && line; }
  TFrameUB92CobPayer* payerFrame(int payer) const { return payer == 1 ? payer1.get() : payer2.get(); }

  void CreateFrames();
  void FreeFrames();
  void ResetFrames();
  void SetReadOnly(bool readOnly);
  // The payer rows shown again from their first rows (with the frames' row
  // parts attached to the working copy's lists).
  void ScatterFrames();
  // The current line's adjudications and the current one's adjustments shown.
  void ShowLineCob();

  // The payer frames' events (payer 1 or 2, the qualified control name).
  void PayerCasLineOnEnter(int payer, std::string_view control);
  void PayerCasLineOnExit(int payer, std::string_view control);
  void PayerMoaAmtLineOnEnter(int payer, std::string_view control);
  void PayerMoaAmtLineOnExit(int payer, std::string_view control);
  void BtnPayerCasClick(int payer, std::string_view button);
  void BtnPayerMoaAmtClick(int payer, std::string_view button);
  void ExtPayerOnExit(int payer, std::string_view control);

  void ShowPayerCas(int payer, int top);
  void ShowPayerMoa(int payer, int top);

 private:
  void attachRowParts();
  void enterRow(int payer, std::string_view control, bool moa);
  void leaveRow(int payer, std::string_view control, bool moa);
  void page(int payer, bool moa, bool down);
  std::string fieldText(dbaccess::TCBTable& table, std::int32_t recNo, const char* field);

  form::InstitutionalFormContext& ctx_;
  bool paging_ = false;
};

// Attaches the frames to the form's context: the COB hooks the form calls,
// the frame controls' events. The handlers live as long as the context.
std::shared_ptr<CobFrameHandlers> RegisterCobFrames(form::InstitutionalFormContext& context);
std::shared_ptr<CobFrameHandlers> CobFramesOf(const form::InstitutionalFormContext& context);

}  // namespace claims::institutional::cobframes
