/*
 * Plans a submission payer choice, passes it to whichever dialog is installed and checks the
 * answer. SelectSubmissionPayer goes through SelectSubmissionPayerEx, which has PlanSubPayerSelect
 * settle texts, group and preselection before the dialog runs. The dialog sits in one program-wide
 * slot, so it has to be installed before the first choice. SubmissionPayerChoices serves the
 * caller on both sides of the call: it builds the texts and leads the index back to a slot.
 */
#include "claims/payer_select/sub_payer_select.h"

#include <utility>

#include "platform/interaction/interaction.h"

namespace claims::payer_select {

namespace {

SubPayerSelectDialog& InstalledDialog() {
    static SubPayerSelectDialog dialog;
    return dialog;
}

// Drops blanks only, not tabs; a text of nothing but blanks becomes empty.
std::string TrimRight(const std::string& text) {
    const auto end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

}  // namespace

SubPayerSelectSetup PlanSubPayerSelect(const std::string& Payer1, const std::string& Payer2,
                                       const std::string& Payer3, const std::string& LabelText,
                                       const std::string& ErrorText, bool NoCancel, int DefaultIndex) {
    SubPayerSelectSetup setup;
    if (!LabelText.empty()) setup.Message = LabelText;
    if (!ErrorText.empty()) setup.MustSelectText = ErrorText;
    setup.CancelVisible = !NoCancel;
    setup.ThreePayers = !Payer3.empty();
    setup.Items = setup.ThreePayers ? std::vector<std::string>{Payer1, Payer2, Payer3}
                                    : std::vector<std::string>{Payer1, Payer2};
    // A default outside the items on offer leaves Preselected at -1: index 2 is valid with three
    // payers, but selects nothing with two.
    if (DefaultIndex >= 0 && DefaultIndex < static_cast<int>(setup.Items.size())) setup.Preselected = DefaultIndex;
    return setup;
}

bool SubPayerCloseAllowed(bool ClosingWithOk, int SelectedIndex, const std::string& MustSelectText) {
    if (!ClosingWithOk || SelectedIndex >= 0) return true;
    platform::currentInteraction().message(MustSelectText, platform::MessageKind::error);
    return false;
}

SubPayerSelectDialog SetSubPayerSelectDialog(SubPayerSelectDialog dialog) {
    // Handing back the previous dialog lets a caller put it in again later.
    return std::exchange(InstalledDialog(), std::move(dialog));
}

int SelectSubmissionPayer(const std::string& Payer1, const std::string& Payer2, const std::string& Payer3,
                          int DefaultIndex) {
    return SelectSubmissionPayerEx(Payer1, Payer2, Payer3, "", "", false, DefaultIndex);
}

int SelectSubmissionPayerEx(const std::string& Payer1, const std::string& Payer2, const std::string& Payer3,
                            const std::string& LabelText, const std::string& ErrorText, bool NoCancel,
                            int DefaultIndex) {
    const SubPayerSelectSetup setup =
        PlanSubPayerSelect(Payer1, Payer2, Payer3, LabelText, ErrorText, NoCancel, DefaultIndex);
    if (!InstalledDialog()) return -1;
    const int chosen = InstalledDialog()(setup);
    // Only an index of the group on show leads back to a payer.
    return chosen >= 0 && chosen < static_cast<int>(setup.Items.size()) ? chosen : -1;
}

// Both lists grow together, so one index serves both. If the second candidate comes from slot 3
// with the ID "P101  ", its text starts "P101 - " and SlotOf(1) gives 3.
void SubmissionPayerChoices::Add(int Slot, const std::string& PayerId, const std::string& PayerName) {
    texts_.push_back(TrimRight(PayerId) + " - " + TrimRight(PayerName));
    slots_.push_back(Slot);
}

std::string SubmissionPayerChoices::Text(int Index) const {
    return Index >= 0 && Index < Count() ? texts_[static_cast<std::size_t>(Index)] : std::string();
}

int SubmissionPayerChoices::SlotOf(int Index) const {
    return Index >= 0 && Index < Count() ? slots_[static_cast<std::size_t>(Index)] : 0;
}

}  // namespace claims::payer_select
