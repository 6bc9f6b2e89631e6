/*
 * Builds the submission payer dialog and runs it for a single choice. The constructor makes both
 * radio groups; Setup then shows one of them, fills it and fixes the window size, so it has to run
 * before the dialog opens. OK, Cancel and the window's close button all end in done(), which can
 * refuse to close. RunSubPayerSelect ties these steps together and turns the result into an index,
 * and InstallSubPayerSelectDialog puts it behind the calls that know nothing of Qt.
 */
#include "claims/payer_select/qt/sub_payer_select_form.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "platform/qtgui/guarded.h"
#include "platform/qtgui/text_room.h"
#include "platform/qttext/qttext.h"

namespace claims::payer_select {

namespace {

constexpr int kLeastClientWidth = 440;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 8;
constexpr int kButtonPanelHeight = 41;
const char* const kGroupCaption = " Select Submission Payer ";

// Empty until SetSubPayerSelectExec fills it. Being a local static, it is built on first use and
// does not depend on the order in which the program's globals are set up.
std::function<int(TfrmSubPayerSelect&)>& ExecHook() {
    static std::function<int(TfrmSubPayerSelect&)> exec;
    return exec;
}

// A stored payer name may hold "&", which a button would take for its mnemonic.
QString ShownAsIs(const std::string& text) {
    QString shown = platform::fromAnsi(text);
    // "A & B" becomes "A && B", which the radio button draws as "A & B".
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return shown;
}

QWidget* Panel(QWidget* parent, const char* name) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    return panel;
}

// Makes one caption box with its radio buttons. The panel owns the box, and the box owns the
// buttons and the button group, so the pointers handed back through buttons and group must not be
// deleted by the caller.
QGroupBox* RadioGroup(QWidget* panel, const char* name, int items, std::vector<QRadioButton*>& buttons,
                      QButtonGroup*& group) {
    auto* box = new QGroupBox(QString::fromLatin1(kGroupCaption), panel);
    box->setObjectName(QString::fromLatin1(name));
    auto* boxLayout = new QVBoxLayout(box);
    group = new QButtonGroup(box);
    group->setExclusive(true);
    for (int i = 0; i < items; ++i) {
        auto* item = new QRadioButton(QStringLiteral("Payer %1").arg(i + 1), box);
        item->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(name)).arg(i));
        // The id is the item's index, which is what ItemIndex returns. Without an explicit id Qt
        // would hand out negative ones, starting at -2.
        group->addButton(item, i);
        boxLayout->addWidget(item);
        buttons.push_back(item);
    }
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(8, 0, 8, 8);
    panelLayout->addWidget(box);
    return box;
}

// The button panel keeps OK and Cancel side by side in its middle.
class ButtonPanel : public QWidget {
public:
    ButtonPanel(QWidget* parent, std::function<void()> place) : QWidget(parent), place_(std::move(place)) {}

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // The panel has no layout that would move its buttons, so they are placed again after
        // every change of its size.
        place_();
    }

private:
    std::function<void()> place_;
};

}  // namespace

TfrmSubPayerSelect::TfrmSubPayerSelect(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSubPayerSelect"));
    setWindowTitle(QStringLiteral("Submission Payer Selection"));
    // CustomizeWindowHint drops the default window decorations; only the title and the close
    // button are then asked for. The last flag gives the window a thin, fixed border on Windows.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    PanelMessage = Panel(this, "PanelMessage");
    lblMessage = new QLabel(PanelMessage);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    // Keeps a message that contains "<" from being read as rich text.
    lblMessage->setTextFormat(Qt::PlainText);
    lblMessage->setText(platform::fromAnsi(kDefaultSubPayerMessage));
    auto* messageLayout = new QVBoxLayout(PanelMessage);
    messageLayout->setContentsMargins(8, 8, 8, 8);
    messageLayout->addWidget(lblMessage);

    PanelThreePayers = Panel(this, "PanelThreePayers");
    rgThreePayers = RadioGroup(PanelThreePayers, "rgThreePayers", 3, three_, threeGroup_);
    PanelTwoPayers = Panel(this, "PanelTwoPayers");
    rgTwoPayers = RadioGroup(PanelTwoPayers, "rgTwoPayers", 2, two_, twoGroup_);

    PanelButtons = new ButtonPanel(this, [this] { PlaceButtons(); });
    PanelButtons->setObjectName(QStringLiteral("PanelButtons"));
    PanelButtons->setFixedHeight(kButtonPanelHeight);
    BtnOK = new QPushButton(QStringLiteral("OK"), PanelButtons);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), PanelButtons);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    // Cancel does not become the default button when it gets the focus, so Enter still means OK
    // there.
    BtnCancel->setAutoDefault(false);
    // The width grows with a wide font or style, while the height stays fixed because PlaceButtons
    // centres the row with the same constant.
    for (QPushButton* b : {BtnOK, BtnCancel})
        b->resize(std::max(kButtonWidth, b->sizeHint().width()), kButtonHeight);
    connect(BtnOK, &QPushButton::clicked, this, platform::guardedSlot([this](bool) { accept(); }));
    connect(BtnCancel, &QPushButton::clicked, this, platform::guardedSlot([this](bool) { reject(); }));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PanelMessage);
    layout->addWidget(PanelThreePayers);
    layout->addWidget(PanelTwoPayers);
    layout->addWidget(PanelButtons);
    PanelTwoPayers->hide();
}

void TfrmSubPayerSelect::Setup(const SubPayerSelectSetup& setup) {
    lblMessage->setText(platform::fromAnsi(setup.Message));
    MustSelectText = setup.MustSelectText;
    threePayers_ = setup.ThreePayers;
    PanelThreePayers->setVisible(threePayers_);
    PanelTwoPayers->setVisible(!threePayers_);
    std::vector<QRadioButton*>& items = threePayers_ ? three_ : two_;
    // Stops at the shorter of the two lists. An item without a text of its own keeps the "Payer 1"
    // style caption from the constructor.
    for (std::size_t i = 0; i < items.size() && i < setup.Items.size(); ++i) items[i]->setText(ShownAsIs(setup.Items[i]));
    // With -1 or an index past the group nothing is checked, and OK is then refused until the user
    // picks an item.
    if (setup.Preselected >= 0 && setup.Preselected < static_cast<int>(items.size()))
        items[static_cast<std::size_t>(setup.Preselected)]->setChecked(true);
    BtnCancel->setVisible(setup.CancelVisible);

    // Client height: the message panel, the payer panel on show and the
    // button panel; the width gives every payer text its room.
    platform::KeepTextsWhole(this);
    // Before the first show nothing has told the panels' layouts of the
    // items' new least widths.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w->layout()) w->layout()->invalidate();
        w->updateGeometry();
    }
    layout()->invalidate();
    // Recalculates at once, so that the minimum size read on the next line already counts the new
    // texts.
    layout()->activate();
    // The width is settled before the height because the message wraps and its height depends on
    // the width. A layout that needs 380 gets 440, one that needs 520 gets 520.
    const int width = std::max(kLeastClientWidth, layout()->minimumSize().width());
    setFixedSize(width, layout()->totalHeightForWidth(width));
    // Showing or hiding Cancel need not change the panel's size, so the buttons are placed here as
    // well and not only on a resize.
    PlaceButtons();
}

// Goes by the stored flag and not by what is visible: RunSubPayerSelect asks for the index after
// the dialog has closed, when neither panel is visible any more.
QButtonGroup* TfrmSubPayerSelect::VisibleGroup() const { return threePayers_ ? threeGroup_ : twoGroup_; }

int TfrmSubPayerSelect::ItemIndex() const { return VisibleGroup()->checkedId(); }

// Gives null for an index outside the group.
QRadioButton* TfrmSubPayerSelect::Item(bool threePayers, int i) const {
    const std::vector<QRadioButton*>& items = threePayers ? three_ : two_;
    return i >= 0 && i < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(i)] : nullptr;
}

void TfrmSubPayerSelect::PlaceButtons() {
    // In a panel 440 wide and 41 high the middle is 220 and the top 8. Cancel starts at 224, and
    // an OK button 75 wide runs from 141 to 216, which leaves the gap of 8 between them.
    const int middle = PanelButtons->width() / 2;
    const int top = (PanelButtons->height() - kButtonHeight) / 2;
    // Placed even while hidden, because OK takes over this position when it stands alone.
    BtnCancel->move(middle + kButtonGap / 2, top);
    // Alone, OK takes the place Cancel has beside it.
    if (BtnCancel->isHidden())
        BtnOK->move(BtnCancel->pos());
    else
        BtnOK->move(middle - kButtonGap / 2 - BtnOK->width(), top);
}

// Returning without the base call keeps the dialog open and its modal loop running. Only an
// accepting close with nothing selected is held back, after SubPayerCloseAllowed has shown the
// must-select text.
void TfrmSubPayerSelect::done(int result) {
    if (!SubPayerCloseAllowed(result == QDialog::Accepted, ItemIndex(), MustSelectText)) return;
    QDialog::done(result);
}

void TfrmSubPayerSelect::keyPressEvent(QKeyEvent* event) {
    // Esc is the Cancel button's key: without the button it does nothing.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && BtnCancel->isHidden()) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmSubPayerSelect::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        // The frame, title bar included, is centred in the part of the screen that taskbars leave
        // free. This happens on each show, after the base class has handled the event.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

// The index is read while the form still exists. Any result other than Accepted gives -1, even if
// an item was selected.
int RunSubPayerSelect(const SubPayerSelectSetup& setup) {
    TfrmSubPayerSelect form;
    form.Setup(setup);
    const int result = ExecHook() ? ExecHook()(form) : form.exec();
    return result == QDialog::Accepted ? form.ItemIndex() : -1;
}

void InstallSubPayerSelectDialog() { SetSubPayerSelectDialog(RunSubPayerSelect); }

void SetSubPayerSelectExec(std::function<int(TfrmSubPayerSelect&)> exec) { ExecHook() = std::move(exec); }

}  // namespace claims::payer_select
