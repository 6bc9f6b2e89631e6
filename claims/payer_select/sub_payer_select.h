// The submission payer choice: one of two or three payer texts, picked in a
// small modal dialog. The claim saves choose their submission payer with it
// and eligibility request entry the payer a request goes to. It knows
// nothing about claims: the caller hands over the texts and gets back the
// index of the chosen one. What the dialog shows is settled here; the window
// itself lives in the Qt layer, which installs itself behind these calls.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace claims::payer_select {

inline constexpr const char* kDefaultSubPayerMessage =
    "The following Payers specified in this claim handle the claim's Line of Business (LOB). "
    "Please select the Payer to which this claim is to be submitted.";
inline constexpr const char* kDefaultMustSelectText = "You must select a submission Payer or cancel the operation.";

// What the dialog shows for one call.
struct SubPayerSelectSetup {
    bool ThreePayers = false;         // the three-item group, else the two-item one
    std::vector<std::string> Items;   // the texts of the visible group's items
    int Preselected = -1;             // the item selected on opening; -1 none
    std::string Message = kDefaultSubPayerMessage;
    std::string MustSelectText = kDefaultMustSelectText;
    bool CancelVisible = true;
};

// An empty Payer3 makes it a two-way choice; an empty LabelText or ErrorText
// keeps the default text.
SubPayerSelectSetup PlanSubPayerSelect(const std::string& Payer1, const std::string& Payer2,
                                       const std::string& Payer3, const std::string& LabelText,
                                       const std::string& ErrorText, bool NoCancel, int DefaultIndex);

// The close query: a close with OK needs a chosen item, and otherwise shows
// the must-select text in an error box and keeps the dialog open. Any other
// close is allowed.
bool SubPayerCloseAllowed(bool ClosingWithOk, int SelectedIndex, const std::string& MustSelectText);

// Runs the dialog for a setup; the chosen index, or -1 when it ended other
// than with OK.
using SubPayerSelectDialog = std::function<int(const SubPayerSelectSetup&)>;

// Installs the dialog behind the two calls below and returns the one before.
// With none installed nobody can choose, and the calls answer -1.
SubPayerSelectDialog SetSubPayerSelectDialog(SubPayerSelectDialog dialog);

// The 0-based index of the chosen payer text, or -1.
int SelectSubmissionPayer(const std::string& Payer1, const std::string& Payer2, const std::string& Payer3,
                          int DefaultIndex);
int SelectSubmissionPayerEx(const std::string& Payer1, const std::string& Payer2, const std::string& Payer3,
                            const std::string& LabelText, const std::string& ErrorText, bool NoCancel,
                            int DefaultIndex);

// The candidates of a caller's document: the text of each is its payer ID,
// " - " and its payer name as stored (trailing blanks dropped), and each keeps
// the payer slot (1-3) it came from, so that the chosen index leads back to it.
class SubmissionPayerChoices {
public:
    void Add(int Slot, const std::string& PayerId, const std::string& PayerName);
    int Count() const { return static_cast<int>(texts_.size()); }
    // The text of candidate Index; empty past the last.
    std::string Text(int Index) const;
    // The slot of a returned index; 0 for -1 or an index out of range.
    int SlotOf(int Index) const;

private:
    std::vector<std::string> texts_;
    std::vector<int> slots_;
};

}  // namespace claims::payer_select
