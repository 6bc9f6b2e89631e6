// The patient update form without its widgets: the PATIENT row on the
// update form frame with the patient's rules. The insured-set codes made
// whole at opening, the new patient's defaults, the Common/Separate options
// of each payer level and the copy of a set into its alternate, the
// exemption of empty insured sets, the PCN and date checks, the payer ID
// exit and lookup, the "self" relationship and its propagation, "SAME"
// addresses, the three provider exits and lookups, the clear buttons, the
// error weights and the page that shows an erroneous field.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "reference/parties/frame/update_form_core.h"
#include "reference/parties/lookups/party_records.h"
#include "reference/parties/patients/patient_controls.h"

namespace reference::parties::patients {

// The insured set (1-6) of a linked field by its first seven characters
// ("PT_PRI_" 1 ... "PT_TEA_" 6), 0 for any other field.
int InsuredSetOfField(const std::string& linkedField);

// The codes of one level as the row holds them; Normalise makes them one of
// the two options (Common: ALT "N", type "C" or other, alternate type blank;
// Separate: ALT "Y", type "U", alternate type "1"). True when anything changed.
struct InsuredCodes {
  std::string Type, AltType, Alt;
};
bool NormaliseInsuredCodes(InsuredCodes& codes);

// Where an erroneous control is brought forward: the main page and, for
// insured controls, the sub-page of its set's sub-page control.
struct ErrorPage {
  std::string Page;
  std::string SubPages;  // empty for the patient pages
  std::string SubPage;
};

class PatientFormCore : public frame::UpdateFormMember {
 public:
  // table: the shared patient handle, open.
  PatientFormCore(dbaccess::TCBTable& table, core::Core& core);
  ~PatientFormCore() override;

  frame::UpdateFormCore& Frame() { return *frame_; }
  // The frame field of a control name; -1 when there is none.
  int Field(const std::string& controlName) const;
  const PatientControl& ControlOf(int fieldIndex) const { return *controls_[static_cast<std::size_t>(fieldIndex)]; }
  const std::string& Text(const std::string& controlName) const;
  // The user types into an edit (edit mode, change markers).
  void Type(const std::string& controlName, const std::string& text);

  // The site's settings, read at creation.
  bool InhibitBluesTruncation = false;
  bool NonUniqueForcedLookup = true;
  bool SkipDateVersusTodayCheck = false;
  bool SkipAncientDateCheck = false;
  bool UB92NonZipPostalCodes = false;
  bool Prof1500NonZipPostalCodes = false;

  // The members the form adds to the frame's.
  std::string ScatteredPCN;
  std::array<bool, 6> PayerIDChanged{};
  std::array<std::string, 6> LastPayerID, LastRelationship;
  bool ProviderIDChanged = false;
  bool PatientInfoChanged = false;
  TPayerSelection Payer;
  bool ExistedAtOpen = true;

  // What the widgets show: the options of each level (true: Separate), the
  // alternate pages shown, the main page on show, each set's sub-page
  // (0 insured, 1 employer), the claim-kind groups enabled, and the edit
  // that should take the focus next (empty: none).
  std::array<bool, 3> Separate{};
  std::array<bool, 3> AltPageVisible{};
  std::string CurrentPage = "tabGeneral";
  std::array<int, 6> SubPage{};
  bool LegalRepEnabled = true, ProviderUB92Enabled = true, Provider1500Enabled = true;
  bool OptionsEnabled = true;
  std::string FocusRequest;
  std::string MainPageCaption(int level) const;
  // The main LOB edit's menu lists the professional lines too (Common).
  bool MainLobMenuHasProfessional(int level) const { return !Separate[static_cast<std::size_t>(level)]; }
  // The pages of the main page control in order, visible ones only.
  std::vector<std::string> VisiblePages() const;

  // The entry routines' halves. OpenPatient: the row, locked, the codes made
  // whole (edit mode when they changed); false when the lock was refused.
  bool OpenPatient(std::int32_t recNo, bool canUpdate);
  // The new row with its defaults, locked; its record number or 0.
  std::int32_t AddPatientRow();
  // PrepareForm's part of the view: options shown, first pages.
  void PrepareView();
  bool NormaliseRow();

  // The insured options (step by step as the radio group's click runs them).
  void ApplyInsuredOptions(bool fromRow);
  void InsuredOptionsClick(int level, bool separate);
  void CopyInsuredSet(int level);
  bool InsuredSetHasData(int set) const;
  bool IsControlInUse(const frame::FrameField& field) const;

  // Entering edits.
  void PayerIDEnter(int set) { (void)set; Payer.Found = false; }
  void RelationshipEnter(int set);
  void ProviderIDEnter() { ProviderIDChanged = false; }

  // The payer ID exit's lookup: false when the forced lookup takes over.
  bool PayerIDExit(int set, bool toButton);
  void FillPayerFromSelection(int set);
  // The payer list on a payer ID (byName false) or name edit of the set.
  bool PayerLookup(int set, bool byName);  // true when a payer was chosen
  void LobExit(int set);
  void RelationshipExit(int set);
  void PatientInfoExit(const std::string& controlName);
  void SameAddressExit(const std::string& controlName);
  bool PrimaryProviderIDExit();
  bool BillProviderIDExit(bool toButton);
  bool RendProviderIDExit();
  // The lookups of the three provider edits.
  bool ProviderLookup(const std::string& controlName);  // true when one was chosen
  // The clear button of an insurer page (set 1-6).
  void ClearInsurer(int set);

  ErrorPage ShowErrorPage(int fieldIndex) const;
  // F7 and F8 on an insurer page: the sub-page and the edit to focus.
  bool ShowSubPage(bool employer);
  // PgDn/PgUp: the next or previous visible main page.
  void StepPage(int delta);
  // The first field of a page (PageControl1Change).
  std::string FirstFieldOf(const std::string& page) const;

  // Hooks of the frame.
  std::string LockLabel() const override { return "Patient"; }
  std::string FieldPrefix() const override { return "PATIENT->"; }
  std::string RuleFile() const override { return "PATIENT"; }
  frame::AuditFields Audit() const override { return {"USERID", "PT_DATEADD", "PT_DATECHG"}; }
  bool InUse(const frame::FrameField& field) const override { return IsControlInUse(field); }
  bool Exempt(const frame::FrameField& field) const override;
  int CheckField(const frame::FrameField& field, std::string& messages, std::string& fatal) override;
  std::int64_t ErrorWeight(const frame::FrameField& field) const override;
  void NewRowDefaults(dbaccess::TCBTable& table) override;
  void Scattered() override;
  void Changed(const frame::FrameField& field) override;
  bool BeforeExit(int index, bool toButton) override;
  void Activated() override;

 private:
  int SetOfControl(int fieldIndex) const;
  const InsuredSet* SetOfPage(const std::string& parent) const;
  // Writes a text into an edit under the load counter and stores it.
  void Put(const std::string& controlName, const std::string& text);
  std::string Trimmed(const std::string& controlName) const;
  std::int32_t Number(const std::string& controlName) const;
  bool PcnInUse(const std::string& pcn) const;
  const InsuredSet& ProfessionalPrimary() const;

  dbaccess::TCBTable& table_;
  core::Core& core_;
  std::unique_ptr<frame::UpdateFormCore> frame_;
  std::vector<const PatientControl*> controls_;  // by field index
};

}  // namespace reference::parties::patients
