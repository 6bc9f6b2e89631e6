// TFrameDmepos: the certificate of medical necessity of the current service
// line. The frame's controls are rows of the form's control table (on the
// CMN attachment page); this object is the frame's logic over the form's
// view: initialisation, the line header, the form pages of a certificate
// code, clearing the answers when the code changes, storing a value into the
// line and its BSATTCHD row, going on to the next page, the page focus
// memory, the ordering physician exit and the certificate-type menu.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "claims/framework/control_table.h"
#include "claims/professional/form/professional_form_context.h"
#include "reference/parties/lookups/party_records.h"

namespace claims::professional::dmeframe {

using reference::parties::TUPINSelection;

// What the frame reads of the program besides the form.
struct DmeFrameSettings {
  std::string deactivatedForms;  // Deactivate1500CmnAttachmentList
  bool nonUniqueForcedLookup = true;
  bool showHints = true;
};

// What the frame asks of its window (each may be empty: headless there is
// no window): the site's lookup lists on its edits, its field hints, hints
// shown or not, and its menus freed.
struct DmeFrameWindow {
  std::function<void()> attachLookupLists;
  std::function<void()> applyFieldHints;
  std::function<void(bool on)> showHints;
  std::function<void()> releaseMenus;
};

// A physician by ID: 0 none, 1 one, 2 several share it.
using PhysicianRetrieval = std::function<int(const std::string& id, TUPINSelection& physician)>;
PhysicianRetrieval DefaultPhysicianRetrieval();

class TFrameDmepos {
 public:
  TFrameDmepos(form::ProfessionalFormContext& form, const framework::ControlTable& controls,
               DmeFrameSettings settings);

  PhysicianRetrieval retrievePhysician = DefaultPhysicianRetrieval();
  DmeFrameWindow window;
  // FEnteredID of the claim form (the ID controls' entry text); the frame's
  // own when the form keeps none.
  std::string* enteredId = &ownEnteredId_;
  // The claim form's lookup-list item click (the menu pick goes through it).
  std::function<void(std::string_view control, std::string_view caption)> lookupListItemClick;

  DmeFrameSettings& settings() { return settings_; }

  void InitializeCmnFrame(bool firstTime);
  void ReleaseCmnFrame();
  void ClearFrameEdits();
  void ShowCmnLineHeader();
  void ShowCmnFormPages(const std::string& formCode);
  void ClearCmnAnswers();
  void ResetPageFocusControls();
  void SetDataControlsReadOnly(bool readOnly);
  bool readOnly() const { return readOnly_; }

  // The certificate-type menu: its captions, and a pick.
  const std::vector<std::string>& menu() const { return menu_; }
  void CmnFormMenuItemClick(std::string_view caption);

  // Events (the form's binder calls them once hooked).
  void HookFrameEditEvents();
  void CmnCertTypeEnter();
  void CmnCertTypeExit();
  void LineAttCmnOnExit(std::string_view control);
  void PhysIDEnter();
  void CmnOrdrPhysUPINExit();
  void LastFieldExit(std::string_view control);
  void CmnOrdrPhysZipExit();
  void PageControlCMNChanging();
  void PageControlCMNChange();

  // Puts a physician into the frame's controls, the line and its row; false
  // when control is none of the frame's ordering physician controls.
  bool FillOrderingPhysician(std::string_view control, const TUPINSelection& physician);

  // The frame's controls that edit a certificate field, for the save.
  std::vector<framework::ControlSpec> CertificateControls() const;
  // Whether a control is one of the frame's.
  bool Owns(std::string_view control) const;
  // The page a control lies on; "" for none.
  std::string PageOf(std::string_view control) const;
  bool initialized() const { return initialized_; }
  bool released() const { return released_; }
  const std::string& entryText() const { return entryText_; }
  std::string rememberedFocus(std::string_view page) const;

 private:
  std::string Text(std::string_view control) const;
  bool LineCurrent() const;
  document::LineRecord* CurrentLine();
  void Store(std::string_view control);
  void FieldExitOrStore(std::string_view control);
  bool IsDataControl(const framework::ControlSpec& c) const;
  std::string FirstControlOf(std::string_view page) const;

  form::ProfessionalFormContext& form_;
  const framework::ControlTable& table_;
  DmeFrameSettings settings_;
  std::vector<const framework::ControlSpec*> dataControls_;
  std::map<std::string, std::string, std::less<>> pageOf_;  // control -> page
  std::map<std::string, std::string, std::less<>> focus_;   // page -> remembered control
  std::vector<std::string> menu_;
  std::string entryText_, ownEnteredId_, pageBeingLeft_;
  bool initialized_ = false, readOnly_ = false, released_ = false;
};

// The value a control's text gives the line's certificate, as stored text
// (dates "YYYYMMDD", numbers as their digits, phone and zip digits only);
// false for a field the certificate does not hold.
bool CmnMemoryValue(std::string_view field, std::string_view text, std::string& value);
// The text a stored certificate value shows in its control.
std::string CmnShownValue(const framework::ControlSpec& control, std::string_view field, std::string_view stored);

}  // namespace claims::professional::dmeframe
