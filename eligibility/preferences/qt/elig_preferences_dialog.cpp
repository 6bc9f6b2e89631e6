/*
 * Shows the eligibility preferences as a modal dialog of two pages and stores them after OK. The
 * logic object holds the state: a click goes to logic_, then push() copies its checks, selections
 * and button states back to the widgets, after fillLists() has rebuilt the rows where an action
 * may have changed them. syncing_ is set while widgets are written, so that the signals this
 * raises do not return to the logic as user input. The first show event loads the lists, done()
 * lets the logic finish its values, and RunEligibilityPreferences reads them once exec() has
 * returned.
 */
#include "eligibility/preferences/qt/elig_preferences_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/core_state.h"
#include "core/gui/form_controls.h"
#include "core/gui/owner_drawn_rows.h"
#include "eligibility/preferences/qt/reference_party_dialogs.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"

namespace eligibility::qt {

namespace {

using List = EligPreferencesLogic::List;
using platform::fromAnsi;

struct CheckSpec {
  const char* name;
  const char* caption;
};

// Indexed by PreferenceCheck, so the entries must keep the order of that enum, whatever order the
// pages show. An enumerator added without an entry here would still compile and get a null name
// and caption.
constexpr CheckSpec kChecks[kPreferenceCheckCount] = {
    {"chkDefaultInfoSourceToPayer", "Default Information Source Type to Payer (Code = 'PR')"},
    {"chkDefaultInfoSourceIDTypeToNAIC", "Default Information Source Primary Identification Type to NAIC (Code = 'NI')"},
    {"chkDefaultInfoReceiverToProvider", "Default Information Receiver Type to Provider (Qualifier = '1P')"},
    {"chkLoadInfoReceiverWithTaxID", "Load Information Receiver Primary ID with Federal Tax ID on Provider lookups"},
    {"chkUseGenericTaxIDTypeFI", "Default Tax ID Type to generic code 'FI' instead of '24' (EIN) or '34' (SSN)"},
    {"chkLoadInfoReceiverWithNPI", "Load Information Receiver Primary ID with NPI on Provider lookups (if available)"},
    {"chkLoadInfoReceiverWithOrganization",
     "Give preference to non-person Organization name on Information Receiver lookups"},
    {"chkDefaultToServiceTypeRequestForm",
     "Use the simplified Service Type request form by default for new eligibility benefit requests"},
    {"chkAllowServiceTypeFullPayerSelection", "Allow selection from Payer reference file"},
};

// The order of the General page: the receiver name box before the NPI box.
constexpr PreferenceCheck kGeneralOrder[] = {
    kDefaultInfoSourceToPayer,         kDefaultInfoSourceIDTypeToNAIC, kDefaultInfoReceiverToProvider,
    kLoadInfoReceiverWithTaxID,        kUseGenericTaxIDTypeFI,         kLoadInfoReceiverWithOrganization,
    kLoadInfoReceiverWithNPI,
};

// The design's row height at 96 dpi.
constexpr int kDesignItemHeight = 16;

// Hands back the pointer with its own type, so a widget can be created, named and assigned in one
// expression.
template <class W>
W* named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

QToolButton* arrowButton(QWidget* parent, const char* name, Qt::ArrowType arrow) {
  auto* b = named(new QToolButton(parent), name);
  b->setArrowType(arrow);
  b->setAutoRaise(true);
  return b;
}

}  // namespace

// The logic exists before the first widget because the page building already asks it for the tab's
// visibility. It keeps a reference to parties, which must therefore outlive the dialog.
TfrmEligPreferences::TfrmEligPreferences(bool institutional, EligibilityPreferences values,
                                         EligibilitySiteRules rules, EligibilityParties& parties, QWidget* parent)
    : QDialog(parent),
      logic_(std::make_unique<EligPreferencesLogic>(institutional, std::move(values), std::move(rules), parties)) {
  setObjectName(QStringLiteral("frmEligPreferences"));
  setWindowTitle(QStringLiteral("Eligibility Benefit Request Preferences"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setProperty("HelpContext", 34);

  // All boxes are made before the pages, which pick them up by index. Their parent is the dialog
  // at first; adding them to a page's layout moves them to that page's group box.
  for (int i = 0; i < kPreferenceCheckCount; ++i) {
    checks_[i] = named(new QCheckBox(QString::fromLatin1(kChecks[i].caption), this), kChecks[i].name);
    const auto check = static_cast<PreferenceCheck>(i);
    connect(checks_[i], &QCheckBox::clicked, this, platform::guardedSlot([this, check](bool on) {
              if (syncing_) return;
              // The box has already changed itself when this runs, and on is its new state. The
              // logic may change or disable other boxes in answer, so push() rewrites them all.
              logic_->Click(check, on);
              push();
            }));
  }

  PageControl = named(new QTabWidget(this), "PageControl");
  tabGeneral = named(new QWidget(PageControl), "tabGeneral");
  PageControl->addTab(tabGeneral, QStringLiteral("General"));
  auto* generalPage = new QVBoxLayout(tabGeneral);
  grpGeneral = named(new QGroupBox(QStringLiteral(" General Eligibility Benefit Preferences "), tabGeneral), "grpGeneral");
  generalPage->addWidget(grpGeneral);
  auto* general = new QVBoxLayout(grpGeneral);
  for (const PreferenceCheck c : kGeneralOrder) general->addWidget(checks_[c]);
  general->addStretch();
  buildServiceTypePage();
  // The page is hidden rather than left out: push() writes to its boxes, lists and buttons whether
  // or not the site shows it. The tab has to be added before indexOf can find it.
  PageControl->setTabVisible(PageControl->indexOf(tabServiceType), logic_->ServiceTypeTabVisible());
  PageControl->setCurrentWidget(tabGeneral);

  PredefinedListBox = named(new QListWidget(this), "PredefinedListBox");
  PredefinedListBox->hide();

  OKBtn = named(new QPushButton(QStringLiteral("OK"), this), "OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = named(new QPushButton(QStringLiteral("Cancel"), this), "CancelBtn");
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(PageControl);
  outer->addLayout(buttons);
  resize(680, 470);
  setMinimumSize(560, 430);
  core::gui::ScaleFormConstraints(this);
}

TfrmEligPreferences::~TfrmEligPreferences() = default;

void TfrmEligPreferences::buildServiceTypePage() {
  tabServiceType = named(new QWidget(PageControl), "tabServiceType");
  PageControl->addTab(tabServiceType, QStringLiteral("Service Type"));
  auto* page = new QVBoxLayout(tabServiceType);
  grpServiceType = named(new QGroupBox(QStringLiteral(" Simplified Service Type Request Form Preferences "), tabServiceType),
                         "grpServiceType");
  page->addWidget(grpServiceType);
  auto* group = new QVBoxLayout(grpServiceType);
  group->addWidget(checks_[kDefaultToServiceTypeRequestForm]);
  group->addWidget(checks_[kAllowServiceTypeFullPayerSelection]);

  // Builds one labelled list with its four buttons and stores the widgets in the members passed by
  // reference. It must run for both lists before setupRows and the connects below, which use those
  // pointers.
  const auto listRow = [this, group](const char* labelName, const char* caption, QListWidget*& list,
                                     const char* listName, QToolButton*& up, const char* upName, QToolButton*& down,
                                     const char* downName, QPushButton*& add, const char* addName,
                                     QPushButton*& remove, const char* removeName) {
    auto* label = named(new QLabel(QString::fromLatin1(caption), grpServiceType), labelName);
    group->addWidget(label);
    auto* row = new QGridLayout;
    list = named(new QListWidget(grpServiceType), listName);
    // The caption has no "&" shortcut, so the buddy link gives no key here; it still ties the
    // label to its list.
    label->setBuddy(list);
    up = arrowButton(grpServiceType, upName, Qt::UpArrow);
    down = arrowButton(grpServiceType, downName, Qt::DownArrow);
    add = named(new QPushButton(QStringLiteral("&Add"), grpServiceType), addName);
    remove = named(new QPushButton(QStringLiteral("&Remove"), grpServiceType), removeName);
    row->addWidget(list, 0, 0, 4, 1);
    row->addWidget(up, 0, 1);
    row->addWidget(down, 1, 1);
    row->addWidget(add, 0, 2);
    row->addWidget(remove, 1, 2);
    // The list spans grid rows 0 to 3 and the buttons stand in rows 0 and 1. Giving the spare
    // height to row 3 keeps the buttons together at the top.
    row->setRowStretch(3, 1);
    group->addLayout(row);
    return label;
  };
  lblPayerList = listRow("lblPayerList", "Payer Selection List - Defines and orders the payers available for selection",
                         PayerListBox, "PayerListBox", BtnPayerUp, "BtnPayerUp", BtnPayerDown, "BtnPayerDown",
                         BtnAddPayer, "BtnAddPayer", BtnRemovePayer, "BtnRemovePayer");
  lblProviderList = listRow("lblProviderList",
                            "Provider Selection List - Defines and orders the providers available for selection",
                            ProviderListBox, "ProviderListBox", BtnProviderUp, "BtnProviderUp", BtnProviderDown,
                            "BtnProviderDown", BtnAddProvider, "BtnAddProvider", BtnRemoveProvider,
                            "BtnRemoveProvider");
  setupRows(PayerListBox, true);
  setupRows(ProviderListBox, false);

  // Wraps an edit as a slot that runs it and then refreshes the widgets. The inner lambda copies
  // body and rowsChanged because action's own parameters are gone by the time a button is clicked;
  // its open parameter list swallows the checked flag that clicked sends.
  const auto action = [this](auto body, bool rowsChanged) {
    return platform::guardedSlot([this, body, rowsChanged](auto&&...) {
      body();
      afterEdit(rowsChanged);
    });
  };
  connect(BtnPayerUp, &QToolButton::clicked, this, action([this] { logic_->BtnUpClick(List::Payers); }, true));
  connect(BtnPayerDown, &QToolButton::clicked, this, action([this] { logic_->BtnDownClick(List::Payers); }, true));
  connect(BtnProviderUp, &QToolButton::clicked, this, action([this] { logic_->BtnUpClick(List::Providers); }, true));
  connect(BtnProviderDown, &QToolButton::clicked, this,
          action([this] { logic_->BtnDownClick(List::Providers); }, true));
  connect(BtnAddPayer, &QPushButton::clicked, this, action([this] { logic_->BtnAddPayerClick(); }, true));
  connect(BtnRemovePayer, &QPushButton::clicked, this, action([this] { logic_->BtnRemovePayerClick(); }, true));
  connect(BtnAddProvider, &QPushButton::clicked, this, action([this] { logic_->BtnAddProviderClick(); }, true));
  connect(BtnRemoveProvider, &QPushButton::clicked, this, action([this] { logic_->BtnRemoveProviderClick(); }, true));
  for (auto [list, which] : {std::pair{PayerListBox, List::Payers}, std::pair{ProviderListBox, List::Providers}}) {
    // Copied to a plain variable because a lambda cannot capture a structured binding in C++17.
    const List l = which;
    connect(list, &QListWidget::currentRowChanged, this, platform::guardedSlot([this, l](int row) {
              // clear() and setCurrentRow() emit this signal too. Without the test, refilling a
              // list would pass a row of -1 to Select and lose the selection the logic holds.
              if (syncing_) return;
              logic_->Select(l, row);
              push();
            }));
  }
}

// PayerListBoxDrawItem and ProviderListBoxDrawItem: ID at 2 pixels, LOB and
// name at the widths of their sample texts.
void TfrmEligPreferences::setupRows(QListWidget* list, bool payers) {
  const QFontMetrics fm = list->fontMetrics();
  // Up to 96 dpi the design's 16 pixels are the least height: a font that needs 19 gets 19, one
  // that needs 13 keeps 16. Above that the font's own height is used without this floor.
  int height = kDesignItemHeight;
  if (list->logicalDpiY() > 96) {
    height = core::gui::OwnerDrawnItemHeight(fm, 4);
  } else {
    height = std::max(height, core::gui::OwnerDrawnItemHeight(fm));  // the design's font may be smaller
  }
  // Measured in the list's own font, so the columns move with it. If the ID sample takes 90 pixels
  // and "MMMM" takes 40, the LOB starts at 90 and the name at 130. Provider rows use the longer
  // sample and so leave more room for the ID.
  const int lob = fm.horizontalAdvance(QString::fromLatin1(payers ? "MMMMM9999" : "MMMMMMM99999999"));
  const int name = lob + fm.horizontalAdvance(QStringLiteral("MMMM"));
  const int top = core::gui::OwnerDrawnTextTop(height, fm);
  auto* painter = new core::gui::OwnerDrawnRowPainter(
      height,
      [this, payers, lob, name, top](int row) {
        core::gui::OwnerDrawnRow r;
        r.textTop = top;
        const auto i = static_cast<std::size_t>(row);
        // The rows are drawn from the logic's vectors, not from the item texts. After a removal
        // the widget has one item too many until fillLists() runs; the bounds test lets such a row
        // draw no columns instead of reading past the end.
        if (payers && row >= 0 && i < logic_->payers().size()) {
          const auto& p = logic_->payers()[i];
          r.columns = {{2, fromAnsi(p.ID)}, {lob, fromAnsi(p.LOB)}, {name, fromAnsi(p.Name)}};
        } else if (!payers && row >= 0 && i < logic_->providers().size()) {
          const auto& p = logic_->providers()[i];
          r.columns = {{2, fromAnsi(p.ID)}, {lob, fromAnsi(p.LOB)}, {name, fromAnsi(p.Name)}};
        }
        return r;
      },
      list);
  painter->setShowSelection(true);
  list->setItemDelegate(painter);
  list->setUniformItemSizes(true);
}

void TfrmEligPreferences::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Qt sends a show event again when the window is restored or shown anew. Running FormShow() then
  // would read the lists afresh and could discard the user's edits.
  if (shown_) return;
  shown_ = true;
  platform::guarded([this] { FormShow(); });
}

// The logic has to read its lists first, since everything below copies from it. push() comes last
// because it selects rows that fillLists() must have created.
void TfrmEligPreferences::FormShow() {
  logic_->FormShow();
  // When the site forbids editing the payer list, its four buttons disappear while the list stays
  // visible. The provider buttons are not affected.
  const bool editable = logic_->PayerButtonsVisible();
  for (QWidget* w : std::initializer_list<QWidget*>{BtnAddPayer, BtnRemovePayer, BtnPayerUp, BtnPayerDown})
    w->setVisible(editable);
  PredefinedListBox->clear();
  for (const auto& p : logic_->predefined()) PredefinedListBox->addItem(fromAnsi(p.Name));
  fillLists();
  push();
}

// Rebuilds both lists from the logic, whichever one was edited. This loses the current rows of the
// widgets, so a caller must follow it with push(), as FormShow() and afterEdit() do.
void TfrmEligPreferences::fillLists() {
  syncing_ = true;
  PayerListBox->clear();
  for (const auto& p : logic_->payers()) PayerListBox->addItem(fromAnsi(p.Name));
  ProviderListBox->clear();
  for (const auto& p : logic_->providers()) ProviderListBox->addItem(fromAnsi(p.Name));
  syncing_ = false;
}

void TfrmEligPreferences::afterEdit(bool rowsChanged) {
  // The rows are rebuilt before push(), which could not select a newly added row that has no item
  // yet. Each button action above passes true, even where the user may have cancelled and nothing
  // changed.
  if (rowsChanged) fillLists();
  push();
}

// Writes the logic's whole state to the widgets instead of tracking what changed, so it can be
// called after any event and repeated without effect.
void TfrmEligPreferences::push() {
  // setCurrentRow() below emits currentRowChanged, whose slot would otherwise call Select and then
  // push() again from inside this one.
  syncing_ = true;
  for (int i = 0; i < kPreferenceCheckCount; ++i) {
    const auto& c = logic_->check(static_cast<PreferenceCheck>(i));
    checks_[i]->setChecked(c.checked);
    checks_[i]->setEnabled(c.enabled);
  }
  // The logic's -1 for no selection is also Qt's value for no current row, so it needs no case of
  // its own.
  PayerListBox->setCurrentRow(logic_->selected(List::Payers));
  ProviderListBox->setCurrentRow(logic_->selected(List::Providers));
  const auto& payer = logic_->buttons(List::Payers);
  BtnPayerUp->setEnabled(payer.up);
  BtnPayerDown->setEnabled(payer.down);
  BtnRemovePayer->setEnabled(payer.remove);
  const auto& provider = logic_->buttons(List::Providers);
  BtnProviderUp->setEnabled(provider.up);
  BtnProviderDown->setEnabled(provider.down);
  BtnRemoveProvider->setEnabled(provider.remove);
  // The painter takes its text from the logic, so the view is told to repaint even where no item
  // of the widget has changed.
  PayerListBox->viewport()->update();
  ProviderListBox->viewport()->update();
  syncing_ = false;
}

// accept() and reject() both end here, as do Escape and the window's close button through
// reject(). The logic is closed before the base class ends exec(), so the list texts are already
// rebuilt when the caller reads values().
void TfrmEligPreferences::done(int result) {
  logic_->FormClose(result == QDialog::Accepted);
  QDialog::done(result);
}

}  // namespace eligibility::qt

namespace eligibility {

// parties is a local that outlives the dialog, because the call below returns after the dialog has
// closed.
bool RunEligibilityPreferences(bool Institutional) {
  qt::ReferencePartyDialogs parties;
  return RunEligibilityPreferences(Institutional, core::settings(), parties);
}

// The dialog edits its own copy of the values, so a cancelled run leaves settings untouched and
// returns false. True means that OK was pressed and the values were stored, not that any of them
// differ.
bool RunEligibilityPreferences(bool Institutional, core::Settings& settings, EligibilityParties& parties,
                               QWidget* parent) {
  qt::TfrmEligPreferences dialog(Institutional, PreferencesOf(settings, Institutional),
                                 SiteRulesOf(settings, Institutional), parties, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  // The same claim kind must be used for reading and storing: for institutional the organisation
  // box was read as off, and StorePreferences leaves that setting alone.
  StorePreferences(settings, Institutional, dialog.logic().values());
  return true;
}

}  // namespace eligibility
