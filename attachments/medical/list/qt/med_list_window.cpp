/*
 * Puts the medical attachment list on screen by adding three combo boxes, five sort buttons and
 * the hold and reactivate actions to the shared document list window. A changed choice goes
 * through Choices into the filter and sort text, then the checks are cleared and the actions
 * worked out again. A click takes a snapshot of the current row or the checked entries and hands
 * it to a MedListCommands object built for that one command on the table the base window supplies.
 * The flag filling_ mutes the combo handlers while code, not the user, changes the boxes.
 */
#include "attachments/medical/list/qt/med_list_window.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "attachments/attachment_forms.h"
#include "attachments/medical/list/qt/medical_attach_type_dialog.h"
#include "core/core_state.h"
#include "core/settings.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/datasets/ww_sets.h"
#include "dbaccess/grids/rwt_grid.h"
#include "platform/interaction/interaction.h"
#include "platform/qttext/qttext.h"

namespace attachments::medical::list::qt {

namespace {

using document_list::qt::ColumnShow;

QString Q(std::string_view s) { return platform::fromAnsi(s); }

// Carried by the query besides the columns: M_MEDNUM, M_ALONFLG, M_LOCATION,
// M_MEDIA, M_PAYLOB, M_PROVRSQ, M_PCNSEQ, M_HIC ("CERT/HIC") and M_USERID.
// The query reads whole rows, so these need no column of their own.
document_list::qt::DocumentListSpec MedListSpec() {
  // The values are positional, so their order must follow the fields of DocumentListSpec. Each
  // column gives its title, field and width, then how it is shown where plain text will not do.
  return {"TfrmMedicalAttachList",
          kMedListCaption,
          87,
          "Bcmedat",
          "BCMEDLST",
          "BCMEDAT",
          "M_MEDNUM",
          "MedAttListGrid",
          "MedAttQueryDataSetUB92",
          {{" ", "M_MEDNUM", 2},
           {"Type", "M_TYPE", 5},
           {"Status", "M_STATUS", 6},
           {"PCN", "M_PCN", 13},
           {"Patient Last", "M_PTLNAME", 19},
           {"Pat. First", "M_PTFNAME", 10},
           {"Payer ID", "M_PAYID", 11},
           {"Provider ID", "M_PROVID", 15},
           {"TOB", "M_TOB", 4},
           {"Entered", "M_ADDDT", 11, ColumnShow::Date},
           {"Serv. From", "M_SRVFRDT", 11, ColumnShow::Date},
           {"Serv. Thru ", "M_SRVTODT", 11, ColumnShow::Date},
           {"Transmitted", "M_XMITDT", 11, ColumnShow::Date},
           {"Serial", "M_SERIAL", 7},
           {"Batch", "M_BATCH", 6, ColumnShow::BlankZero, true}},
          548,
          370,
          {"Check All Attachments", "Un-Check All Attachments", "Create New Attachment",
           "View/Update Selected Attachment", "Copy Selected Attachment", "Delete Selected Attachment",
           "Delete All Checked Attachments", "Refresh Attachment List"},
          advanced::SelectionDialog::MedicalAttachment};
}

// Holds an empty function until SetRoutines stores one; Commands tests for that and then uses the
// program's routines.
std::function<MedListRoutines()>& RoutinesMaker() {
  static std::function<MedListRoutines()> make;
  return make;
}

// Clearing and refilling a box emits currentIndexChanged, so once the handlers are connected a
// caller must raise filling_ first. The first item ends up selected: "CL" for the location, All
// for status and type.
void Fill(QComboBox* box, const std::vector<std::string_view>& items) {
  box->clear();
  for (std::string_view item : items) box->addItem(Q(item));
  box->setCurrentIndex(0);
}

}  // namespace

void TfrmMedicalAttachList::SetRoutines(std::function<MedListRoutines()> make) { RoutinesMaker() = std::move(make); }

TfrmMedicalAttachList::TfrmMedicalAttachList(QWidget* parent) : DocumentListWindow(MedListSpec(), parent) {
  MedAttListGrid = Grid();
  Hold1 = AddSelectedAction("Hold1", "Hold Selected Attachment");
  Reactivate1 = AddSelectedAction("Reactivate1", "Reactivate Selected Attachment");
  HoldAllChecked1 = AddCheckedAction("HoldAllChecked1", "Hold All Checked Attachments");
  ReactivateAllChecked1 = AddCheckedAction("ReactivateAllChecked1", "Reactivate All Checked Attachments");
  connect(Hold1, &QAction::triggered, this, [this] { HoldClick(); });
  connect(Reactivate1, &QAction::triggered, this, [this] { ReactivateClick(); });
  connect(HoldAllChecked1, &QAction::triggered, this, [this] { HoldCheckedClick(); });
  connect(ReactivateAllChecked1, &QAction::triggered, this, [this] { ReactivateCheckedClick(); });

  auto* choices = new QHBoxLayout;
  auto combo = [this, choices](const char* name, const char* label) {
    auto* box = new QComboBox(this);
    box->setObjectName(name);
    choices->addWidget(new QLabel(Q(label), this));
    choices->addWidget(box);
    return box;
  };
  cbLocation = combo("cbLocation", "Location:");
  cbStatus = combo("cbStatus", "Status:");
  cbAttType = combo("cbAttType", "Type:");
  choices->addStretch();
  TopArea()->addLayout(choices);
  filling_ = true;
  Fill(cbLocation, LocationChoices());
  Fill(cbAttType, TypeChoices());
  // Comes after the location is filled, because the statuses depend on it. Choices reads all three
  // boxes, so they must also exist by now, though cbStatus may still be empty.
  FillStatuses();
  filling_ = false;
  connect(cbLocation, &QComboBox::currentIndexChanged, this, [this] { LocationChanged(); });
  connect(cbStatus, &QComboBox::currentIndexChanged, this, [this] { ChoiceChanged(); });
  connect(cbAttType, &QComboBox::currentIndexChanged, this, [this] { ChoiceChanged(); });

  AddSortButtons({{&rbPatNameSeq, "rbPatNameSeq", "Patient Name"},
                  {&rbEntryDateSeq, "rbEntryDateSeq", "Entry Date"},
                  {&rbServiceDateSeq, "rbServiceDateSeq", "Service Date"},
                  {&rbPCNSeq, "rbPCNSeq", "PCN"},
                  {&rbTransmitDateSeq, "rbTransmitDateSeq", "Transmit Date"}});
  rbPatNameSeq->setChecked(true);
  // The list opens on "CL", where this sort is not offered. LocationChanged shows the button again
  // for "TR".
  rbTransmitDateSeq->setVisible(false);

  // Stays last: BuildFilter and BuildSort read the combo boxes and sort buttons through pointers
  // that are null until the lines above have set them.
  Start();
}

document_list::qt::ListPlacementSettings TfrmMedicalAttachList::Placement() {
  core::Settings& s = core::settings();
  // These are addresses inside the shared settings object, not copies, so writing through them
  // changes the settings themselves.
  return {&s.MedAttListDialogLeft, &s.MedAttListDialogTop, &s.MedAttListDialogWidth, &s.MedAttListDialogHeight,
          &s.MedAttListDialogState};
}

MedListChoices TfrmMedicalAttachList::Choices() const {
  MedListChoices c;
  c.location = platform::toAnsi(cbLocation->currentText());
  // A box without a selection gives empty text. Falling back to the first choice means Location()
  // still finds its two characters, here "CL"; empty status or type text likewise leaves the
  // default All in place.
  if (c.location.size() < 2) c.location = std::string(LocationChoices().front());
  if (!cbStatus->currentText().isEmpty()) c.status = platform::toAnsi(cbStatus->currentText());
  if (!cbAttType->currentText().isEmpty()) c.type = platform::toAnsi(cbAttType->currentText());
  return c;
}

MedListSort TfrmMedicalAttachList::SelectedSort() const {
  if (rbEntryDateSeq->isChecked()) return MedListSort::EntryDate;
  if (rbServiceDateSeq->isChecked()) return MedListSort::ServiceDate;
  if (rbPCNSeq->isChecked()) return MedListSort::Pcn;
  if (rbTransmitDateSeq->isChecked()) return MedListSort::TransmitDate;
  return MedListSort::PatientName;
}

std::string TfrmMedicalAttachList::BuildFilter() const { return MedListFilterExpression(Choices(), Filter()); }

std::string TfrmMedicalAttachList::BuildSort() const {
  const MedListChoices c = Choices();
  // The checked button can be out of step with the location: just after a change from "TR" to
  // "CL", Transmit Date is hidden but still checked. SortAfterLocation turns that into Patient
  // Name, so the query does not get a sort its location does not offer.
  return std::string(MedListSortExpression(SortAfterLocation(SelectedSort(), c.Location()), c.Location()));
}

document_list::TSelectionListInfo TfrmMedicalAttachList::CheckEntry() {
  const MedListRow row = CurrentRow();
  return {row.number, row.location, row.status};
}

MedListRow TfrmMedicalAttachList::CurrentRow() {
  MedListRow row;
  row.number = CurrentNumber();
  // Without a current row the query's fields are not read, and the empty row with number 0
  // switches off the commands that need one.
  if (row.number <= 0) return {};
  row.location = Query().FieldAsString("M_LOCATION");
  row.status = Query().FieldAsString("M_STATUS");
  row.type = Query().FieldAsString("M_TYPE");
  return row;
}

void TfrmMedicalAttachList::FillStatuses() {
  Fill(cbStatus, StatusChoices(Choices().Location()));
}

void TfrmMedicalAttachList::LocationChanged() {
  if (filling_) return;
  const std::string location = Choices().Location();
  // Refilling the statuses changes cbStatus, which would call ChoiceChanged and rebuild the list
  // in the middle of the switch. The status goes back to All, since a choice such as "HLD" does
  // not exist under "TR".
  filling_ = true;
  FillStatuses();
  // Hiding a radio button does not uncheck it, so the need to move to another sort is noted here
  // and acted on after the rebuild.
  const bool fallBack = !SortOffered(SelectedSort(), location);
  rbTransmitDateSeq->setVisible(location == "TR");
  filling_ = false;
  ApplyFilter(true);
  ClearChecks();
  // Hiding the checked Transmit Date checks Patient Name, which rebuilds once more.
  if (fallBack) rbPatNameSeq->setChecked(true);
  UpdateActions();
}

void TfrmMedicalAttachList::ChoiceChanged() {
  if (filling_) return;
  ApplyFilter(true);
  // The checks were made on the rows of the former filter, and the new one may leave some of them
  // out.
  ClearChecks();
  UpdateActions();
}

void TfrmMedicalAttachList::UpdateActions() {
  // Can be called while the window is still being built, when the buttons and actions used below
  // may not exist yet.
  if (Building() || !BtnNew) return;
  const MedListChoices c = Choices();
  // Location does not count as a filter: the list is bound to one location or the other, and
  // clearing the filters leaves it alone.
  const bool filtersActive = c.StatusFiltered() || c.TypeFiltered() ||
                             advanced::FilterActive(advanced::SelectionDialog::MedicalAttachment, Filter());
  const MedListActionStates s =
      ComputeMedListActions(CurrentRow(), SessionRights(), Checked().Entries(), filtersActive);
  ShowCommonActions(s);
  Hold1->setEnabled(s.hold);
  Hold1->setText(Q(s.holdCaption));
  Reactivate1->setEnabled(s.reactivate);
  HoldAllChecked1->setEnabled(s.holdChecked);
  HoldAllChecked1->setText(Q(s.holdCheckedCaption));
  ReactivateAllChecked1->setEnabled(s.reactivateChecked);
}

MedListCommands TfrmMedicalAttachList::Commands(dbaccess::TCBTable& table) const {
  // The routines are made anew for each command, so a change through SetRoutines takes effect from
  // the next one.
  return MedListCommands(table, platform::currentInteraction(), core::core(),
                         RoutinesMaker() ? RoutinesMaker()() : ProgramMedListRoutines(), SessionRights());
}

void TfrmMedicalAttachList::Run(const std::function<CommandOutcome(MedListCommands&)>& command) {
  // The commands object lives only inside this call, as it works on the table passed in. Callers
  // capture their local row or list by reference, so the command has to finish before Run returns.
  RunCommand([&](dbaccess::TCBTable& table) {
    MedListCommands commands = Commands(table);
    return command(commands);
  });
}

void TfrmMedicalAttachList::NewClick() {
  if (Busy() || !BtnNew->isEnabled()) return;
  // The type is asked for before Run, so cancelling the dialog starts no command at all.
  const std::optional<int> type = ChooseMedicalAttachmentType(this);
  if (!type) return;
  Run([t = *type](MedListCommands& c) { return c.New(t); });
}

void TfrmMedicalAttachList::ViewUpdateClick(bool shiftDown) {
  const MedListRow row = CurrentRow();
  // A row is all this needs. Whether it opens for change or just for viewing depends on the rights
  // and location, not on the click.
  if (row.number <= 0) return;
  Run([&row, shiftDown](MedListCommands& c) { return c.ViewUpdate(row, shiftDown); });
}

void TfrmMedicalAttachList::CopyClick() {
  const MedListRow row = CurrentRow();
  if (row.number <= 0 || !BtnCopy->isEnabled()) return;
  Run([&row](MedListCommands& c) { return c.Copy(row); });
}

void TfrmMedicalAttachList::DeleteClick() {
  DeleteSelectedBy([this](dbaccess::TCBTable& t, long n) { return Commands(t).DeleteSelected(n); });
}

void TfrmMedicalAttachList::DeleteCheckedClick() {
  DeleteCheckedBy([this](dbaccess::TCBTable& t, const std::vector<long>& numbers, long current) {
    return Commands(t).DeleteChecked(numbers, current);
  });
}

void TfrmMedicalAttachList::HoldClick() {
  const MedListRow row = CurrentRow();
  if (row.number <= 0 || !Hold1->isEnabled()) return;
  Run([&row](MedListCommands& c) { return c.HoldSelected(row); });
}

void TfrmMedicalAttachList::HoldCheckedClick() {
  if (Checked().Empty() || !HoldAllChecked1->isEnabled()) return;
  // Copied, so the command keeps a fixed list even if the checks change while it runs. Entries go
  // along rather than bare numbers because their status decides between hold and release.
  const std::vector<document_list::TSelectionListInfo> entries = Checked().Entries();
  const long current = CurrentNumber();
  Run([&entries, current](MedListCommands& c) { return c.HoldChecked(entries, current); });
}

void TfrmMedicalAttachList::ReactivateClick() {
  const long n = CurrentNumber();
  if (n <= 0 || !Reactivate1->isEnabled()) return;
  Run([n](MedListCommands& c) { return c.ReactivateSelected(n); });
}

void TfrmMedicalAttachList::ReactivateCheckedClick() {
  if (Checked().Empty() || !ReactivateAllChecked1->isEnabled()) return;
  const std::vector<long> numbers = Checked().Numbers();
  const long current = CurrentNumber();
  Run([&numbers, current](MedListCommands& c) { return c.ReactivateChecked(numbers, current); });
}

void TfrmMedicalAttachList::ClearFiltersClick() {
  // Without the flag each of the two resets could call ChoiceChanged and rebuild the list with the
  // advanced values still in force. The flag must be down again before ApplyAdvancedValues puts
  // empty values in their place.
  filling_ = true;
  cbStatus->setCurrentIndex(0);
  cbAttType->setCurrentIndex(0);
  filling_ = false;
  ApplyAdvancedValues({});
}

void ShowMedicalAttachmentList() {
  // The window lives on the stack: exec returns when it is closed, and it is destroyed right
  // after.
  TfrmMedicalAttachList w;
  w.exec();
}

}  // namespace attachments::medical::list::qt
