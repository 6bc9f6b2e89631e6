// Checking every listed claim of one transmission: the claims its detail
// table names, the walk over the list that checks them, and the boxes that
// report what was missing, attached or paid.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace claims::operations::list {

class TransmissionCheck {
public:
    explicit TransmissionCheck(bool institutional) : institutional_(institutional) {}

    // One row of the detail table. Institutional rows of type of bill "Z3M"
    // or "3M" are medical attachments and are not collected.
    void AddDetailRow(std::int32_t claim, std::string_view typeOfBill);
    bool Empty() const { return claims_.empty(); }

    // One row of the list, in list order; true when the row is to be checked.
    bool VisitListRow(std::int32_t claim, std::string_view location);
    bool AnyChecked() const { return checked_ > 0; }

    enum class BoxKind { Warning, Information };
    struct Box {
        BoxKind kind;
        std::string text;
        bool clearChecks = false;  // the check marks go before the boxes that follow
    };
    // After the walk; location: the location box's text.
    std::vector<Box> Report(std::string_view location) const;

private:
    bool institutional_;
    std::set<std::int32_t> claims_;
    bool attachments_ = false;
    bool paid_ = false;
    int checked_ = 0;
};

}  // namespace claims::operations::list
