/*
 * Turns raw field values into the texts of the claim list's cells. ClaimColumnTextOf picks the
 * kind of text from the field name and the type of list, and the other functions each format one
 * kind.
 */
#include "claims/operations/list/display_texts.h"

#include "core/forms/form_helpers.h"
#include "platform/delphi/format_date_time.h"
#include "platform/delphi/number_text.h"

namespace claims::operations::list {

namespace {

bool OneOf(std::string_view field, std::initializer_list<std::string_view> names) {
    for (std::string_view n : names)
        if (n == field) return true;
    return false;
}

}  // namespace

// Fields shared by both lists are tested without regard to professional. The rest count only in
// their own list: C_ADMDATE is a date in the institutional list but plain text in the professional
// one. A new column stays Plain until it is named here.
ClaimColumnText ClaimColumnTextOf(std::string_view field, bool professional) {
    if (OneOf(field, {"DT_ENTERED", "DT_UPDATED", "C_PROCDATE", "C_SERVFROM", "C_SERVTHRU", "C_STREQDT", "C_PATDOB",
                      "C_PAIDDATE"}))
        return ClaimColumnText::Date;
    if (professional ? OneOf(field, {"C_PATDOD", "C_SYMDATE"}) : OneOf(field, {"C_ADMDATE", "C_PPROCDT"}))
        return ClaimColumnText::Date;
    if (professional ? OneOf(field, {"C_TOTCHGS", "C_BALDUE", "C_AMTPAID", "C_PAIDAMT"})
                     : OneOf(field, {"C_TOTCHGS", "C_PAIDAMT", "C_TOTNCOV", "C_PAYREC", "C_EAMTDUE"}))
        return ClaimColumnText::Currency;
    if (field == "C_PATPHONE") return ClaimColumnText::Phone;
    if (field == "C_PATZIP") return ClaimColumnText::Zip;
    if (field == "C_PAYER_S") return ClaimColumnText::PayerSequence;
    if (professional && field == "C_BILLTYPE") return ClaimColumnText::BillingType;
    return ClaimColumnText::Plain;
}

std::string ClaimDateText(TDateTime date) {
    // Zero stands for no date and would otherwise be formatted as a real day, 12/30/1899.
    if (date == 0) return {};
    try {
        return platform::delphi::FormatDateTime("mm/dd/yyyy", date);
    } catch (...) {
        return {};  // a date that cannot be formatted leaves the cell empty
    }
}

std::string ClaimCurrencyText(double amount) {
    // The part after the semicolon formats negative amounts; zero uses the first part and shows
    // "$0.00".
    return "$" + platform::delphi::FormatFloat("#,##0.00;(#,##0.00)", amount);
}

std::string ClaimPhoneText(std::string_view phone) {
    return phone.empty() ? std::string() : core::forms::FormatPhoneNumber(phone);
}

std::string ClaimZipText(std::string_view zip) {
    // Five characters or fewer stay as they are; "123456789" becomes "12345-6789".
    if (zip.size() < 6) return std::string(zip);
    return std::string(zip.substr(0, 5)) + "-" + std::string(zip.substr(5));
}

// The match is exact, so "1" or an empty sequence also shows the dashes.
std::string PayerSequenceText(std::string_view sequence) {
    if (sequence == "01") return "PRI";
    if (sequence == "02") return "SEC";
    if (sequence == "03") return "TER";
    return "---";
}

std::string BillingTypeText(std::string_view type) {
    if (type == "G") return "Group";
    if (type == "I") return "Indiv";
    if (type == "S") return "Solo";
    return {};
}

}  // namespace claims::operations::list
