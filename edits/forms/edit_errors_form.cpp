/*
 * Shows the edit error list in a modal window and reports which entry the user picked.
 * ShowEditErrorList builds the dialog, fills it, runs it and then reads the choice. The list box
 * rows and lines_ run in parallel: the delegate finds a row's icon through lines_, the choice is
 * mapped back to its entry through it, and copying takes its text from it. Anything that adds,
 * removes or sorts rows must therefore change both together.
 */
#include "edits/forms/edit_errors_form.h"

#include <QApplication>
#include <QBitmap>
#include <QClipboard>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/gui/form_controls.h"
#include "core/forms/form_helpers.h"
#include "core/gui/widget_hint.h"
#include "edits/forms/edit_error_list.h"
#include "platform/qtgui/form_events.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"

namespace edits {
namespace {

constexpr int kDesignWidth = 480;
constexpr int kDesignHeight = 300;
constexpr int kIconLeft = 6;
constexpr int kTextLeft = 24;
// Used both as the layout margin and in FillErrorList's estimate of the list box width, so the two
// stay in agreement: a window 480 wide leaves 472.
constexpr int kClientBorder = 4;

// The icons are drawn on olive, the transparent colour of the program's images.
QPixmap programImage(const char* resource) {
  QPixmap image(QString::fromLatin1(resource));
  // MaskInColor makes the pixels of the given colour transparent. An image that failed to load has
  // nothing to mask and is returned null.
  if (!image.isNull()) image.setMask(image.createMaskFromColor(QColor(0x80, 0x80, 0x00), Qt::MaskInColor));
  return image;
}

QLabel* imageLabel(QWidget* parent, const char* name, const QPixmap& image) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setPixmap(image);
  // A null image still gets a 16 by 16 label, so the legend keeps its place in the grid.
  label->setFixedSize(image.isNull() ? QSize(16, 16) : image.size());
  return label;
}

}  // namespace

// Draws a line as the list box's owner: the icon 6 pixels in, the text at
// 24, both centred in the fixed item height.
class TfrmEditErrors::LineDelegate : public QStyledItemDelegate {
 public:
  // The form is the QObject parent and owns the delegate, so the plain pointer back to it needs no
  // cleanup.
  explicit LineDelegate(TfrmEditErrors* form) : QStyledItemDelegate(form), form_(form) {}

  // Shared by all rows and changed by ApplyScreenDensity; rows already laid out take a new value
  // only after another layout.
  int itemHeight = kEditErrorItemHeight;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QRect rect = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(rect, selected ? option.palette.highlight() : option.palette.base());
    const auto row = static_cast<std::size_t>(index.row());
    // The text comes from the list item and only the icon from lines_, so a row with no line there
    // is still drawn, without an icon.
    if (row < form_->lines_.size()) {
      const EditErrorLine& line = form_->lines_[row];
      const QPixmap icon = line.IsFatalLine  ? form_->ListImage->pixmap()
                           : line.IsInfoLine ? form_->ListImageInfo->pixmap()
                                             : QPixmap();
      if (!icon.isNull())
        painter->drawPixmap(rect.left() + kIconLeft, rect.top() + (rect.height() - icon.height()) / 2, icon);
    }
    const QFontMetrics metrics(option.font);
    painter->setFont(option.font);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    // drawText at a point takes the baseline, not the top, hence the ascent added below. In a
    // 20-pixel row with a font height of 16 and an ascent of 13, the top is 2 and the baseline 15.
    const int textTop = rect.top() + (rect.height() - metrics.height()) / 2;
    painter->drawText(QPoint(rect.left() + kTextLeft, textTop + metrics.ascent()),
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Starts from the same text offset as paint, so the icon's space is included in the width.
    return {kTextLeft + QFontMetrics(option.font).horizontalAdvance(index.data(Qt::DisplayRole).toString()),
            itemHeight};
  }

 private:
  TfrmEditErrors* form_;
};

TfrmEditErrors::TfrmEditErrors(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("frmEditErrors"));
  setWindowTitle(QStringLiteral("Edit Validation Errors List"));
  setProperty("HelpContext", kEditErrorsHelpContext);

  PanelClient = new QFrame(this);
  PanelClient->setObjectName(QStringLiteral("PanelClient"));
  auto* client = new QVBoxLayout(PanelClient);
  client->setContentsMargins(kClientBorder, kClientBorder, kClientBorder, kClientBorder);
  EditErrorListBox = new QListWidget(PanelClient);
  EditErrorListBox->setObjectName(QStringLiteral("EditErrorListBox"));
  EditErrorListBox->setSelectionMode(QAbstractItemView::SingleSelection);
  EditErrorListBox->setUniformItemSizes(true);
  // The delegate fills unselected rows with this Base colour, so the rows turn white along with
  // the empty part of the box.
  QPalette white = EditErrorListBox->palette();
  white.setColor(QPalette::Base, Qt::white);
  EditErrorListBox->setPalette(white);
  QFont listFont = EditErrorListBox->font();
  listFont.setPointSize(10);
  EditErrorListBox->setFont(listFont);
  delegate_ = new LineDelegate(this);
  EditErrorListBox->setItemDelegate(delegate_);
  client->addWidget(EditErrorListBox);

  PanelBottom = new QFrame(this);
  PanelBottom->setObjectName(QStringLiteral("PanelBottom"));
  const QPixmap fatal = programImage(":/edits/fatal.png");
  // This label and ListImageInfo stay hidden: they only hold the pixmaps that the delegate draws.
  // The visible legend has a label of its own with the same fatal image.
  ListImage = imageLabel(PanelBottom, "ListImage", fatal);
  ListImage->hide();
  ListImageInfo = imageLabel(PanelBottom, "ListImageInfo", programImage(":/edits/info.png"));
  ListImageInfo->hide();
  ImageFatalLegend = imageLabel(PanelBottom, "ImageFatalLegend", fatal);
  lblFatalLegend = new QLabel(QStringLiteral("Indicates that error must be corrected before saving."), PanelBottom);
  lblFatalLegend->setObjectName(QStringLiteral("lblFatalLegend"));
  lblDoubleClickHint = new QLabel(QStringLiteral("Double-click error to jump to the corresponding field."), PanelBottom);
  lblDoubleClickHint->setObjectName(QStringLiteral("lblDoubleClickHint"));
  BtnCopyToClipboard = new QToolButton(PanelBottom);
  BtnCopyToClipboard->setObjectName(QStringLiteral("BtnCopyToClipboard"));
  BtnCopyToClipboard->setIcon(QIcon(programImage(":/edits/copy.png")));
  BtnCopyToClipboard->setAutoRaise(true);
  BtnCopyToClipboard->setFocusPolicy(Qt::NoFocus);  // a speed button takes no focus
  BtnCopyToClipboard->setFixedSize(28, 25);
  core::gui::setHint(BtnCopyToClipboard,
                     QStringLiteral("Copy edit validation errors to Windows clipboard (can also type \"<CTRL>C\" to copy)"));
  BtnClose = new QPushButton(QStringLiteral("&Close"), PanelBottom);
  BtnClose->setObjectName(QStringLiteral("BtnClose"));
  // A QPushButton in a dialog is auto-default unless told otherwise, and Enter in the list would
  // then press Close.
  BtnClose->setAutoDefault(false);
  BtnClose->setFixedSize(75, 25);

  auto* bottom = new QGridLayout(PanelBottom);
  bottom->setContentsMargins(8, 4, 8, 6);
  bottom->setHorizontalSpacing(6);
  bottom->addWidget(ImageFatalLegend, 0, 0);
  bottom->addWidget(lblFatalLegend, 0, 1);
  bottom->addWidget(lblDoubleClickHint, 1, 0, 1, 2);
  bottom->addWidget(BtnCopyToClipboard, 0, 2, 2, 1, Qt::AlignVCenter);
  bottom->addWidget(BtnClose, 0, 3, 2, 1, Qt::AlignVCenter);
  // The legend text column takes the spare width, which keeps the two buttons at the right edge
  // when the window is widened.
  bottom->setColumnStretch(1, 1);

  auto* form = new QVBoxLayout(this);
  form->setContentsMargins(0, 0, 0, 0);
  form->setSpacing(0);
  form->addWidget(PanelClient, 1);
  form->addWidget(PanelBottom);

  // Key preview: Ctrl+C copies the whole list wherever the focus is.
  events_ = new platform::FormEvents(this);
  events_->setKeyPreview(true);
  events_->setOnKeyDown([this](QKeyEvent& key) {
    // The keypad flag is masked out and the rest must be exactly Ctrl, so Ctrl+Shift+C does not
    // copy.
    if (key.key() != Qt::Key_C || (key.modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier) return false;
    CopyToClipboard();
    return true;
  });
  connect(BtnCopyToClipboard, &QToolButton::clicked, this, platform::guardedAction([this] { CopyToClipboard(); }));
  // Rejecting leaves a result other than Accepted, which ChosenEntryIndex turns into -1.
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);  // the cancel button
  connect(EditErrorListBox, &QListWidget::itemDoubleClicked, this,
          platform::guardedAction([this] { EditErrorListBoxDblClick(); }));

  resize(kDesignWidth, kDesignHeight);
  const QScreen* screen = this->screen();
  // Has to follow the creation of the list box and the delegate, since it uses both. Without a
  // screen it assumes 96, the density that leaves the item height at its constant.
  ApplyScreenDensity(screen ? static_cast<int>(screen->logicalDotsPerInch()) : 96);
}

TfrmEditErrors::~TfrmEditErrors() = default;

// Goes back to the unscaled item height and minimum size before adjusting them, so a repeated call
// does not scale values that were already scaled. Above 96 the row follows the font instead: a
// font height of 21 gives rows of 25.
void TfrmEditErrors::ApplyScreenDensity(int pixelsPerInch) {
  delegate_->itemHeight = kEditErrorItemHeight;
  if (pixelsPerInch > 96) delegate_->itemHeight = QFontMetrics(EditErrorListBox->font()).height() + 4;
  setMinimumSize(kEditErrorsMinWidth, kEditErrorsMinHeight);
  core::gui::ScaleFormConstraints(this, pixelsPerInch);
  // Rows already in the list keep their old height until they are laid out again.
  EditErrorListBox->doItemsLayout();
}

void TfrmEditErrors::FillErrorList(const TEditValidationList& list) {
  EditErrorListBox->clear();
  lines_ = BuildEditErrorLines(list);
  // Measured with the list box's own font, so the widest line is known before the window is shown;
  // the constructor must have set that font by now.
  const QFontMetrics metrics(EditErrorListBox->font());
  int largest = 0;
  for (const EditErrorLine& line : lines_) {
    const QString text = platform::fromAnsi(line.Text);
    EditErrorListBox->addItem(text);
    largest = std::max(largest, metrics.horizontalAdvance(text));
  }
  // The list box fills the client panel inside its border (a window not yet
  // shown has not laid out its children).
  const int listBoxWidth = width() - 2 * kClientBorder;
  const QScreen* screen = this->screen();
  // The available geometry leaves out areas such as the task bar, so the window is centred in the
  // usable part of the screen. The fixed rectangle serves only when there is no screen.
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const EditErrorWindowPlacement place = PlaceEditErrorWindow(width(), height(), listBoxWidth, largest, area.left(),
                                                              area.top(), area.width(), area.height());
  resize(place.width, height());
  move(place.left, place.top);
}

// Meaningful only after the dialog has closed, as it depends on the dialog's result. Several rows
// may lead to one entry: if entry 0 has two messages and entry 1 has one, rows 0 and 1 give 0 and
// row 2 gives 1.
int TfrmEditErrors::ChosenEntryIndex() const {
  if (result() != QDialog::Accepted) return -1;
  const QListWidgetItem* item = EditErrorListBox->currentItem();
  // In Qt an item can be current without being selected, so both are checked before it counts as a
  // choice.
  if (!item || !item->isSelected()) return -1;
  const int row = EditErrorListBox->row(item);
  return row < 0 ? -1 : lines_[static_cast<std::size_t>(row)].EntryIndex;
}

// Only closes the dialog; the double-clicked row stays the current item and is read from the list
// box afterwards.
void TfrmEditErrors::EditErrorListBoxDblClick() { accept(); }

void TfrmEditErrors::CopyToClipboard() {
  // A call that arrives while a copy is still running is dropped.
  if (copying_) return;
  copying_ = true;
  // Clears the flag on every way out, also when building the text throws; otherwise all later
  // copies would be ignored.
  struct Release {
    bool& flag;
    ~Release() { flag = false; }
  } release{copying_};
  QApplication::clipboard()->setText(platform::fromAnsi(EditErrorClipboardText(lines_)));
}

// The choice must be read after exec returns and while the form still exists, because it comes
// from the list box. The index refers to the list as it was passed, so the caller should use it
// before reordering the list. An empty list still opens the window and gives -1.
int ShowEditErrorList(const TEditValidationList& list, QWidget* parent) {
  TfrmEditErrors form(parent);
  form.FillErrorList(list);
  form.exec();
  return form.ChosenEntryIndex();
}

}  // namespace edits
