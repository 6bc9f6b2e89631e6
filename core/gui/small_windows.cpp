/*
 * Builds the small shared dialogs in code and moves text between their widgets and the caller's
 * plain strings. The audit window is filled and run by one function, while the prompt, progress
 * and memo windows are created by the caller, who sets public fields or widgets around showing
 * them. For the prompt the order matters: its fields are set after construction and read when it
 * is first shown, and the typed answer is back in the same object once OK closes it. Strings cross
 * between the program's ANSI text and Qt's through the platform conversion helpers.
 */
#include "core/gui/small_windows.h"

#include "platform/delphi/format_date_time.h"
#include "platform/qtgui/upper_case.h"
#include "platform/qtgui/one_line_entry.h"
#include "platform/qttext/qttext.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace core::gui {

namespace {

// A null name leaves the label without an object name, as for the fixed captions. The parent owns
// the widget, so nothing here has to delete it.
QLabel* label(QWidget* parent, const char* name, const QString& text = {}) {
    auto* l = new QLabel(text, parent);
    if (name) l->setObjectName(QString::fromLatin1(name));
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

}  // namespace

// ----------------------------------------------------------- audit window

TfrmAuditInformation::TfrmAuditInformation(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmAuditInformation"));
    setWindowTitle(QStringLiteral("Audit Information"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(label(this, nullptr, QStringLiteral("Added:")), 0, 0);
    grid->addWidget(label(this, nullptr, QStringLiteral("Last Changed:")), 1, 0);
    grid->addWidget(label(this, nullptr, QStringLiteral("User ID:")), 2, 0);
    lblAddDate = label(this, "lblAddDate");
    lblChgDate = label(this, "lblChgDate");
    lblUserID = label(this, "lblUserID");
    grid->addWidget(lblAddDate, 0, 1);
    grid->addWidget(lblChgDate, 1, 1);
    grid->addWidget(lblUserID, 2, 1);
    BtnOK = button(this, "BtnOK", QStringLiteral("OK"));
    BtnOK->setDefault(true);
    grid->addWidget(BtnOK, 3, 0, 1, 2, Qt::AlignHCenter);
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
}

// The tests run left to right, so an infinite or NaN value is turned away before the decoder sees
// it. The catch covers a value that decodes but fails in formatting: the window then shows `none`
// instead of passing on an exception.
QString auditDateText(platform::delphi::TDateTime value, const QString& none) {
    if (value == 0 || !std::isfinite(value) || !platform::delphi::TryDecodeDate(value)) return none;
    try {
        return platform::fromAnsi(platform::delphi::DateToStr(value));
    } catch (...) {
        return none;
    }
}

void ShowAuditInformation(const std::string& UserID, platform::delphi::TDateTime AddDate,
                          platform::delphi::TDateTime ChangeDate, QWidget* parent) {
    TfrmAuditInformation form(parent);
    form.lblAddDate->setText(auditDateText(AddDate, QStringLiteral("(unspecified)")));
    form.lblChgDate->setText(auditDateText(ChangeDate, QStringLiteral("(unmodified)")));
    form.lblUserID->setText(platform::fromAnsi(UserID));
    form.exec();
}

// ----------------------------------------------------------------- prompt

TfrmSimplePrompt::TfrmSimplePrompt(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSimplePrompt"));
    auto* layout = new QVBoxLayout(this);
    lblPrompt = label(this, "lblPrompt");
    txtPrompt = new QLineEdit(this);
    txtPrompt->setObjectName(QStringLiteral("txtPrompt"));
    // The letter case is asked for through a callback, because UpperCaseInput still has its
    // default here; the caller sets it after construction.
    platform::KeepOneLine(txtPrompt, [this] {
        return UpperCaseInput ? platform::LetterCase::Upper : platform::LetterCase::AsTyped;
    });
    layout->addWidget(lblPrompt);
    layout->addWidget(txtPrompt);
    auto* buttons = new QHBoxLayout;
    BtnOK = button(this, "BtnOK", QStringLiteral("OK"));
    BtnOK->setDefault(true);
    BtnCancel = button(this, "BtnCancel", QStringLiteral("Cancel"));
    // Without this, Cancel would become the default button when it gets the focus, and Enter would
    // cancel; now Enter stays with OK.
    BtnCancel->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);
    // InputValue is stored before accept() ends the dialog, so the caller can read it as soon as
    // exec() returns. Cancel never writes it, so the caller's starting value survives.
    connect(BtnOK, &QPushButton::clicked, this, [this] {
        InputValue = platform::toAnsi(txtPrompt->text());
        accept();
    });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Copies the caller's fields into the widgets on the first show only; showing the same dialog
// again keeps what was typed.
void TfrmSimplePrompt::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!firstActivation_) return;
    firstActivation_ = false;
    setWindowTitle(platform::fromAnsi(PromptCaption));
    lblPrompt->setText(platform::fromAnsi(PromptText));
    if (UpperCaseInput) txtPrompt->setValidator(new platform::UpperCaseValidator(txtPrompt));
    // Zero or a negative length means Qt's usual 32767. The limit is set before the text, so a
    // longer starting value is cut: with 5, "ABCDEFG" appears as "ABCDE".
    txtPrompt->setMaxLength(InputMaxLength > 0 ? InputMaxLength : 32767);
    txtPrompt->setText(platform::fromAnsi(InputValue));
    txtPrompt->setFocus();
    placeCaret_ = true;
}

// The dialog gives its first control a tab-style focus once shown, which
// selects the whole text; the caret is placed after that.
void TfrmSimplePrompt::setVisible(bool visible) {
    // The base call runs showEvent, which sets placeCaret_, so the flag can only be tested
    // afterwards. It is cleared at once, and later shows leave the caret alone.
    QDialog::setVisible(visible);
    if (!visible || !placeCaret_) return;
    placeCaret_ = false;
    if (SelectAllInput)
        txtPrompt->selectAll();
    else
        txtPrompt->setCursorPosition(static_cast<int>(txtPrompt->text().size()));
}

// --------------------------------------------------------------- progress

TfrmSimpleProgress::TfrmSimpleProgress(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    // The window flags leave out a close button and the labels start empty; the code showing the
    // window sets their text.
    setObjectName(QStringLiteral("frmSimpleProgress"));
    setWindowTitle(QStringLiteral("Progress"));
    auto* layout = new QVBoxLayout(this);
    lblProgress1 = label(this, "lblProgress1");
    lblProgress2 = label(this, "lblProgress2");
    lblProgress3 = label(this, "lblProgress3");
    for (QLabel* l : {lblProgress1, lblProgress2, lblProgress3}) {
        l->setAlignment(Qt::AlignCenter);
        layout->addWidget(l);
    }
    setMinimumWidth(320);
}

// ------------------------------------------------------------------- memo

TfrmSimpleMemo::TfrmSimpleMemo(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmSimpleMemo"));
    setMinimumSize(360, 240);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MemoPanel = new QWidget(this);
    MemoPanel->setObjectName(QStringLiteral("MemoPanel"));
    auto* memoLayout = new QVBoxLayout(MemoPanel);
    SimpleMemo = new QPlainTextEdit(MemoPanel);
    SimpleMemo->setObjectName(QStringLiteral("SimpleMemo"));
    SimpleMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoLayout->addWidget(SimpleMemo);
    BtnPanel = new QWidget(this);
    BtnPanel->setObjectName(QStringLiteral("BtnPanel"));
    BtnPanel->setFixedHeight(41);
    BtnOK = button(BtnPanel, "BtnOK", QStringLiteral("OK"));
    BtnOK->setDefault(true);
    // The x of 0 is provisional, as centreButton replaces it on resize. The y centres the button
    // in the 41-pixel panel: 8 above, 25 high, 8 below.
    BtnOK->setGeometry(0, 8, 75, 25);
    layout->addWidget(MemoPanel, 1);
    layout->addWidget(BtnPanel);
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    resize(480, 320);
}

// Only x changes. With a panel 480 wide and a button 75 wide, x is 405 / 2 = 202 in whole pixels.
void TfrmSimpleMemo::centreButton() { BtnOK->move((BtnPanel->width() - BtnOK->width()) / 2, BtnOK->y()); }

void TfrmSimpleMemo::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The layout sizes the panel on the same resize; settle it first.
    if (layout()) layout()->activate();
    centreButton();
}

}  // namespace core::gui
