// The patient update form TfrmPatUp ("Patient Information") and its entry
// routines. The form is created on first use and kept until
// FreePatientUpdateForm (reference_services.h); its rules are those of
// patient_form_core.h, the widgets only show them.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "reference/parties/frame/update_form_window.h"
#include "reference/parties/patients/patient_form_core.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace dbaccess {
class TCBEdit;
class TCBMemo;
}  // namespace dbaccess

namespace reference::parties::patients {

// Opens the patient of that physical record for viewing or updating.
void ShowPatient(std::int32_t recNo, bool canUpdate);
// A new patient: the record number of the saved row, or 0.
std::int32_t AddPatient();

class TfrmPatUp : public frame::UpdateFormWindow {
 public:
  explicit TfrmPatUp(PatientFormCore& patient, QWidget* parent = nullptr);

  PatientFormCore& Patient() { return patient_; }
  // The edit of a control name (nullptr for the memo and unknown names).
  dbaccess::TCBEdit* Edit(const std::string& name) const;
  QWidget* Container(const std::string& name) const;

  QTabWidget* PageControl1;
  std::map<std::string, QTabWidget*> SubPageControls;  // by the set's SubPages name
  std::array<QGroupBox*, 3> rgValid{};                 // rgPriValid, rgSecValid, rgTerValid
  std::array<QRadioButton*, 3> rbCommon{}, rbSeparate{};
  std::array<QPushButton*, 6> BtnClear{};               // by insured set
  QGroupBox* grpPatientAddress;
  QGroupBox* grpPatientStatus;
  QGroupBox* grpLegalRep;
  QGroupBox* grpProviderUB92;
  QGroupBox* grpProvider1500;
  dbaccess::TCBMemo* CBNotes;
  std::map<std::string, QLabel*> ZipLabels;  // by the Zip edit's name; the representative's by "LegalCity"

  // Shows the core's view: pages, captions, options, sub-pages, focus.
  void SyncView();
  void RebuildLobMenus();
  // The lookup of an edit with a lookup kind (F2 or a right click).
  void Lookup(int fieldIndex);
  void BtnClearInsurerClick(int set);
  bool PatientKeyDown(QKeyEvent& event);

 protected:
  std::vector<QWidget*> ExitButtons() const override;
  void FocusErrorField(int fieldIndex) override;
  void MemberButtons() override;
  void FieldLeft(int fieldIndex) override;

 private:
  void ShowAllTexts();
  void PageChanged();

  PatientFormCore& patient_;
  std::map<std::string, QWidget*> containers_;
  std::vector<dbaccess::TCBEdit*> edits_;  // by field index (nullptr for the memo)
  int notesField_ = -1;
  bool syncing_ = false;
  std::array<bool, 3> lobSeparate_{};
};

}  // namespace reference::parties::patients
