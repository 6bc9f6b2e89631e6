// The list's state below the window: check marks, display texts, placement,
// the transmit-date window and the check by transmission.
#include <gtest/gtest.h>

#include "claims/operations/list/checked_claims.h"
#include "claims/operations/list/display_texts.h"
#include "claims/operations/list/grid_hourglass.h"
#include "claims/operations/list/list_filter.h"
#include "claims/operations/list/list_placement.h"
#include "claims/operations/list/transmission_check.h"
#include "claims/operations/list/transmit_window.h"
#include "platform/delphi/date_time.h"

namespace claims::operations::list {
namespace {

using platform::delphi::EncodeDate;

TEST(CheckedClaims, KeysSnapshotsAndCount) {
    // Zeros in front make text order equal number order: "0000000007" sorts before "0000000042",
    // whereas "7" would sort after "42".
    EXPECT_EQ(ClaimCheckKey(42), "0000000042");
    EXPECT_EQ(ClaimCheckKeyOfText(" 42 "), "0000000042");
    CheckedClaims c;
    c.Check({42, "CL", "ERR", "", "MCA", "00431"});
    c.Check({7, "TR", "CLN", "", "MCB", "P2"});
    EXPECT_TRUE(c.IsCheckedKey("0000000042"));
    // Checking again refreshes the snapshot, without a second entry.
    c.Check({42, "CL", "CLN", "FRZ", "MCA", "00431"});
    // Three calls leave two entries, because the second check of claim 42 replaced the first under
    // the same key.
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(c.Entries().at("0000000042").status, "CLN");
    EXPECT_EQ(c.Entries().begin()->second.claim, 7);  // claim number order
    // Toggle returns the new state. Claim 7 was checked and is now removed, giving false; claim 9
    // is added, giving true. Claims 42 and 9 remain, so the count is 2 again.
    EXPECT_FALSE(c.Toggle({7, "TR", "CLN", "", "MCB", "P2"}));
    EXPECT_TRUE(c.Toggle({9, "TR", "CLN", "", "MCB", "P2"}));
    EXPECT_EQ(c.CountText(), "Checked claim count: 2");
}

// Home and PageUp depend on the first-row flag alone, End and PageDown on the last-row flag alone.
// PageUp on the last row therefore still asks for the hourglass, and any other key does not, even
// in mid-list.
TEST(ClaimListGridHourglass, OnlyKeysWithSomewhereToGo) {
    using K = ClaimListGridKey;
    struct Case {
        K key;
        bool atFirst, atLast, hourglass;
    } cases[] = {
        {K::Home, false, false, true},   {K::Home, true, false, false},     {K::PageUp, false, true, true},
        {K::PageUp, true, true, false},  {K::End, true, false, true},       {K::End, false, true, false},
        {K::PageDown, true, false, true}, {K::PageDown, true, true, false}, {K::Other, false, false, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(KeyAsksForHourglass(k.key, k.atFirst, k.atLast), k.hourglass)
            << static_cast<int>(k.key) << " " << k.atFirst << k.atLast;
}

TEST(ClaimListDisplayTexts, ByField) {
    EXPECT_EQ(ClaimZipText("12345"), "12345");
    EXPECT_EQ(ClaimZipText("123456789"), "12345-6789");
    // The hyphen comes in as soon as there is a sixth digit, without waiting for all nine.
    EXPECT_EQ(ClaimZipText("123456"), "12345-6");
    EXPECT_EQ(PayerSequenceText("02"), "SEC");
    // An unknown code and an empty one both show dashes, while an unknown billing type below shows
    // nothing.
    EXPECT_EQ(PayerSequenceText("04"), "---");
    EXPECT_EQ(PayerSequenceText(""), "---");
    EXPECT_EQ(ClaimCurrencyText(-12.5), "$(12.50)");
    EXPECT_EQ(ClaimCurrencyText(1234.5), "$1,234.50");
    EXPECT_EQ(ClaimDateText(EncodeDate(2026, 7, 4)), "07/04/2026");
    // Zero stands for no date and must not be shown as a calendar day.
    EXPECT_EQ(ClaimDateText(0), "");
    EXPECT_EQ(BillingTypeText("I"), "Indiv");
    EXPECT_EQ(BillingTypeText("X"), "");
    EXPECT_EQ(ClaimPhoneText(""), "");
    // The flag changes how the same column is shown: C_ADMDATE is a date without it and plain text
    // with it.
    EXPECT_EQ(ClaimColumnTextOf("C_ADMDATE", false), ClaimColumnText::Date);
    EXPECT_EQ(ClaimColumnTextOf("C_ADMDATE", true), ClaimColumnText::Plain);
    EXPECT_EQ(ClaimColumnTextOf("C_BALDUE", true), ClaimColumnText::Currency);
    EXPECT_EQ(ClaimColumnTextOf("C_BILLTYPE", false), ClaimColumnText::Plain);
}

TEST(ClaimListPlacement, WorkAreaRule) {
    const ListRect work{0, 0, 1000, 700};
    // The fallback size is 600 by 380, centred in 1000 by 740 rather than in the work area: (1000
    // - 600) / 2 = 200 and (740 - 380) / 2 = 180.
    const auto place = [&](SavedListPlacement s) { return ChooseClaimListPlacement(s, work, 1000, 740, 600, 380); };
    EXPECT_EQ(place({}).rect, (ListRect{200, 180, 600, 380}));
    EXPECT_EQ(place({5, 5, 500, 400, 0}).rect, (ListRect{5, 5, 500, 400}));
    // Nine units past the left edge are still accepted, and the rectangle is kept as saved, not
    // moved inside.
    EXPECT_EQ(place({-9, 5, 500, 400, -1}).rect, (ListRect{-9, 5, 500, 400}));
    EXPECT_EQ(place({-10, 5, 500, 400, 0}).rect, place({}).rect);   // more than the tolerance
    // 600 + 410 = 1010, ten beyond the work area's width, so the saved rectangle gives way to the
    // centred one.
    EXPECT_EQ(place({600, 5, 410, 400, 0}).rect, place({}).rect);  // past the right edge
    // The last number is the saved window state: 1 maximises and 2 keeps the design placement,
    // while 0 and -1 above use the rectangle.
    EXPECT_TRUE(place({5, 5, 500, 400, 1}).maximised);
    EXPECT_TRUE(place({5, 5, 500, 400, 2}).keepDesign);
}

TEST(ClaimListTransmitWindow, LimitWideningAndNotice) {
    // February has no 31st, so three months back from 31 May lands on the month's last day, the
    // 28th in 2026.
    EXPECT_EQ(TransmitDateLimit(EncodeDate(2026, 5, 31), true, 3), EncodeDate(2026, 2, 28));
    EXPECT_EQ(TransmitDateLimit(EncodeDate(2026, 5, 31), false, 3), 0);
    EXPECT_EQ(TransmitDateLimit(EncodeDate(2026, 5, 31), true, 0), 0);
    EXPECT_EQ(WidenedTransmitFrom(EncodeDate(2026, 3, 31), 1), EncodeDate(2026, 2, 28));
    EXPECT_EQ(WidenedTransmitFrom(EncodeDate(2026, 3, 31), 0), EncodeDate(2026, 3, 31));
    // A bound of 0 means no limit. Moving it back would turn it into a real date and start
    // filtering.
    EXPECT_EQ(WidenedTransmitFrom(0, 2), 0);
    EXPECT_NE(TransmitWindowNotice(1, "Kestr32").find("most recent month by default. This display restriction"),
              std::string::npos);
    EXPECT_NE(TransmitWindowNotice(3, "Kestr32").find("most recent 3 months by default"), std::string::npos);
    EXPECT_NE(TransmitWindowNotice(3, "Kestr32").find("Refer to the Kestr32 preferences 'Misc' tab"), std::string::npos);
}

// A detail table, then the list as it stands, then the boxes.
struct TransmissionCase {
    const char* name;
    bool institutional;
    // Each pair is a claim number and its type of bill, which matters only for an institutional
    // transmission.
    std::vector<std::pair<int, const char*>> detail;
    std::vector<std::pair<int, const char*>> list;  // claim, location
    // This is the location box's text handed to Report, separate from the location of each row in
    // the list above.
    const char* location;
    // Each entry is compared as the start of a box's text, so the constants below need only its
    // opening words.
    std::vector<std::string> boxes;  // "W:" warning, "I:" information, "C" clears the checks
    int checked;
};

class CheckByTransmission : public testing::TestWithParam<TransmissionCase> {};

const char* kLocated = "At least one of the claims from the selected transmission cannot be located";
const char* kOneMissing = "There is one claim from the selected transmission that is no longer present";
const char* kTwoMissing = "There are 2 claims from the selected transmission that are no longer present";
const char* kNone = "None of the claims from the selected transmission are present in the claim list.";
const char* kAttachments = "The selected transmission includes one or more Institutional Medical Attachments.";
const char* kPaid = "At least one of the claims from the selected transmission already has payments applied.";

TEST_P(CheckByTransmission, ChecksAndReports) {
    const TransmissionCase& c = GetParam();
    TransmissionCheck check(c.institutional);
    // The whole detail table must be read before the walk, because a list row counts only if its
    // claim was already collected.
    for (const auto& [claim, tob] : c.detail) check.AddDetailRow(claim, tob);
    int checked = 0;
    for (const auto& [claim, location] : c.list) checked += check.VisitListRow(claim, location) ? 1 : 0;
    EXPECT_EQ(checked, c.checked);
    // A box is reduced to its kind, a "C:" if it clears the checks, and its first sentence. A box
    // that clears the checks unexpectedly therefore fails the comparison.
    std::vector<std::string> boxes;
    for (const auto& b : check.Report(c.location))
        boxes.push_back(std::string(b.kind == TransmissionCheck::BoxKind::Warning ? "W:" : "I:") +
                        (b.clearChecks ? "C:" : "") + b.text.substr(0, b.text.find('.') + 1));
    // The assertion stops the test when the counts differ, so the loop cannot read past the end of
    // the expected boxes.
    ASSERT_EQ(boxes.size(), c.boxes.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) EXPECT_EQ(boxes[i].rfind(c.boxes[i], 0), 0u) << boxes[i];
}

// The hint depends on two counts. With three claims and one found, 1 checked differs from 2
// missing, so the hint appears; with two claims and one found, 1 equals 1 and the missing count is
// reported. In the attachment case claims 1 and 2 are never collected, so nothing is missing and
// two information boxes remain.
const TransmissionCase kTransmissionCases[] = {
    {"AllFound", true, {{1, "111"}, {2, "131"}}, {{1, "TR"}, {5, "TR"}, {2, "TR"}}, kLocationTR, {}, 2},
    {"MissingOnFilteredListGetsTheHint", true, {{1, "111"}, {2, "111"}, {3, "111"}}, {{1, "TR"}}, kLocationTR,
     {std::string("W:C:") + kLocated}, 1},
    {"MissingOnTheWholeListIsCounted", true, {{1, "111"}, {2, "111"}, {3, "111"}}, {{1, "TR"}}, kLocationTRPD,
     {std::string("W:") + kTwoMissing}, 1},
    {"OneMissing", false, {{1, ""}, {2, ""}}, {{1, "TR"}}, kLocationTRPD, {std::string("W:") + kOneMissing}, 1},
    // As many checked as missing: the count, not the hint.
    {"CheckedEqualsMissing", true, {{1, "111"}, {2, "111"}}, {{1, "TR"}}, kLocationTR,
     {std::string("W:") + kOneMissing}, 1},
    {"NoneFound", false, {{1, ""}}, {{4, "TR"}}, kLocationTRPD, {std::string("W:") + kNone}, 0},
    {"AttachmentsAndPaid", true, {{1, "Z3M"}, {2, " 3M"}, {3, "111"}}, {{3, "PD"}}, kLocationTRPD,
     {std::string("I:") + kAttachments, std::string("I:") + kPaid}, 1},
    {"PaidSkipsTheHint", true, {{3, "111"}, {4, "111"}}, {{3, "PD"}}, kLocationTR,
     {std::string("W:") + kOneMissing, std::string("I:") + kPaid}, 1},
    // A professional detail table has no attachments.
    {"ProfessionalThreeM", false, {{1, "3M"}}, {{1, "TR"}}, kLocationTR, {}, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, CheckByTransmission, testing::ValuesIn(kTransmissionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Attachment rows return before the insert, so Empty cannot tell a transmission of attachments
// alone from one without detail rows.
TEST(CheckByTransmission, OnlyAttachmentsCollectNothing) {
    TransmissionCheck check(true);
    check.AddDetailRow(1, "Z3M");
    EXPECT_TRUE(check.Empty());
}

}  // namespace
}  // namespace claims::operations::list
