/*
 * Builds the filter and sort expressions the claim list runs its query with. The basic part comes
 * from the location, status and line of business boxes, the advanced part from the stored
 * criteria, and ClaimListFilterExpression joins the two. The helpers append conditions to one
 * growing string and add nothing for an unset value. Text criteria go in through QuoteExprText,
 * dates as eight digits, and batch numbers only when they are all digits.
 */
#include "claims/operations/list/list_filter.h"

#include <algorithm>

#include "core/activity_log.h"
#include "dbaccess/expr_quote.h"
#include "platform/delphi/format_date_time.h"

namespace claims::operations::list {

namespace {

using dbaccess::QuoteExprText;

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
    return s;
}

// Year first, so that comparing the texts gives the same order as comparing the dates.
std::string Dtos(TDateTime d) { return platform::delphi::FormatDateTime("yyyymmdd", d); }

bool AllDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One side of the name range: a last name, or last name "," first name.
void AddNameBound(const std::string& name, const char* op, std::string& expr) {
    // Only the first comma splits the name: "SMITH, JO" gives one condition on the last name SMITH
    // and one on the first name JO, both trimmed.
    const std::size_t comma = name.find(',');
    if (comma == std::string::npos) {
        AddFilterCondition(std::string("C_PATLNAME") + op + QuoteExprText(name), expr);
        return;
    }
    AddFilterCondition(std::string("C_PATLNAME") + op + QuoteExprText(Trimmed(std::string_view(name).substr(0, comma))),
                       expr);
    AddFilterCondition(std::string("C_PATFNAME") + op + QuoteExprText(Trimmed(std::string_view(name).substr(comma + 1))),
                       expr);
}

void AddDateBound(const char* field, const char* op, TDateTime d, std::string& expr) {
    if (d > 0) AddFilterCondition(std::string("DTOS(") + field + ")" + op + "'" + Dtos(d) + "'", expr);
}

void AddTextBound(const char* field, const char* op, const std::string& value, std::string& expr) {
    if (!value.empty()) AddFilterCondition(std::string(field) + op + QuoteExprText(value), expr);
}

// Looks for the claim's line of business and first two bill type characters in the list. For MCR
// and 111 it searches for "|MCR-11|", so entries in tobList must stand between bars, which also
// keep a part of a longer entry from matching.
std::string InpatientTest(const std::string& tobList) {
    return "('|'+TRIM(C_LOB)+'-'+SUBSTR(C_TOB,1,2)+'|'$" + QuoteExprText(tobList) + ")";
}

}  // namespace

std::vector<std::string> LocationItems(bool archiveView) {
    std::vector<std::string> items;
    if (!archiveView) items.emplace_back(kLocationCL);
    items.emplace_back(kLocationTRPD);
    items.emplace_back(kLocationTR);
    items.emplace_back(kLocationPD);
    return items;
}

std::vector<std::string> StatusItems(std::string_view location) {
    if (location == kLocationCL)
        return {kAllItem,           "CLN -- clean/ready", "DEL -- deleted",      "ERF -- has fatal errors",
                "ERR -- has errors", "HLD -- held",        "UNP -- unprocessed"};
    return {kAllItem, "CLN -- clean/ready", "ERR -- has errors"};
}

// TR/PD and PD share class 2, as does any text that is not one of the known items.
int LocationClass(std::string_view location) {
    if (location == kLocationCL) return 0;
    if (location == kLocationTR) return 1;
    return 2;
}

// Adds no parentheses, so a condition containing .OR. must bring its own.
void AddFilterCondition(const std::string& condition, std::string& expression) {
    if (!expression.empty()) expression += ".AND.";
    expression += condition;
}

std::string BasicFilterExpression(const ClaimListFilterInput& in) {
    std::string expr;
    // Tested first because cutting the text to its first two characters would leave TR and lose
    // the paid claims.
    if (in.location == kLocationTRPD)
        AddFilterCondition("((LOCATION='TR').OR.(LOCATION='PD'))", expr);
    else
        AddFilterCondition("LOCATION=" + QuoteExprText(in.location.substr(0, 2)), expr);
    AddFilterCondition("CLAIM>0", expr);
    // "All" still hides deleted claims; they appear only when the DEL status is chosen.
    if (in.status == kAllItem)
        AddFilterCondition("(.NOT.STATUS='DEL')", expr);
    else
        AddFilterCondition("STATUS=" + QuoteExprText(in.status.substr(0, 3)), expr);
    if (in.lob != kAllItem) AddFilterCondition("C_LOB=" + QuoteExprText(in.lob.substr(0, 3)), expr);
    return expr;
}

// Criteria that do not apply to the chosen location or kind of list are skipped but stay stored,
// so they count again once the list changes. The result can therefore be empty although criteria
// are set.
std::string AdvancedFilterExpression(const ClaimListFilterInput& in) {
    const ClaimListAdvancedCriteria& a = in.advanced;
    const bool cl = in.location == kLocationCL;
    const bool paidShown = in.location == kLocationPD || in.location == kLocationTRPD;
    const bool unpaidShown = in.location == kLocationTR || in.location == kLocationTRPD;
    std::string expr;
    if (!a.patientPcn.empty()) {
        std::string high = a.patientPcn;
        // Makes a range of everything starting with the entry: "AB12" runs from AB12 to AB12
        // followed by sixteen Z's.
        if (high.size() < 20) high.append(20 - high.size(), 'Z');
        AddFilterCondition("C_PCN>=" + QuoteExprText(a.patientPcn) + ".AND.C_PCN<=" + QuoteExprText(high), expr);
    }
    if (!a.fromName.empty()) AddNameBound(a.fromName, ">=", expr);
    if (!a.thruName.empty()) AddNameBound(a.thruName, "<=", expr);
    AddTextBound("C_PAYER_I", "=", a.payerId, expr);
    // The professional list filters by record sequence alone; a provider ID without a sequence
    // adds no condition there.
    if (!in.professional)
        AddTextBound("C_BILLPROV", "=", a.provider, expr);
    else if (a.billingProviderRecordSequence != 0)
        AddFilterCondition("C_BILLSEQ=" + std::to_string(a.billingProviderRecordSequence), expr);
    AddDateBound("C_SERVFROM", ">=", a.serviceFrom, expr);
    AddDateBound("C_SERVFROM", "<=", a.serviceThru, expr);
    AddDateBound("DT_ENTERED", ">=", a.entryFrom, expr);
    AddDateBound("DT_ENTERED", "<=", a.entryThru, expr);
    // Skipping these for claims still to be transmitted keeps the transmit from that Reset fills
    // in from affecting that list.
    if (!cl) {
        if (a.transmitFrom > 0) AddFilterCondition("C_PROCDATE>=STOD('" + Dtos(a.transmitFrom) + "')", expr);
        if (a.transmitThru > 0) AddFilterCondition("C_PROCDATE<=STOD('" + Dtos(a.transmitThru) + "')", expr);
    }
    if (paidShown) {
        AddDateBound("C_PAIDDATE", ">=", a.paidFrom, expr);
        AddDateBound("C_PAIDDATE", "<=", a.paidThru, expr);
    }
    if (!cl) {
        AddTextBound("C_SERIAL", ">=", a.transmitSerialFrom, expr);
        AddTextBound("C_SERIAL", "<=", a.transmitSerialThru, expr);
        // A number in the expression: only digits may enter it.
        const std::string_view batchFrom = Trimmed(a.transmitBatchFrom), batchThru = Trimmed(a.transmitBatchThru);
        if (AllDigits(batchFrom)) AddFilterCondition("C_BATCH>=" + std::string(batchFrom), expr);
        if (AllDigits(batchThru)) AddFilterCondition("C_BATCH<=" + std::string(batchThru), expr);
    }
    if (!in.professional && !a.typeOfBill.empty()) {
        const std::string& t = a.typeOfBill;
        // Two characters mean either the IP or OP choice or the start of a bill type: "11" matches
        // 111 and 112, while "111" is compared as a whole.
        if (t.size() != 2)
            AddFilterCondition("C_TOB=" + QuoteExprText(t), expr);
        else if (t == "IP")
            AddFilterCondition(InpatientTest(in.inpatientTobList), expr);
        else if (t == "OP")
            AddFilterCondition("(.NOT." + InpatientTest(in.inpatientTobList) + ")", expr);
        else
            AddFilterCondition("(SUBSTR(C_TOB,1,2)=" + QuoteExprText(t) + ")", expr);
    }
    AddTextBound("SOURCE", "=", a.source, expr);
    AddTextBound("MEDIA", "=", a.media, expr);
    AddTextBound("STATUS2", "=", a.alternateStatus, expr);
    AddTextBound("CLERK", "=", a.userId, expr);
    // With today at 45000 and an age of 30, the claim must have been transmitted before 44970; one
    // sent exactly 30 days ago is left out.
    if (a.unpaidAgeDays != 0 && unpaidShown)
        AddFilterCondition("C_PROCDATE<STOD('" + Dtos(in.today - a.unpaidAgeDays) + "')", expr);
    return expr;
}

std::string ClaimListFilterExpression(const ClaimListFilterInput& in) {
    const std::string basic = BasicFilterExpression(in);
    const std::string advanced = AdvancedFilterExpression(in);
    // Leaving here also makes invert harmless when there is nothing to invert, since negating an
    // empty expression would not parse.
    if (advanced.empty()) return basic;
    // Only the advanced part is negated, so an inverted list still keeps to the chosen location,
    // status and line of business.
    if (in.advanced.invert) return "(" + basic + ").AND.(.NOT.(" + advanced + "))";
    return basic + ".AND." + advanced;
}

// Dates pass through DTOS so they can be joined to text and still sort by day. The patient name
// and PCN orders put the transmit date ahead of the service date only for the transmitted
// location.
std::string ClaimListSortExpression(ClaimListSort sort, std::string_view location) {
    const bool tr = location == kLocationTR;
    switch (sort) {
        case ClaimListSort::PatientName:
            return tr ? "C_PATLNAME+C_PATFNAME+DTOS(C_PROCDATE)+DTOS(C_SERVFROM)" : "C_PATLNAME+C_PATFNAME+DTOS(C_SERVFROM)";
        case ClaimListSort::Pcn: return tr ? "C_PCN+DTOS(C_PROCDATE)+DTOS(C_SERVFROM)" : "C_PCN+DTOS(C_SERVFROM)";
        case ClaimListSort::EntryDate: return "DTOS(DT_ENTERED)+C_PATLNAME+C_PATFNAME+DTOS(C_SERVFROM)";
        case ClaimListSort::ServiceDate: return "DTOS(C_SERVFROM)+C_PATLNAME+C_PATFNAME";
        case ClaimListSort::TransmitDate: return "DTOS(C_PROCDATE)+C_PATLNAME+C_PATFNAME+DTOS(C_SERVFROM)";
        case ClaimListSort::None: break;
    }
    return "CLAIM";
}

void LogClaimListQueryError(const core::Core& core, const std::string& filter, const std::string& sort) {
    core::WriteClaimActivityLog(core, "Claim List Query Error: QueryStr = '" + filter + "' ; SortStr = '" + sort + "'");
}

}  // namespace claims::operations::list
