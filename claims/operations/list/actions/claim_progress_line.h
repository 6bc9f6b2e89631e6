// The progress line of a multi-claim action, with its ESC abort.
#pragma once

#include <string>

namespace claims::operations::list {

class ClaimProgressSurface {
public:
    virtual ~ClaimProgressSurface() = default;
    virtual void SetProgressLabels(const std::string& first, const std::string& second, const std::string& third) = 0;
    virtual void ShowCheckedCount(bool shown) = 0;
    virtual void ProcessMessages() = 0;  // an ESC typed meanwhile calls RequestAbort
    virtual bool AskYesNo(const std::string& question) = 0;
};

inline constexpr const char* kAbortMultipleClaimQuestion = "Are you sure you want to abort this multiple claim operation?";

class ClaimProgressLine {
public:
    explicit ClaimProgressLine(ClaimProgressSurface& surface) : surface_(surface) {}

    void RequestAbort() { abortRequested_ = true; }

    // Position 1..count: shows the line; false when the user confirmed an
    // abort. Position 0: clears it.
    bool Update(int position, int count) {
        if (position <= 0) {
            surface_.SetProgressLabels("", "", "");
            surface_.ShowCheckedCount(true);
            surface_.ProcessMessages();
            return true;
        }
        surface_.ShowCheckedCount(false);
        if (position == 1) abortRequested_ = false;  // an ESC from before the run does not count
        surface_.SetProgressLabels("Progress:",
                                   "Processed " + std::to_string(position) + " of " + std::to_string(count) +
                                       " claims ...",
                                   "(press ESC key to abort)");
        surface_.ProcessMessages();
        if (!abortRequested_) return true;
        abortRequested_ = false;
        return !surface_.AskYesNo(kAbortMultipleClaimQuestion);
    }

private:
    ClaimProgressSurface& surface_;
    bool abortRequested_ = false;
};

}  // namespace claims::operations::list
