/*
 * Lets the user pick ICD-10 codes for an ICD-9 code and hands them back when the window closes
 * with Select. SelectGEMEquivalentCodes builds the mapping list, runs the form over it and copies
 * the ticked codes out. The list box itself holds empty items, one per line of the mapping list,
 * and LineDrawer fetches text, indent and tick state by row number at each paint. Mouse and
 * keyboard both end in LineClicked, which changes the mapping list, repaints and updates the
 * Select button. The form keeps a reference to the list, so the list must outlive it and keep its
 * line count while shown.
 */
#include "reference/codes/icd/gem_chooser_form.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "core/gui/form_controls.h"
#include "core/gui/owner_drawn_rows.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"
#include "platform/qtgui/text_room.h"

namespace reference::codes {
namespace {

class LineDrawer : public QStyledItemDelegate {
 public:
  LineDrawer(TfrmICDGEM& form, int height) : QStyledItemDelegate(&form), form_(form), height_(height) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), height_};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int row = index.row();
    const GEMMappingList& list = form_.List();
    // A row without a line in the mapping list is left undrawn instead of being read past the end.
    if (row < 0 || row >= static_cast<int>(list.Lines().size())) return;
    const GEMLine& line = list.Lines()[static_cast<std::size_t>(row)];
    const QRect r = option.rect;
    // Always drawn unselected.
    p->fillRect(r, option.palette.color(QPalette::Base));
    p->setPen(option.palette.color(QPalette::Text));
    p->setFont(option.font);
    const int indent = list.Indent(row);
    if (line.Item >= 0) {
      const TGEMListItem& item = list.Items()[static_cast<std::size_t>(line.Item)];
      // With the row starting at 0, a single code (indent 10) has its check picture at 13, code at
      // 30 and description at 90; a combination code (indent 30) has them at 33, 50 and 110.
      const QPixmap check = (item.Checked ? form_.ImageCheckOn : form_.ImageCheckOff)->pixmap();
      p->drawPixmap(r.left() + indent + 3, r.top() + (r.height() - check.height() + 1) / 2, check);
      p->drawText(QRect(r.left() + indent + 20, r.top(), 60, r.height()), Qt::AlignLeft | Qt::AlignTop,
                  platform::fromAnsi(item.Code));
      p->drawText(QRect(r.left() + indent + 80, r.top(), r.width() - indent - 80, r.height()),
                  Qt::AlignLeft | Qt::AlignTop, platform::fromAnsi(item.Description));
    } else {
      p->drawText(QRect(r.left() + indent, r.top(), r.width() - indent, r.height()), Qt::AlignLeft | Qt::AlignTop,
                  platform::fromAnsi(line.Text));
    }
    // As selection is not painted, this dotted frame is what shows the current row. The outline is
    // pulled in by one pixel because drawRect draws its right and bottom edges one pixel beyond
    // the rectangle's size.
    if (option.state & QStyle::State_HasFocus) {
      p->setPen(QPen(option.palette.color(QPalette::Text), 1, Qt::DotLine));
      p->drawRect(r.adjusted(0, 0, -1, -1));
    }
  }

 private:
  TfrmICDGEM& form_;
  int height_;
};

// Created on first use. While it is empty the form is shown with exec().
std::function<int(TfrmICDGEM&)>& ChooserExec() {
  static std::function<int(TfrmICDGEM&)> exec;
  return exec;
}

}  // namespace

// Calls OnClick after the base class has moved the row, and not at all when the key left it where
// it was. The handler toggles, so moving onto a ticked line unticks it.
void TGEMListBox::keyPressEvent(QKeyEvent* event) {
  const int before = currentRow();
  QListWidget::keyPressEvent(event);
  if (currentRow() != before && OnClick) OnClick(currentRow());
}

TfrmICDGEM::TfrmICDGEM(GEMMappingList& list, QWidget* parent) : QDialog(parent), list_(list) {
  setObjectName(QStringLiteral("frmICDGEM"));
  setWindowTitle(QStringLiteral("ICD-10 General Equivalence Mapping Selection"));
  setProperty("HelpContext", 66);
  // The two labels stay hidden; they just hold the pictures that LineDrawer paints.
  ImageCheckOn = new QLabel(this);
  ImageCheckOn->setObjectName(QStringLiteral("ImageCheckOn"));
  ImageCheckOn->setPixmap(core::gui::CheckBoxPixmap(core::gui::CheckBoxPicture::On));
  ImageCheckOn->hide();
  ImageCheckOff = new QLabel(this);
  ImageCheckOff->setObjectName(QStringLiteral("ImageCheckOff"));
  ImageCheckOff->setPixmap(core::gui::CheckBoxPixmap(core::gui::CheckBoxPicture::Off));
  ImageCheckOff->hide();

  icdSelListbox = new TGEMListBox(this);
  icdSelListbox->setObjectName(QStringLiteral("icdSelListbox"));
  icdSelListbox->setUniformItemSizes(true);
  // Measured once from the list box's font and used for all rows, in keeping with the uniform item
  // sizes set above.
  const int height = icdSelListbox->fontMetrics().boundingRect(QStringLiteral("A Test String")).height() + 2;
  icdSelListbox->setItemDelegate(new LineDrawer(*this, height));
  for (std::size_t i = 0; i < list.Lines().size(); ++i) icdSelListbox->addItem(QString());
  icdSelListbox->OnClick = [this](int row) { platform::guarded([&] { LineClicked(row); }); };
  connect(icdSelListbox, &QListWidget::clicked, this,
          platform::guardedSlot([this](const QModelIndex& index) { LineClicked(index.row()); }));

  BtnSelect = new QPushButton(QStringLiteral("&Select"), this);
  BtnSelect->setObjectName(QStringLiteral("BtnSelect"));
  BtnClose = new QPushButton(QStringLiteral("&Cancel"), this);
  BtnClose->setObjectName(QStringLiteral("BtnClose"));
  connect(BtnSelect, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnSelect);
  buttons->addWidget(BtnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(icdSelListbox, 1);
  layout->addLayout(buttons);
  setMinimumSize(400, 200);
  core::gui::ScaleFormConstraints(this, logicalDpiY());
  platform::KeepTextsWhole(this);
  // Comes after the minimum has been set and adjusted, so that a larger minimum wins: 600 by 300
  // would open at 600 by 360.
  resize(std::max(minimumWidth(), 560), std::max(minimumHeight(), 360));
  SetSelectButton();
}

// One tick can clear ticks on other lines, so the whole viewport is repainted, not just the
// clicked row.
void TfrmICDGEM::LineClicked(int line) {
  list_.Tick(line);
  icdSelListbox->viewport()->update();
  SetSelectButton();
}

void TfrmICDGEM::SetSelectButton() { BtnSelect->setEnabled(list_.SelectEnabled()); }

void TfrmICDGEM::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Focus goes to the list on the first show; later shows leave it alone.
  if (!firstActivation_) return;
  firstActivation_ = false;
  SetSelectButton();
  icdSelListbox->setFocus();
}

void SetGEMChooserExec(std::function<int(TfrmICDGEM&)> exec) { ChooserExec() = std::move(exec); }

bool SelectGEMEquivalentCodes(const TICDGEMSelectionOptions& Options, TICDGEMSelectionResults& Results) {
  // Cleared before the window opens, so Cancel returns empty results and FillResults starts
  // counting from 0.
  ClearGEMResults(Results);
  GEMMappingList list;
  list.Build(Options);
  TfrmICDGEM form(list);
  // A replacement's return value is read like that of exec(): anything but QDialog::Accepted
  // counts as Cancel.
  const int result = ChooserExec() ? ChooserExec()(form) : form.exec();
  if (result != QDialog::Accepted) return false;
  list.FillResults(Results);
  return true;
}

}  // namespace reference::codes
