// The attachment values of the service lines on the claim form: a line's
// values put into the attachment pages and the DME frame (and written to
// its rows when that is pending or asked for), one kind's values copied from
// line to line, the CLIA and mammography numbers filled from the provider
// file, the claim-level trigger test of a line, and the exits and change
// handlers of the attachment pages' controls.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "claims/framework/control_table.h"
#include "claims/professional/attachments/attachment_triggers.h"
#include "claims/professional/lines/entry_ports.h"

namespace claims::professional::dmeframe {
class TFrameDmepos;
}

namespace claims::professional::attachments {

class AttachmentValues {
 public:
  AttachmentValues(form::ProfessionalFormContext& form, const framework::ControlTable& table,
                   const core::Settings& settings, AttachmentTriggerEvaluation& triggers);

  // The provider read of the certification fill (RetrieveProvider1500).
  std::function<bool(const lines::TProvider1500RetrievalOptions&, lines::TProvider1500Selection&)> retrieveProvider;
  // The DME frame, made on first use.
  std::function<dmeframe::TFrameDmepos*()> dmeFrame;
  std::function<dmeframe::TFrameDmepos*()> createDmeFrame;

  void ShowLineAttachments(int line, bool storeAll);
  void CopyLineAttachment(int kind, int fromLine, int toLine);
  void AutoFillCertificationNumbers(int line);
  bool IsClaimLevelAttachmentTriggered(int kind, int line) const;

  // The OnExit of a value control of kinds AMB .. DEN, and the change
  // handlers of the two certification numbers.
  void LineAttOnExit(std::string_view control);
  void AttCliCertificationNoChange(std::string_view control);
  void AttMamCertificationNoChange(std::string_view control);

  // The value controls of a kind (the hidden trigger flags included).
  const std::vector<const framework::ControlSpec*>& ControlsOf(int kind) const;
  void Register(framework::HandlerBinder& binder);

  // Whether the master panel is showing the header (the change handlers
  // then mark nothing).
  std::function<bool()> scattering;

 private:
  document::LineRecord* Line(int line);
  void ShowValue(const framework::ControlSpec& c, const std::string& stored);
  void Store(std::string_view control);
  bool FillNumber(int line, int kind, std::string_view control, std::string_view field);

  form::ProfessionalFormContext& form_;
  const framework::ControlTable& table_;
  const core::Settings& settings_;
  AttachmentTriggerEvaluation& triggers_;
  std::array<std::vector<const framework::ControlSpec*>, kKindCount> controls_{};
};

// The value of a control's text as the line keeps it (dates "YYYYMMDD",
// EPO weight and dosage whole numbers, memos untrimmed).
std::string AttachmentMemoryValue(const framework::ControlSpec& control, std::string_view text);

}  // namespace claims::professional::attachments
