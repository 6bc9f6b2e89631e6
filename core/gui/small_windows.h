// The small windows the whole program shares: audit information, a one-line
// prompt, a progress notice and a text viewer.
#pragma once

#include "platform/delphi/date_time.h"

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace core::gui {

class TfrmAuditInformation : public QDialog {
public:
    explicit TfrmAuditInformation(QWidget* parent = nullptr);
    void reject() override { accept(); }  // OK is the cancel button too

    QLabel* lblAddDate;
    QLabel* lblChgDate;
    QLabel* lblUserID;
    QPushButton* BtnOK;
};

// A date as the audit window shows it, or `none` when it is 0 or no date.
QString auditDateText(platform::delphi::TDateTime value, const QString& none);

// Fills the audit window and shows it modally.
void ShowAuditInformation(const std::string& UserID, platform::delphi::TDateTime AddDate,
                          platform::delphi::TDateTime ChangeDate, QWidget* parent = nullptr);

class TfrmSimplePrompt : public QDialog {
public:
    explicit TfrmSimplePrompt(QWidget* parent = nullptr);

    std::string PromptCaption;
    std::string PromptText;
    bool UpperCaseInput = false;
    bool SelectAllInput = false;
    int InputMaxLength = 0;  // 0: no limit
    std::string InputValue;

    void setVisible(bool visible) override;

    QLabel* lblPrompt;
    QLineEdit* txtPrompt;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool firstActivation_ = true;
    bool placeCaret_ = false;
};

class TfrmSimpleProgress : public QDialog {
public:
    explicit TfrmSimpleProgress(QWidget* parent = nullptr);

    QLabel* lblProgress1;
    QLabel* lblProgress2;
    QLabel* lblProgress3;
};

class TfrmSimpleMemo : public QDialog {
public:
    explicit TfrmSimpleMemo(QWidget* parent = nullptr);

    QWidget* BtnPanel;
    QPushButton* BtnOK;
    QWidget* MemoPanel;
    QPlainTextEdit* SimpleMemo;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void centreButton();
};

}  // namespace core::gui
