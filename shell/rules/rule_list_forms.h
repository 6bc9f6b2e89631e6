// The rule configuration forms: for each family of dated rules (NPI mandate,
// ANSI 5010 prepare, ICD version) a list form that shows the rules of one
// claim kind and checks them as a whole on OK, and an update form that edits
// one rule. The forms work on the rule texts handed in and hand edited texts
// back; they read and write no file.
#pragma once

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

#include "common/dated_rules.h"
#include "shell/configuration/rule_checks.h"
#include "shell/configuration/system_pages.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QVBoxLayout;
class QWidget;

namespace shell {

// ---- Update forms ----

class RuleUpdateFormBase : public QDialog {
 public:
  // Decides the LOB codes the OK check accepts (and, on the 5010 and ICD
  // forms, whether the claim-type panel shows). Institutional by default.
  void SetInstitutional(bool institutional);
  bool Institutional() const { return institutional_; }
  // LOB and payer ID edits enabled or greyed.
  void SetLobPayerEditable(bool editable);
  // The LOB codes of the OK check; read from the LOB control files when
  // none were given.
  void SetLobCodes(std::vector<std::string> codes) { lobCodes_ = std::move(codes); }

  QLineEdit* LOB;
  QLineEdit* PayerID;
  QLineEdit* EffectiveDate;
  QLineEdit* TerminateDate;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;

 protected:
  RuleUpdateFormBase(const QString& caption, QWidget* parent);
  // Family controls go here, above the buttons.
  QVBoxLayout* body() const { return body_; }

  configuration::RuleFormFields Fields() const;
  void SetCommonFields(const std::string& lob, const std::string& payer, common::TDateTime start,
                       common::TDateTime end);
  // The start and end dates of fields that passed the check.
  void ReadDates(common::TDateTime& start, common::TDateTime& end) const;
  const std::vector<std::string>& LobCodes();
  // Shows the problem as an error box and focuses its control.
  void ShowProblem(const configuration::RuleFormProblem& problem);
  virtual QWidget* ControlFor(configuration::RuleFormControl control);

  void showEvent(QShowEvent* event) override;
  // Once, at the first show.
  virtual void FormActivate() {}

 private:
  QVBoxLayout* body_;
  bool institutional_ = true;
  bool activated_ = false;
  std::optional<std::vector<std::string>> lobCodes_;
};

class TfrmMandateNPIUpdate : public RuleUpdateFormBase {
 public:
  explicit TfrmMandateNPIUpdate(QWidget* parent = nullptr);

  void SetRule(const common::TMandatedNPIControlInfo& rule);
  // The rule the controls hold (valid after OK).
  const common::TMandatedNPIControlInfo& Rule() const { return rule_; }

  // The four stage boxes: what a checked box implies.
  void EnableFormControlsOnly();
  void BtnLegacyIdHelpClick();

  QCheckBox* chkRequiredStage3Primary;
  QCheckBox* chkRequiredStage3Secondary;
  QCheckBox* chkRequiredStage4Primary;
  QCheckBox* chkRequiredStage4Secondary;
  QCheckBox* chkPrimaryReportLegacyIDsWithNPI;
  QCheckBox* chkPrimaryReportLegacyIDsMissingNPI;
  QCheckBox* chkSecondaryReportLegacyIDsWithNPI;
  QCheckBox* chkSecondaryReportLegacyIDsMissingNPI;
  QCheckBox* chkReportAlternateIDs;
  QCheckBox* chkTreatTaxIDsAsLegacyIDs;
  QLineEdit* SpecialLegacyIdHandler;
  QPushButton* BtnLegacyIdHelp;

 protected:
  void accept() override;
  void FormActivate() override { EnableFormControlsOnly(); }
  QWidget* ControlFor(configuration::RuleFormControl control) override;

 private:
  common::TMandatedNPIControlInfo rule_;
};

class TfrmAnsi5010PrepareUpdate : public RuleUpdateFormBase {
 public:
  explicit TfrmAnsi5010PrepareUpdate(QWidget* parent = nullptr);

  // A new rule: the two switches start from the list form's defaults.
  void SetDefaults(bool separateFile, bool separateAddendaFiles);
  // A change: the controls from the record.
  void SetRule(const common::TPrepare5010ControlInfo& rule);
  void SetClaimTypeEditable(bool editable);
  const common::TPrepare5010ControlInfo& Rule() const { return rule_; }

  void ClaimTypeClick();
  void chkAnsi5010PrepareSeparateFileClick();

  QWidget* pnlProfDentClaimType;
  QRadioButton* rbProfessional;
  QRadioButton* rbDental;
  QComboBox* cbAnsiVersion;
  QCheckBox* chkAnsi5010PrepareSeparateFile;
  QCheckBox* chkAnsi5010PrepareSeparateFileAddenda;

 protected:
  void accept() override;
  void FormActivate() override;
  QWidget* ControlFor(configuration::RuleFormControl control) override;

 private:
  void FillVersions(configuration::Ansi5010ClaimKind kind);
  std::optional<bool> ChosenDental() const;
  common::TPrepare5010ControlInfo rule_;
};

class TfrmIcd10RuleUpdate : public RuleUpdateFormBase {
 public:
  explicit TfrmIcd10RuleUpdate(QWidget* parent = nullptr);

  void SetRule(const common::TIcdVersionControlInfo& rule);
  void SetClaimTypeEditable(bool editable);
  const common::TIcdVersionControlInfo& Rule() const { return rule_; }

  QWidget* pnlProfDentClaimType;
  QRadioButton* rbProfessional;
  QRadioButton* rbDental;
  QRadioButton* rbIcdVerICD9;
  QRadioButton* rbIcdVerICD10;

 protected:
  void accept() override;
  void FormActivate() override;
  QWidget* ControlFor(configuration::RuleFormControl control) override;

 private:
  common::TIcdVersionControlInfo rule_;
};

// ---- List forms ----

class RuleListFormBase : public QDialog {
 public:
  // Both rule texts, [0] institutional and [1] professional: set before the
  // form is shown, read back after OK (Cancel leaves them as handed in).
  std::string Texts[2];
  // The LOB codes handed to the update forms (see RuleUpdateFormBase).
  void SetLobCodes(std::vector<std::string> codes) { lobCodes_ = std::move(codes); }

  // The first activation: the texts parsed into the lists, the lines filled.
  void Activate();
  void RefreshButtons();
  void FillList();
  int SelectedLine() const;

  void BtnNewClick();
  void BtnModifyClick();
  void BtnDeleteClick();

  QLabel* lblList;
  QTreeWidget* RuleListbox;  // NpiControlListbox, Prepare5010ControlListbox, IcdVersionControlListbox
  QPushButton* BtnNew;
  QPushButton* BtnModify;
  QPushButton* BtnDelete;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;

 protected:
  RuleListFormBase(const QString& caption, const QString& listName, const QStringList& headings, QWidget* parent);
  QVBoxLayout* top() const { return top_; }
  void accept() override;
  void showEvent(QShowEvent* event) override;
  void ApplyLobCodes(RuleUpdateFormBase& form) const;

  // The kind whose list shows: 0 institutional, 1 professional, -1 none yet.
  virtual int Kind() const = 0;
  virtual bool IsNpiForm() const { return false; }
  virtual void ParseTexts() = 0;
  virtual void BuildTexts() = 0;
  virtual std::size_t RuleCount(int kind) const = 0;
  virtual std::vector<QString> LineOf(std::size_t index) const = 0;
  virtual bool NewRule() = 0;
  virtual bool ModifyRule(std::size_t index) = 0;
  virtual void RemoveRule(std::size_t index) = 0;
  virtual std::string_view DeleteQuestion() const = 0;
  // The first problem of the whole check on OK; may switch the claim type.
  virtual std::optional<std::string> CheckLists() = 0;

 private:
  QVBoxLayout* top_;
  bool activated_ = false;
  std::optional<std::vector<std::string>> lobCodes_;
};

class TfrmMandateNPIConfig : public RuleListFormBase {
 public:
  explicit TfrmMandateNPIConfig(QWidget* parent = nullptr);

  void ClaimTypeSelectorClick();
  const common::TMandatedNPIControlList& List(int kind) const { return lists_[kind]; }

  QRadioButton* rbInstitutional;
  QRadioButton* rbProfessional;

 protected:
  int Kind() const override;
  bool IsNpiForm() const override { return true; }
  void ParseTexts() override;
  void BuildTexts() override;
  std::size_t RuleCount(int kind) const override { return lists_[kind].size(); }
  std::vector<QString> LineOf(std::size_t index) const override;
  bool NewRule() override;
  bool ModifyRule(std::size_t index) override;
  void RemoveRule(std::size_t index) override;
  std::string_view DeleteQuestion() const override;
  std::optional<std::string> CheckLists() override;

 private:
  common::TMandatedNPIControlList lists_[2];
};

// The 5010 and ICD list forms show one claim kind per opening.
class TfrmAnsi5010PrepareConfig : public RuleListFormBase {
 public:
  explicit TfrmAnsi5010PrepareConfig(QWidget* parent = nullptr);

  // Set before the form is shown.
  bool Professional = false;
  bool DefaultSeparateFile = false;
  bool DefaultSeparateAddendaFiles = false;
  const common::TPrepare5010ControlList& List(int kind) const { return lists_[kind]; }

 protected:
  int Kind() const override { return Professional ? 1 : 0; }
  void ParseTexts() override;
  void BuildTexts() override;
  std::size_t RuleCount(int kind) const override { return lists_[kind].size(); }
  std::vector<QString> LineOf(std::size_t index) const override;
  bool NewRule() override;
  bool ModifyRule(std::size_t index) override;
  void RemoveRule(std::size_t index) override;
  std::string_view DeleteQuestion() const override;
  std::optional<std::string> CheckLists() override;

 private:
  common::TPrepare5010ControlList lists_[2];
};

class TfrmIcd10RuleConfig : public RuleListFormBase {
 public:
  explicit TfrmIcd10RuleConfig(QWidget* parent = nullptr);

  bool Professional = false;  // set before the form is shown
  const common::TIcdVersionControlList& List(int kind) const { return lists_[kind]; }

 protected:
  int Kind() const override { return Professional ? 1 : 0; }
  void ParseTexts() override;
  void BuildTexts() override;
  std::size_t RuleCount(int kind) const override { return lists_[kind].size(); }
  std::vector<QString> LineOf(std::size_t index) const override;
  bool NewRule() override;
  bool ModifyRule(std::size_t index) override;
  void RemoveRule(std::size_t index) override;
  std::string_view DeleteQuestion() const override;
  std::optional<std::string> CheckLists() override;

 private:
  common::TIcdVersionControlList lists_[2];
};

// The list form of the request's family, shown modally over the active
// window; True on OK with the edited texts in the request. Suitable as the
// showForm callback of configuration::ConfigureRules.
bool ShowRuleListForm(configuration::RuleListFormRequest& request);

}  // namespace shell
