// The submission payer dialog TfrmSubPayerSelect: a message, one radio group
// of two or three payer texts, OK and Cancel. Made for one choice and freed
// before the choice returns.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "claims/payer_select/sub_payer_select.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace claims::payer_select {

class TfrmSubPayerSelect : public QDialog {
public:
    explicit TfrmSubPayerSelect(QWidget* parent = nullptr);

    // Fills the controls for one call and sizes the window to the panels on show.
    void Setup(const SubPayerSelectSetup& setup);
    // The selected item of the group on show, -1 when none.
    int ItemIndex() const;
    // Item i of the three-item or the two-item group.
    QRadioButton* Item(bool threePayers, int i) const;

    QWidget* PanelMessage;
    QLabel* lblMessage;
    QWidget* PanelThreePayers;
    QGroupBox* rgThreePayers;
    QWidget* PanelTwoPayers;
    QGroupBox* rgTwoPayers;
    QWidget* PanelButtons;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;
    std::string MustSelectText = kDefaultMustSelectText;

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QButtonGroup* VisibleGroup() const;
    void PlaceButtons();

    std::vector<QRadioButton*> three_, two_;
    QButtonGroup* threeGroup_;
    QButtonGroup* twoGroup_;
    bool threePayers_ = false;
};

// Runs the dialog for one setup: the chosen index, or -1.
int RunSubPayerSelect(const SubPayerSelectSetup& setup);

// Puts the dialog behind SelectSubmissionPayer and SelectSubmissionPayerEx
// (program start).
void InstallSubPayerSelectDialog();

// Test stand-in for the modal loop; empty: exec().
void SetSubPayerSelectExec(std::function<int(TfrmSubPayerSelect&)> exec);

}  // namespace claims::payer_select
