/*
 * Draws the tab captions of the line page control and carries focus and current line across a page
 * change. PageControlLinesChanging runs before the page turns and notes where the user was;
 * PageControlLinesChange runs after it and restores focus and line. Claim-level attachment tabs
 * work on the first line, so the user's own line waits in the shared state's rememberedLine until
 * another kind of page is shown.
 */
#include "claims/professional/attachments/line_page_tabs.h"

#include <array>

namespace claims::professional::attachments {

namespace {

// The caption is open-ended and gets the line number and a closing bracket; bare stands in when
// there is no line. The control in first gets the focus when none is remembered.
struct LinePage {
  std::string_view page, caption, bare, first;
};
// The six line pages, with their first controls.
constexpr std::array<LinePage, 6> kLinePages = {{
    {"tabLineDetail", "Line Item Details", "Line Item Details", "DiagCode1"},
    {"tabLineDetailExt", "Extended Details (Line ", "Extended Details", "Mod3"},
    {"tabLineDetailExt2", "Ext Details 2 (Line ", "Ext Details 2", "ProcType"},
    {"tabLineDetailExt3", "Ext Details 3 (Line ", "Ext Details 3", "LineOrdProvAddress1"},
    {"tabLineCOB", "MSP/COB (Line ", "MSP/COB", "LineMspApproved"},
    {"tabLineLocalFields", "Local Fields (Line ", "Local Fields", "LineLocal1"},
}};

const LinePage* FindLinePage(std::string_view page) {
  for (const LinePage& p : kLinePages)
    if (p.page == page) return &p;
  return nullptr;
}

}  // namespace

// Pages that are not attachment pages have kind 0 and are never claim level.
bool LinePageTabs::ClaimLevelTab(std::string_view page) const {
  const int kind = KindOfPage(page);
  return kind != 0 && state_.shown[static_cast<std::size_t>(FlagSlot(kind))].Level == "C";
}

std::string LinePageTabs::TabCaption(std::string_view page) const {
  if (const int kind = KindOfPage(page)) {
    std::string caption(FindAttachmentKind(kind)->caption);
    // Cuts the four characters " (C)" off the end.
    if (!ClaimLevelTab(page) && caption.size() >= 4) caption.resize(caption.size() - 4);
    return caption;
  }
  const LinePage* p = FindLinePage(page);
  if (!p) return {};
  if (p->page == "tabLineDetail") return std::string(p->caption);
  int line = currentLine ? currentLine() : form_.document.currentLine;
  if (ClaimLevelTab(form_.view.currentPage(kLinePageControl))) line = state_.rememberedLine;
  if (line + 1 <= 0) return std::string(p->bare);
  return std::string(p->caption) + std::to_string(line + 1) + ")";
}

void LinePageTabs::Repaint() {
  for (const LinePage& p : kLinePages)
    if (form_.view.hasControl(p.page)) form_.view.setValue(p.page, TabCaption(p.page));
  for (const AttachmentKind& k : AttachmentKinds())
    if (form_.view.hasControl(k.page)) form_.view.setValue(k.page, TabCaption(k.page));
}

// Sets switchingPage, which stays set until PageControlLinesChange clears it, so the two must run
// as a pair.
void LinePageTabs::PageControlLinesChanging() {
  form_.guards.switchingPage = true;
  leaving_ = form_.view.currentPage(kLinePageControl);
  if (const LinePage* p = FindLinePage(leaving_)) {
    const std::string active = form_.view.activeControl();
    std::string& remembered = focus_[leaving_];
    if (active != kLinePageControl) {
      // With the focus on the tabs themselves, an earlier remembered control is kept.
      remembered = active;
    } else if (remembered.empty() || remembered == kLinePageControl) {
      remembered = std::string(p->first);
    }
  }
  // Skipped when leaving a claim-level tab, where the current line is the first one. Going from
  // line index 2 through two such tabs still returns to 2.
  if (!ClaimLevelTab(leaving_)) state_.rememberedLine = currentLine ? currentLine() : form_.document.currentLine;
}

void LinePageTabs::PageControlLinesChange() {
  const std::string page = form_.view.currentPage(kLinePageControl);
  // Only line pages have entries, so attachment tabs get no focus from here.
  if (const auto it = focus_.find(page); it != focus_.end() && !it->second.empty())
    form_.view.setFocus(it->second);
  if (ClaimLevelTab(page)) {
    if (selectServiceLine) selectServiceLine(0);
  } else if (state_.rememberedLine >= 0 &&
             state_.rememberedLine < static_cast<int>(form_.copy().lines.size()) && selectServiceLine) {
    // The range is tested first because the claim may have fewer lines by now.
    selectServiceLine(state_.rememberedLine);
  }
  if (page == "tabAttachCMN" && showCmnFirstPage) showCmnFirstPage();
  form_.guards.switchingPage = false;
  // Comes last because the captions depend on both the page in front and the line just selected.
  Repaint();
}

}  // namespace claims::professional::attachments
