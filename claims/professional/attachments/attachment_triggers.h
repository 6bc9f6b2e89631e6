// Which attachment kinds the lines of a professional claim carry: the
// trigger evaluation over all lines for the current line (claim level on the
// first line, line level per line, the manual attachment codes), the tabs it
// shows, the line's flags shown and stored, and the purchased-service and
// hospice-employed indicators of a line.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "claims/professional/attachments/attachment_kinds.h"
#include "claims/professional/attachments/trigger_matching.h"
#include "claims/professional/form/professional_form_context.h"
#include "core/attachment_triggers.h"
#include "core/settings.h"

namespace claims::professional::attachments {

// The tab of one kind for the current line.
struct TAttachmentRecord {
  bool Active = false;
  std::string Level;  // "C" or "L"
};
using AttachmentTabs = std::array<TAttachmentRecord, kKindCount>;

// What the evaluation and the tabs share.
struct AttachmentState {
  AttachmentTabs shown{};  // the tabs shown for the current line
  int rememberedLine = 0;  // the line the claim-level tabs return to
};

class AttachmentTriggerEvaluation {
 public:
  AttachmentTriggerEvaluation(form::ProfessionalFormContext& form, const core::Settings& settings,
                              AttachmentState& state)
      : form_(form), settings_(settings), state_(state) {}

  // The program's trigger list unless a test gives its own.
  const core::AttachmentTriggerList* triggers = &core::AttachmentTriggers();
  // The DME frame: initialised again when the CMN tab appears, made when
  // there is none yet.
  std::function<bool()> dmeFrameExists;
  std::function<void()> reinitializeDmeFrame;
  std::function<void()> createDmeFrame;
  // The edit of the hospice-employed indicator (LA_HOSPICE).
  std::string hospiceControl = "HospiceEmployed";
  // The tab captions follow the tabs (the form's repaint).
  std::function<void()> repaintTabs;

  void EvaluateAttachmentTriggers(int line);
  void ShowLineAttachmentFlags(int line, bool compare);
  void SetPurchasedServiceIndicator(int line);
  void SetHospiceEmployedIndicator(int line);

  // The manual code's kind when this form accepts it, else 0.
  int ManualKind(std::string_view code) const;
  // Certificates of medical necessity exist only where the site offers them.
  bool Offered(int kind) const;
  TriggerMatch Match(int line, int kind, char level) const;
  // Whether a line has a stored row.
  bool Stored(int line) const;

 private:
  document::LineRecord* Line(int line);
  LineModifiers Modifiers(const document::LineRecord& l) const;
  void SetValueFlags(document::LineRecord& l, int kind, const std::string& flag1, const std::string& flag2);
  std::array<std::string, 2> ValueFlags(const document::LineRecord& l, int kind) const;
  void ShowTabs(const AttachmentTabs& tabs);
  void SetIndicator(int line, std::string_view kindCode, std::string_view field, std::string_view control,
                    bool extended);

  form::ProfessionalFormContext& form_;
  const core::Settings& settings_;
  AttachmentState& state_;
};

}  // namespace claims::professional::attachments
