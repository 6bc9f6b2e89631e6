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
  // LOB, payer ID and dates of a rule of any family, to and from the edits.
  template <class Rule>
  void ShowCommonFields(const Rule& rule) {
    SetCommonFields(rule.LOB, rule.PayerID, rule.StartDate, rule.EndDate);
  }
  template <class Rule>
  void ReadCommonFields(Rule& rule) const {
    const auto f = Fields();
    rule.LOB = f.LOB;
    rule.PayerID = f.PayerID;
    ReadDates(rule.StartDate, rule.EndDate);
  }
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

// The 5010 and ICD update forms: a professional/dental panel, hidden on
// institutional rules.
class ClaimTypeRuleUpdateForm : public RuleUpdateFormBase {
 public:
  void SetClaimTypeEditable(bool editable);

  QWidget* pnlProfDentClaimType;
  QRadioButton* rbProfessional;
  QRadioButton* rbDental;

 protected:
  ClaimTypeRuleUpdateForm(const QString& caption, QWidget* parent);
  void ShowClaimType(bool dental);
  // False on institutional rules; none while neither button is checked.
  std::optional<bool> ChosenDental() const;
  void FormActivate() override;
  QWidget* ControlFor(configuration::RuleFormControl control) override;
};

class TfrmAnsi5010PrepareUpdate : public ClaimTypeRuleUpdateForm {
 public:
  explicit TfrmAnsi5010PrepareUpdate(QWidget* parent = nullptr);

  // A new rule: the two switches start from the list form's defaults.
  void SetDefaults(bool separateFile, bool separateAddendaFiles);
  // A change: the controls from the record.
  void SetRule(const common::TPrepare5010ControlInfo& rule);
  const common::TPrepare5010ControlInfo& Rule() const { return rule_; }

  void ClaimTypeClick();
  void chkAnsi5010PrepareSeparateFileClick();

  QComboBox* cbAnsiVersion;
  QCheckBox* chkAnsi5010PrepareSeparateFile;
  QCheckBox* chkAnsi5010PrepareSeparateFileAddenda;

 protected:
  void accept() override;
  void FormActivate() override;
  QWidget* ControlFor(configuration::RuleFormControl control) override;

 private:
  void FillVersions(configuration::Ansi5010ClaimKind kind);
  common::TPrepare5010ControlInfo rule_;
};

class TfrmIcd10RuleUpdate : public ClaimTypeRuleUpdateForm {
 public:
  explicit TfrmIcd10RuleUpdate(QWidget* parent = nullptr);

  void SetRule(const common::TIcdVersionControlInfo& rule);
  const common::TIcdVersionControlInfo& Rule() const { return rule_; }

  QRadioButton* rbIcdVerICD9;
  QRadioButton* rbIcdVerICD10;

 protected:
  void accept() override;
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

// One family's lists and its update form: parsing, building, adding,
// changing and removing rules are the same for every family.
template <class RuleList, class UpdateForm, void (*Parse)(std::string_view, RuleList&),
          std::string (*Build)(const RuleList&)>
class DatedRuleListForm : public RuleListFormBase {
 public:
  const RuleList& List(int kind) const { return lists_[kind]; }

 protected:
  using RuleListFormBase::RuleListFormBase;

  void ParseTexts() override {
    for (int k = 0; k < 2; ++k) Parse(Texts[k], lists_[k]);
  }
  void BuildTexts() override {
    for (int k = 0; k < 2; ++k) Texts[k] = Build(lists_[k]);
  }
  std::size_t RuleCount(int kind) const override { return lists_[kind].size(); }
  void RemoveRule(std::size_t index) override { configuration::RemoveRuleAt(lists_[Kind()], index); }

  bool NewRule() override {
    auto& list = lists_[Kind()];
    UpdateForm form(this);
    ApplyLobCodes(form);
    form.SetInstitutional(Kind() == 0);
    PrepareNewRule(form, list.empty());
    if (form.exec() != QDialog::Accepted) return false;
    list.Add(form.Rule());
    return true;
  }
  bool ModifyRule(std::size_t index) override {
    auto& list = lists_[Kind()];
    UpdateForm form(this);
    ApplyLobCodes(form);
    form.SetInstitutional(Kind() == 0);
    form.SetRule(list.at(index));
    form.SetLobPayerEditable(false);
    PrepareChange(form);
    if (form.exec() != QDialog::Accepted) return false;
    configuration::ReplaceRuleAt(list, index, form.Rule());
    return true;
  }
  // What a family sets on its update form beyond the common fields.
  virtual void PrepareNewRule(UpdateForm&, bool /*listEmpty*/) {}
  virtual void PrepareChange(UpdateForm&) {}

  RuleList lists_[2];
};

class TfrmMandateNPIConfig
    : public DatedRuleListForm<common::TMandatedNPIControlList, TfrmMandateNPIUpdate,
                               common::ParseMandatedNPIControlSettings, common::BuildMandatedNPIControlSettings> {
 public:
  explicit TfrmMandateNPIConfig(QWidget* parent = nullptr);

  void ClaimTypeSelectorClick();

  QRadioButton* rbInstitutional;
  QRadioButton* rbProfessional;

 protected:
  int Kind() const override;
  bool IsNpiForm() const override { return true; }
  std::vector<QString> LineOf(std::size_t index) const override;
  void PrepareNewRule(TfrmMandateNPIUpdate& form, bool listEmpty) override;
  std::string_view DeleteQuestion() const override;
  std::optional<std::string> CheckLists() override;
};

// The 5010 and ICD list forms show one claim kind per opening.
class TfrmAnsi5010PrepareConfig
    : public DatedRuleListForm<common::TPrepare5010ControlList, TfrmAnsi5010PrepareUpdate,
                               common::ParsePrepare5010ControlSettings, common::BuildPrepare5010ControlSettings> {
 public:
  explicit TfrmAnsi5010PrepareConfig(QWidget* parent = nullptr);

  // Set before the form is shown.
  bool Professional = false;
  bool DefaultSeparateFile = false;
  bool DefaultSeparateAddendaFiles = false;

 protected:
  int Kind() const override { return Professional ? 1 : 0; }
  std::vector<QString> LineOf(std::size_t index) const override;
  void PrepareNewRule(TfrmAnsi5010PrepareUpdate& form, bool listEmpty) override;
  void PrepareChange(TfrmAnsi5010PrepareUpdate& form) override;
  std::string_view DeleteQuestion() const override;
  std::optional<std::string> CheckLists() override;
};

class TfrmIcd10RuleConfig
    : public DatedRuleListForm<common::TIcdVersionControlList, TfrmIcd10RuleUpdate,
                               common::ParseIcdVersionControlSettings, common::BuildIcdVersionControlSettings> {
 public:
  explicit TfrmIcd10RuleConfig(QWidget* parent = nullptr);

  bool Professional = false;  // set before the form is shown

 protected:
  int Kind() const override { return Professional ? 1 : 0; }
  std::vector<QString> LineOf(std::size_t index) const override;
  void PrepareChange(TfrmIcd10RuleUpdate& form) override;
  std::string_view DeleteQuestion() const override;
  std::optional<std::string> CheckLists() override;
};

// The list form of the request's family, shown modally over the active
// window; True on OK with the edited texts in the request. Suitable as the
// showForm callback of configuration::ConfigureRules.
bool ShowRuleListForm(configuration::RuleListFormRequest& request);

}  // namespace shell
