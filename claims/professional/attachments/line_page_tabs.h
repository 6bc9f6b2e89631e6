// The tabs of PageControlLines: the captions the control draws (the line
// number on the line pages, " (C)" only on claim-level attachment tabs),
// and the page change with the focus remembered per line page and the
// current line remembered while a claim-level attachment tab is shown.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "claims/professional/attachments/attachment_triggers.h"

namespace claims::professional::attachments {

inline constexpr std::string_view kLinePageControl = "PageControlLines";

class LinePageTabs {
 public:
  LinePageTabs(form::ProfessionalFormContext& form, AttachmentState& state) : form_(form), state_(state) {}

  // The line that is current, and making a line current.
  std::function<int()> currentLine;
  std::function<void(int line)> selectServiceLine;
  // The DME frame's page control back on its first page.
  std::function<void()> showCmnFirstPage;

  // The caption drawn on a page's tab.
  std::string TabCaption(std::string_view page) const;
  // Every tab drawn again.
  void Repaint();
  void PageControlLinesChanging();
  void PageControlLinesChange();
  bool ClaimLevelTab(std::string_view page) const;

 private:
  form::ProfessionalFormContext& form_;
  AttachmentState& state_;
  std::map<std::string, std::string, std::less<>> focus_;  // line page -> control
  std::string leaving_;
};

}  // namespace claims::professional::attachments
