/*
 * Builds four preference pages for system settings and moves values between their controls and a
 * PreferencesState. CreateSystemPages makes the pages and one controller that they share; the
 * controller fills them with check boxes from the switch table, adds the NPI, 5010 and ICD groups
 * and loads the values. After that, clicks and typing go straight into the state given at
 * creation, so the rule dialogs behind the buttons start from current values. StoreSystemPages
 * reads the controls into a state, and ReloadSystemPages refills them from the creation state. The
 * controller holds plain pointers to widgets on several pages, so these calls need the whole set
 * of pages alive.
 */
#include "shell/rules/system_pages_widgets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <string>
#include <unordered_map>

#include "core/access_lock.h"
#include "core/core_state.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"
#include "shell/rules/rule_list_forms.h"

namespace shell {

using namespace shell::configuration;

namespace {

constexpr const char* kSupportHeading = "*** Change system settings under support personnel guidance only ***";

// What the four pages share: the boxes by name, the working state and the
// rule buttons.
class SystemPagesController {
 public:
  // Keeps references only: the state, settings and access objects must outlive the pages, because
  // click handlers use them long after construction.
  SystemPagesController(PreferencesState& state, const core::Settings& settings, core::UserAccessControl& access)
      : state_(state), settings_(settings), access_(access) {}

  void build(std::array<QWidget*, 4>& pages);
  void reload();
  void store(PreferencesState& state) const;
  void focusStage(bool stage4) { (stage4 ? stage4_ : stage3_)->setFocus(); }

 private:
  // The lookup throws std::out_of_range for a name that has no box yet, so a control renamed or
  // dropped in the switch table fails here and is not silently skipped.
  QCheckBox* box(const char* name) const { return boxes_.at(name); }
  void addSwitchBoxes(QWidget* page, QVBoxLayout* layout, int pageNumber, const char* stopAfter);
  QGroupBox* buildNpiGroup(QWidget* page);
  void buildPage3(QWidget* page, QVBoxLayout* layout);
  QPushButton* ruleButton(QWidget* parent, QGridLayout* grid, int row, const char* label, const char* name,
                          const char* caption);
  void refreshEnabling();
  void refreshStageFields();
  void separateFileClick(QCheckBox* separate, QCheckBox* addenda);
  void configure(RuleFamily family, bool professional);

  PreferencesState& state_;
  const core::Settings& settings_;
  core::UserAccessControl& access_;
  // Filled by addSwitchBoxes under the control name; it also serves as the record of which
  // switches already have a box. The widgets belong to their Qt parents.
  std::unordered_map<std::string, QCheckBox*> boxes_;
  // Points into the table returned by SystemSwitches(), so that table must stay in place for as
  // long as the controller lives.
  std::vector<std::pair<QCheckBox*, const SystemSwitch*>> switches_;
  QLineEdit* stage3_ = nullptr;
  QLineEdit* stage4_ = nullptr;
  QGroupBox* npiGroup_ = nullptr;
  QGroupBox* ansiGroup_ = nullptr;
  // True while reload() sets the boxes, so that their toggled handlers do not write back into the
  // state being read.
  bool loading_ = false;
};

// A page keeps the controller alive for as long as any page lives.
class SystemPageWidget : public QWidget {
 public:
  SystemPageWidget(QWidget* parent, std::shared_ptr<SystemPagesController> controller)
      : QWidget(parent), controller_(std::move(controller)) {}
  SystemPagesController& controller() const { return *controller_; }

 private:
  std::shared_ptr<SystemPagesController> controller_;
};

// The cast yields null for a null or foreign entry, so the first real page decides. With no such
// page the result is null and the callers do nothing.
SystemPagesController* controllerOf(const std::array<QWidget*, 4>& pages) {
  for (QWidget* page : pages) {
    if (auto* p = dynamic_cast<SystemPageWidget*>(page)) return &p->controller();
  }
  return nullptr;
}

QLineEdit* stageEdit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  // The mask fixes the slashes and accepts digits only. text() drops the blanks but keeps the
  // slashes, so an unfilled edit reads as "//" and not as an empty string.
  edit->setInputMask(QStringLiteral("99/99/9999;_"));
  edit->setMaxLength(10);
  edit->setFixedWidth(100);
  return edit;
}

void addHeading(QWidget* page, QVBoxLayout* layout) {
  auto* heading = new QLabel(QString::fromLatin1(kSupportHeading), page);
  heading->setObjectName(QStringLiteral("lblSupportOnly"));
  QFont f = heading->font();
  f.setBold(true);
  heading->setFont(f);
  heading->setAlignment(Qt::AlignHCenter);
  layout->addWidget(heading);
}

}  // namespace

// Creates the missing boxes of one page in table order. With stopAfter it returns right after that
// box, and a later call for the same page carries on with the rest, since switches that have a box
// are skipped. With a null layout the boxes are only children of the page, and the caller must
// place each one.
void SystemPagesController::addSwitchBoxes(QWidget* page, QVBoxLayout* layout, int pageNumber,
                                           const char* stopAfter) {
  for (const SystemSwitch& sw : SystemSwitches()) {
    if (sw.page != pageNumber || boxes_.count(sw.control)) continue;
    auto* b = new QCheckBox(platform::fromAnsi(sw.caption), page);
    b->setObjectName(QString::fromLatin1(sw.control));
    boxes_[sw.control] = b;
    switches_.emplace_back(b, &sw);
    if (layout) layout->addWidget(b);
    if (stopAfter && std::string_view(sw.control) == stopAfter) return;
  }
}

QGroupBox* SystemPagesController::buildNpiGroup(QWidget* page) {
  auto* group = new QGroupBox(QStringLiteral(" National Provider ID (NPI) Mandate Control Settings "), page);
  group->setObjectName(QStringLiteral("grpMandatedNPISettings"));
  auto* grid = new QGridLayout(group);
  stage3_ = stageEdit(group, "NpiStage3Date");
  stage4_ = stageEdit(group, "NpiStage4Date");
  grid->addWidget(new QLabel(QStringLiteral("Stage 3 Date"), group), 0, 0);
  grid->addWidget(stage3_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Stage 4 Date"), group), 1, 0);
  grid->addWidget(stage4_, 1, 1);
  auto* advanced = new QPushButton(QStringLiteral("&Advanced"), group);
  advanced->setObjectName(QStringLiteral("BtnNpiAdvanced"));
  grid->addWidget(advanced, 0, 2);
  auto* note = new QLabel(
      QStringLiteral("Enter the mandated effective dates for NPI implementation stages.  If date fields are  "
                     "disabled, click the 'Advanced' button to view custom implementation rules."),
      group);
  note->setWordWrap(true);
  grid->addWidget(note, 0, 3, 2, 1);
  grid->setColumnStretch(3, 1);
  // One button serves both claim kinds, as the NPI list form has its own
  // institutional/professional selector; the 5010 and ICD groups need a pair of buttons instead.
  QObject::connect(advanced, &QPushButton::clicked, group,
                   platform::guardedAction([this] { configure(RuleFamily::Npi, false); }));
  // textEdited fires for typing but not for setText, so refreshStageFields() causes no write back.
  // Keeping the state current here matters because that method overwrites the edits with the
  // state's texts.
  QObject::connect(stage3_, &QLineEdit::textEdited, group,
                   [this](const QString& t) { state_.stage3Text = platform::toAnsi(t); });
  QObject::connect(stage4_, &QLineEdit::textEdited, group,
                   [this](const QString& t) { state_.stage4Text = platform::toAnsi(t); });
  npiGroup_ = group;
  return group;
}

QPushButton* SystemPagesController::ruleButton(QWidget* parent, QGridLayout* grid, int row, const char* label,
                                               const char* name, const char* caption) {
  grid->addWidget(new QLabel(QString::fromLatin1(label), parent), row, 0);
  auto* button = new QPushButton(QString::fromLatin1(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  grid->addWidget(button, row, 1);
  return button;
}

void SystemPagesController::buildPage3(QWidget* page, QVBoxLayout* layout) {
  // The boxes first, so that they can be placed inside the groups by name.
  addSwitchBoxes(page, nullptr, kPageSystem3, nullptr);

  ansiGroup_ = new QGroupBox(QStringLiteral(" ANSI Version 005010 Transition Schedule "), page);
  ansiGroup_->setObjectName(QStringLiteral("grpAnsiTransitionSchedule"));
  auto* ag = new QGridLayout(ansiGroup_);
  auto* inst5010 = ruleButton(ansiGroup_, ag, 0, "Configure Institutional Transition Rules:",
                              "btnConfigureAnsi5010Inst", "&Configure Rules");
  // Adding a box to the group's grid also moves it from the page to the group as its parent, so
  // hiding the group hides the box with it.
  ag->addWidget(box("chkAnsi5010PrepareSeparateFileInst"), 1, 0, 1, 3);
  ag->addWidget(box("chkAnsi5010PrepareSeparateFileAddendaInst"), 2, 0, 1, 3);
  auto* prof5010 = ruleButton(ansiGroup_, ag, 3, "Configure Professional/Dental Transition Rules:",
                              "btnConfigureAnsi5010Prof", "C&onfigure Rules");
  ag->addWidget(box("chkAnsi5010PrepareSeparateFileProf"), 4, 0, 1, 3);
  ag->addWidget(box("chkAnsi5010PrepareSeparateFileAddendaProf"), 5, 0, 1, 3);
  ag->setColumnStretch(2, 1);
  layout->addWidget(ansiGroup_);

  layout->addWidget(box("chkEnableIcd10CodeSupport"));

  auto* icdGroup = new QGroupBox(QStringLiteral(" ICD-10 Diagnosis/Procedure Code Transition Schedule "), page);
  icdGroup->setObjectName(QStringLiteral("grpIcd10TransitionSchedule"));
  auto* ig = new QGridLayout(icdGroup);
  auto* instIcd = ruleButton(icdGroup, ig, 0, "Configure Institutional ICD-10 Transition Rules:",
                             "btnConfigureIcd10Inst", "&Configure Rules");
  auto* profIcd = ruleButton(icdGroup, ig, 1, "Configure Professional/Dental ICD-10 Transition Rules:",
                             "btnConfigureIcd10Prof", "C&onfigure Rules");
  ig->setColumnStretch(2, 1);
  layout->addWidget(icdGroup);

  // The inner handler copies family and professional because it runs on a click, long after this
  // function and its locals are gone.
  auto connectRule = [&](QPushButton* b, RuleFamily family, bool professional) {
    QObject::connect(b, &QPushButton::clicked, page,
                     platform::guardedAction([this, family, professional] { configure(family, professional); }));
  };
  connectRule(inst5010, RuleFamily::Prepare5010, false);
  connectRule(prof5010, RuleFamily::Prepare5010, true);
  connectRule(instIcd, RuleFamily::IcdVersion, false);
  connectRule(profIcd, RuleFamily::IcdVersion, true);

  QObject::connect(box("chkAnsi5010PrepareSeparateFileInst"), &QCheckBox::clicked, page, platform::guardedAction([this] {
                     separateFileClick(box("chkAnsi5010PrepareSeparateFileInst"),
                                       box("chkAnsi5010PrepareSeparateFileAddendaInst"));
                   }));
  QObject::connect(box("chkAnsi5010PrepareSeparateFileProf"), &QCheckBox::clicked, page, platform::guardedAction([this] {
                     separateFileClick(box("chkAnsi5010PrepareSeparateFileProf"),
                                       box("chkAnsi5010PrepareSeparateFileAddendaProf"));
                   }));
}

void SystemPagesController::build(std::array<QWidget*, 4>& pages) {
  // The first three pages get the support heading; the superuser page sets up its own layout
  // without it.
  auto makeLayout = [](QWidget* page) {
    auto* l = new QVBoxLayout(page);
    addHeading(page, l);
    return l;
  };

  // kSystemPage and its siblings index the page array, while kPageSystem and its siblings are the
  // page numbers in the switch table; the two sets are not interchangeable.
  auto* l1 = makeLayout(pages[kSystemPage]);
  addSwitchBoxes(pages[kSystemPage], l1, kPageSystem, nullptr);
  l1->addStretch();

  auto* l2 = makeLayout(pages[kSystem2Page]);
  // The named box is the last one above the NPI group. The second call below adds the remaining
  // switches of this page under the group.
  addSwitchBoxes(pages[kSystem2Page], l2, kPageSystem2, "chkReport1500NcciEditsAsInformational");
  l2->addWidget(buildNpiGroup(pages[kSystem2Page]));
  addSwitchBoxes(pages[kSystem2Page], l2, kPageSystem2, nullptr);
  l2->addStretch();

  auto* l3 = makeLayout(pages[kSystem3Page]);
  buildPage3(pages[kSystem3Page], l3);
  l3->addStretch();

  auto* l4 = new QVBoxLayout(pages[kSuperUserPage]);
  auto* su = new QGroupBox(QStringLiteral(" Superuser Preferences "), pages[kSuperUserPage]);
  su->setObjectName(QStringLiteral("grpSuperuserPreferences"));
  su->setMinimumHeight(120);
  l4->addWidget(su);
  l4->addStretch();

  // The working values follow every box at once: the 5010 rule button reads
  // the separate-file defaults from them.
  for (auto& [b, sw] : switches_) {
    // A plain copy of the pointer, as C++17 does not let a lambda capture a structured binding.
    const SystemSwitch* s = sw;
    // toggled also fires when code changes a box, so the addenda box cleared by
    // separateFileClick() reaches the state too. A negative index means the switch has no value in
    // that array.
    QObject::connect(b, &QCheckBox::toggled, b, [this, s](bool on) {
      if (loading_) return;
      if (s->siteIndex >= 0) state_.system.site[static_cast<std::size_t>(s->siteIndex)] = on;
      if (s->controlFileIndex >= 0) state_.system.controlFlags[static_cast<std::size_t>(s->controlFileIndex)] = on;
    });
  }
  // These boxes decide whether their informational boxes are enabled. clicked comes from the user
  // only, so reload() has to call refreshEnabling() itself.
  for (const char* name : {"chkEnableUB92NcciEdits", "chkEnable1500NcciEdits"}) {
    QObject::connect(box(name), &QCheckBox::clicked, box(name), platform::guardedAction([this] { refreshEnabling(); }));
  }

  // A hidden group keeps its controls: they are still loaded by reload() and read by store().
  npiGroup_->setVisible(settings_.AllowMandateNPIControlConfiguration);
  ansiGroup_->setVisible(settings_.AllowPrepare5010ControlConfiguration);
  // Comes last, since it needs every box and both stage edits to exist.
  reload();
}

void SystemPagesController::reload() {
  loading_ = true;
  for (auto& [b, sw] : switches_) {
    // The site value wins when a switch has both indexes. With siteIndex 4 and controlFileIndex 2
    // the box shows site[4], while a later toggle or store() writes both site[4] and
    // controlFlags[2]. A switch without a site index must have a control file index.
    const bool on = sw->siteIndex >= 0 ? state_.system.site[static_cast<std::size_t>(sw->siteIndex)]
                                       : state_.system.controlFlags[static_cast<std::size_t>(sw->controlFileIndex)];
    b->setChecked(on);
  }
  loading_ = false;
  refreshStageFields();
  refreshEnabling();
}

void SystemPagesController::refreshStageFields() {
  stage3_->setEnabled(state_.npiStageFieldsEnabled);
  stage4_->setEnabled(state_.npiStageFieldsEnabled);
  stage3_->setText(platform::fromAnsi(state_.stage3Text));
  stage4_->setText(platform::fromAnsi(state_.stage4Text));
}

// Recomputes every dependent box from the settings and the boxes' present state, so it can be
// called at any time after the boxes exist.
void SystemPagesController::refreshEnabling() {
  const bool split = PayerSplitBoxEnabled(settings_);
  box("chkEnableUB92Divide37ByLobPayerFeature")->setEnabled(split);
  box("chkEnable1500Divide37ByLobPayerFeature")->setEnabled(split);
  for (auto [enable, info] : {std::pair{"chkEnableUB92NcciEdits", "chkReportUB92NcciEditsAsInformational"},
                              std::pair{"chkEnable1500NcciEdits", "chkReport1500NcciEditsAsInformational"}}) {
    box(info)->setEnabled(NcciInformationalEnabled(box(enable)->isEnabled(), box(enable)->isChecked()));
  }
  // Taken from the setting and not from the group's isVisible(), which is false as long as the
  // page itself is not on screen.
  const bool groupShown = settings_.AllowPrepare5010ControlConfiguration;
  for (auto [separate, addenda] :
       {std::pair{"chkAnsi5010PrepareSeparateFileInst", "chkAnsi5010PrepareSeparateFileAddendaInst"},
        std::pair{"chkAnsi5010PrepareSeparateFileProf", "chkAnsi5010PrepareSeparateFileAddendaProf"}}) {
    box(addenda)->setEnabled(AddendaBoxEnabled(groupShown, box(separate)->isEnabled(), box(separate)->isChecked()));
  }
}

void SystemPagesController::separateFileClick(QCheckBox* separate, QCheckBox* addenda) {
  // A disabled box keeps its tick and store() would still write it, so the addenda box is cleared
  // before it is greyed.
  if (!separate->isChecked()) addenda->setChecked(false);
  refreshEnabling();
}

void SystemPagesController::configure(RuleFamily family, bool professional) {
  // The dialog edits go to the working state. For example, ticking the institutional separate-file
  // box and then pressing its rule button hands over the ticked value, without a store() in
  // between.
  const bool accepted = ConfigureRules(access_, family, professional, state_.system, ShowRuleListForm);
  if (accepted && family == RuleFamily::Npi) {
    // The state comes first, because refreshStageFields() only copies the texts and the enabled
    // flag from it into the edits. The other families have no such fields on these pages.
    RefreshNpiStageFields(state_);
    refreshStageFields();
  }
}

// Reads the controls and writes to the state passed in, which need not be the one the controller
// works on. Switches with two indexes get the same value in both places.
void SystemPagesController::store(PreferencesState& state) const {
  for (auto& [b, sw] : switches_) {
    if (sw->siteIndex >= 0) state.system.site[static_cast<std::size_t>(sw->siteIndex)] = b->isChecked();
    if (sw->controlFileIndex >= 0)
      state.system.controlFlags[static_cast<std::size_t>(sw->controlFileIndex)] = b->isChecked();
  }
  state.stage3Text = platform::toAnsi(stage3_->text());
  state.stage4Text = platform::toAnsi(stage4_->text());
}

// A null settings or access pointer selects the application-wide object. The pages belong to
// parent, and the caller gets plain pointers to them.
std::array<QWidget*, 4> CreateSystemPages(QWidget* parent, PreferencesState& state, const core::Settings* settings,
                                          core::UserAccessControl* access) {
  auto controller = std::make_shared<SystemPagesController>(state, settings ? *settings : core::settings(),
                                                            access ? *access : core::userAccess());
  std::array<QWidget*, 4> pages{};
  // The order must match the page index constants that build() uses, or a page would get the
  // content of another under its object name.
  const char* names[4] = {"tbsSystem", "tbsSystem2", "tbsSystem3", "tbsSuperUser"};
  for (std::size_t i = 0; i < 4; ++i) {
    pages[i] = new SystemPageWidget(parent, controller);
    pages[i]->setObjectName(QString::fromLatin1(names[i]));
  }
  controller->build(pages);
  return pages;
}

void StoreSystemPages(const std::array<QWidget*, 4>& pages, PreferencesState& state) {
  if (auto* c = controllerOf(pages)) c->store(state);
}

// Reads the state given to CreateSystemPages, so a caller that changed that object calls this to
// show the new values.
void ReloadSystemPages(const std::array<QWidget*, 4>& pages) {
  if (auto* c = controllerOf(pages)) c->reload();
}

void FocusNpiStageField(const std::array<QWidget*, 4>& pages, bool stage4) {
  if (auto* c = controllerOf(pages)) c->focusStage(stage4);
}

}  // namespace shell
