/*
 * Builds the quick request window from a control table and wires its widgets to a LiteForm, which
 * decides what happens. User picks and keys go from Qt signals into the logic and its choices; the
 * logic answers through its ports, which refill boxes, move selections and report positions. The
 * view, panel and focus must exist before the logic that is given them, and the logic before the
 * lookup lists, events and ports that call it. A host at the end supplies the program's core,
 * interaction and party dialogs, and a factory hands that host to the entry points.
 */
#include "eligibility/quick/qt/lite_form_qt.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <exception>

#include "core/core_state.h"
#include "core/forms/lookup_tables.h"
#include "core/gui/lookup_menus.h"
#include "core/gui/owner_drawn_rows.h"
#include "core/maintenance/client_sync.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/controls/cb_combobox.h"
#include "dbaccess/controls/cb_master.h"
#include "eligibility/preferences/qt/reference_party_dialogs.h"
#include "eligibility/quick/form/quick_entry.h"
#include "platform/interaction/interaction.h"

namespace eligibility::quick::qt {

namespace fw = claims::framework;

namespace {

// Drives both the first filling and the switch to non-editable boxes, so a choice box left out
// here would get neither.
constexpr ChoiceBox kBoxes[] = {ChoiceBox::Payer, ChoiceBox::Provider, ChoiceBox::ServiceType, ChoiceBox::Facility};

}  // namespace

TfrmEligReqEntryLite::TfrmEligReqEntryLite(bool institutional, core::Core& core,
                                           platform::UserInteraction& interaction, EligibilityParties& parties,
                                           QWidget* parent)
    : DocumentWindow(parent) {
  setObjectName(QString::fromStdString(std::string(kLiteFormName)));
  setWindowTitle(QString::fromUtf8(kLiteCaption));
  setProperty("HelpContext", HelpContext);
  // The kind is settled once per window: it picks the field prefixes and the header table the
  // edits are bound to. A request of the other kind therefore needs a new window.
  const document::RequestKind& kind = document::RequestKindOf(institutional);
  const fw::ControlTable& table = EligReqEntryLiteControls();
  fw::qt::BuiltForm built = fw::qt::BuildFormWidgets(
      *this, table, {LitePrefixes(kind), kind.HeaderTable, fw::qt::DatabaseStructures(core::kMainDataBaseName)});
  view_ = std::make_unique<fw::qt::QtFormView>(*this, std::move(built));
  FrameGroups();
  // The widgets were moved into the view just above, so the panel has to take them from there and
  // not from the local.
  panel_ = std::make_unique<fw::qt::MasterHeaderPanel>(*this, view_->built(), "cbmEligReq");
  // The row stays locked after the save until the entry ends.
  panel_->master().KeepLock = true;
  focus_ = std::make_unique<fw::qt::FormFocus>(*this);
  SetUpBoxes();
  logic_ = std::make_unique<fw::qt::WindowedForm<LiteForm>>(*this, closing_, kind, core, interaction, parties, *view_,
                                                             *panel_);
  AttachForm(*logic_);
  try {
    // The callback goes through logic_, so the lists are attached after the logic is made. It
    // passes on the control's object name and the chosen caption.
    core::gui::AttachLookupLists(
        this, objectName().toStdString(), core::kMainDataBaseName,
        core::forms::SharedLookupDatabaseName(core::IsClientInstall(core)), fw::qt::PopupOnReachableControl,
        [this](QWidget* control, const std::string& caption) {
          logic_->LookupListItemClick(control->objectName().toStdString(), caption);
        });
  } catch (const std::exception&) {
    // No lookup table: the edits keep their edit menus only.
  }
  ConnectControls();
  ConnectPorts();
  for (ChoiceBox b : kBoxes) {
    box(b)->clear();
    const std::vector<std::string> texts = logic_->choices().Texts(b);
    for (const std::string& t : texts) box(b)->addItem(QString::fromStdString(t));
    // Qt selects row 0 when the first item enters an empty combo box. Resetting to -1 leaves the
    // box blank until the logic or the user picks.
    box(b)->setCurrentIndex(-1);
  }
  FinishWindow(core.settings, *view_);
  resize(640, 520);
}

// The lookup callback uses logic_, so the menus are freed while it still exists. The logic then
// goes before the focus, and the panel and view it was given follow as members, after this body.
TfrmEligReqEntryLite::~TfrmEligReqEntryLite() {
  StopTimers();
  core::gui::FreeLookupPopupMenus(this);
  logic_.reset();
  focus_.reset();
}

LiteForm& TfrmEligReqEntryLite::logic() { return *logic_; }

// Null when the view has no such widget or it is not a combo box.
QComboBox* TfrmEligReqEntryLite::box(ChoiceBox which) const {
  return qobject_cast<QComboBox*>(view_->widget(ChoiceBoxName(which)));
}

// The two groups with their captions as group boxes.
void TfrmEligReqEntryLite::FrameGroups() {
  for (std::string_view name : {kSubscriberGroup, kPatientGroup}) {
    if (const fw::ControlSpec* spec = EligReqEntryLiteControls().find(name))
      fw::qt::FrameInGroupBox(view_->widget(name), QString::fromStdString(spec->caption));
  }
}

// The party boxes are owner-drawn in two columns; the code boxes are lists.
void TfrmEligReqEntryLite::SetUpBoxes() {
  const QFontMetrics metrics = fontMetrics();
  // At 96 dpi the fixed row height applies; at 120 dpi, for example, it is measured from the font
  // so that larger text fits.
  const bool large = logicalDpiY() > 96;
  const int height = large ? core::gui::OwnerDrawnItemHeight(metrics, 4) : kDrawnItemHeight;
  const int second = metrics.horizontalAdvance(QString::fromLatin1(kSecondColumnSample));
  struct Hint {
    ChoiceBox box;
    const char* text;
  };
  static constexpr Hint kHints[] = {
      {ChoiceBox::Payer, "The payer to whom this eligibility/benefit request will be submitted."},
      {ChoiceBox::Provider, "The provider requesting this eligibility/benefit information."},
      {ChoiceBox::ServiceType, "The desired eligibility/benefit Service Type code."},
      {ChoiceBox::Facility, "The optional eligibility/benefit Service Facility Type code. (i.e., Place of Service)"},
  };
  for (const Hint& h : kHints)
    if (QComboBox* c = box(h.box)) c->setToolTip(QString::fromLatin1(h.text));
  for (ChoiceBox b : kBoxes)
    if (QComboBox* c = box(b)) c->setEditable(false);
  for (ChoiceBox b : {ChoiceBox::Payer, ChoiceBox::Provider}) {
    QComboBox* c = box(b);
    if (!c) continue;
    // Runs when a row is painted and asks the choices for its text then. With second at 120, a
    // two-column row puts its first text at 2 with 116 as the limit and its second at 120; a
    // one-column row passes -1 for the limit. Height and second are captured by value because
    // painting happens after this function has returned.
    auto describe = [this, b, height, second](int row) {
      const DrawnItem item = logic_->choices().DrawItem(b, row);
      core::gui::OwnerDrawnRow r;
      r.textTop = core::gui::OwnerDrawnTextTop(height, fontMetrics());
      r.columns.push_back({2, QString::fromStdString(item.First), item.TwoColumns ? second - 4 : -1});
      if (item.TwoColumns) r.columns.push_back({second, QString::fromStdString(item.Second), -1});
      return r;
    };
    auto* painter = new core::gui::OwnerDrawnRowPainter(height, describe, c);
    painter->setShowSelection(true);
    c->setItemDelegate(painter);
  }
}

void TfrmEligReqEntryLite::ConnectControls() {
  ConnectControlEvents(EligReqEntryLiteControls(), *view_, *focus_, true);
  // Only the user's picks reach the choices; the logic's own selections do not.
  QuickChoices& q = logic_->choices();
  connect(box(ChoiceBox::Payer), &QComboBox::activated, this, [&q](int i) { q.cbPayerChange(i); });
  connect(box(ChoiceBox::Provider), &QComboBox::activated, this, [&q](int i) { q.cbProviderChange(i); });
  connect(box(ChoiceBox::ServiceType), &QComboBox::activated, this, [&q](int i) { q.cbEligibilityTypeChange(i); });
  connect(box(ChoiceBox::Facility), &QComboBox::activated, this, [&q](int i) { q.cbFacilityTypeChange(i); });
  focus_->events().setKeyPreview(true);
  focus_->events().setOnKeyDown([this](QKeyEvent& e) {
    QWidget* focused = QApplication::focusWidget();
    // Typed keys of the code boxes go to their type-ahead.
    if (!e.text().isEmpty() && e.modifiers() == Qt::NoModifier && e.key() != Qt::Key_Tab &&
        e.key() != Qt::Key_Return && e.key() != Qt::Key_Enter) {
      // A character outside Latin-1 becomes 0 here. A plain "3" in the service box ends in its
      // type-ahead, while F2, which carries no text, falls through to FormShortCut.
      const char ch = e.text().at(0).toLatin1();
      if (focused == box(ChoiceBox::ServiceType)) return logic_->choices().cbEligibilityTypeKeyPress(ch);
      if (focused == box(ChoiceBox::Facility)) return logic_->choices().cbFacilityTypeKeyPress(ch);
    }
    return logic_->FormShortCut(fw::qt::FormKeyOf(e));
  });
}

void TfrmEligReqEntryLite::ConnectPorts() {
  LitePorts& p = logic_->ports();
  // Comes first, so the form's own ports assigned below replace any of the same name set here.
  ConnectDocumentPorts(p, *view_);
  p.showLookupList = [this](std::string_view control) { return fw::qt::PopupOwnLookupMenu(view_->widget(control)); };
  // Reloads the whole list and drops the selection: a box standing on row 2 ends at -1, so a
  // selection to be kept has to be sent again through selectionChanged afterwards.
  p.itemsChanged = [this](ChoiceBox b) {
    QComboBox* c = box(b);
    const QSignalBlocker quiet(c);
    c->clear();
    for (const std::string& t : logic_->choices().Texts(b)) c->addItem(QString::fromStdString(t));
    c->setCurrentIndex(-1);
  };
  p.selectionChanged = [this](ChoiceBox b, int index) {
    QComboBox* c = box(b);
    const QSignalBlocker quiet(c);
    c->setCurrentIndex(index);
  };
  // Pending clicks, keys and timers run inside this call, so the logic's state may have changed
  // when it returns.
  p.processMessages = [] { QApplication::processEvents(); };
  // Positions are relative to the direct parent, so a control in a group box is measured from that
  // box's corner, not the window's. An unknown name gives a default ControlBox.
  p.geometry = [this](std::string_view control) {
    QWidget* w = view_->widget(control);
    if (!w) return ControlBox{};
    QWidget* container = w->parentWidget();
    const QPoint at = container ? w->mapTo(container, QPoint(0, 0)) : w->pos();
    return ControlBox{at.x(), at.y(), w->width()};
  };
}

void TfrmEligReqEntryLite::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The window can be shown again for a later request, so this runs per showing and not once per
  // window.
  logic_->FormShow();
}

namespace {
// The form window with the reference dialogs it picks parties from.
class LiteHost : public fw::qt::WindowHost<TfrmEligReqEntryLite> {
 public:
  explicit LiteHost(bool institutional)
      : WindowHost(institutional, core::core(), platform::currentInteraction(), PartiesOf()) {}

 private:
  // Static because it is called for the base class's arguments, before the host itself exists. The
  // dialogs are made on the first call, shared by later hosts and kept until the program ends, so
  // they outlive the windows that refer to them.
  static EligibilityParties& PartiesOf() {
    static eligibility::qt::ReferencePartyDialogs parties;
    return parties;
  }
};
}  // namespace

std::unique_ptr<fw::ClaimHostForm> MakeLiteForm(bool institutional) {
  return std::make_unique<LiteHost>(institutional);
}

// Stores the factory and builds nothing yet; it has to run before an entry point needs the form.
void InstallEligibilityRequestLiteForm() { SetLiteFormFactory([](bool institutional) { return MakeLiteForm(institutional); }); }

}  // namespace eligibility::quick::qt
