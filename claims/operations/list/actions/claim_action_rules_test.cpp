/*
 * Checks the claim action rules against fixed expectations at three levels: the tests for one
 * claim, the flags for a set of checked claims, and the state of the menu items. The tests start
 * from a context that grants every right and take away or add only what they examine. Rows are
 * built in memory and no table is opened, so a result depends on nothing but the context and the
 * row values.
 */
#include "claims/operations/list/actions/claim_action_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace claims::operations::list {
namespace {

// Accepts the same two codes that allRights lists and ignores the institutional argument, so a
// code such as "ZZ" fails both by the list and by this test.
bool activeLob(std::string_view lob, bool) { return lob == "MC" || lob == "BC"; }

// Members not set here keep their defaults: no archive is open, the claim type is institutional,
// and paper support and archiving are on. A test that needs another state changes its own copy.
ClaimActionContext allRights() {
    ClaimActionContext c;
    c.enterRight = c.modifyRight = c.deleteRight = c.archiveRight = true;
    c.altStatusFreeze = c.altStatusFreezePopup = true;
    c.lobCodes = {"MC", "BC"};
    c.isActiveLob = &activeLob;
    return c;
}

// The default code "MC" is in the context's list, so a case that names no line of business is
// never refused on that ground.
ClaimRowState row(std::string location, std::string status, std::string status2 = "", std::string lob = "MC") {
    return ClaimRowState{std::move(location), std::move(status), std::move(status2), std::move(lob)};
}

TEST(ClaimActionRules, TestsForOneClaim) {
    const ClaimActionRules rules(allRights());
    // The flags are filled by position and follow the order of the expectations in the loop below.
    // A new flag must be added at the same place in every row, or the later values shift silently.
    struct Case {
        ClaimRowState r;
        bool modify, del, undelete, purge, hold, release, freeze, unfreeze, reactivate, submit, status;
    };
    // Hold and freeze are kept in separate fields, which is why the "HLD"/"FRZ" claim may be both
    // released and unfrozen. At "CL" the deleted claim is the one that may be purged, while the
    // "TR" and "PD" claims may be purged without being deleted first.
    const Case cases[] = {
        {row("CL", "UNP"), true, true, false, false, true, false, true, false, false, true, false},
        {row("CL", "HLD", "FRZ"), true, true, false, false, false, true, false, true, false, true, false},
        {row("CL", "DEL"), false, false, true, true, false, false, false, false, false, false, false},
        {row("CL", "ERF", "", "ZZ"), true, true, false, false, true, false, true, false, false, false, false},
        {row("TR", "CLN"), false, false, false, true, false, false, false, false, true, false, true},
        // A paid claim is never reactivated.
        {row("PD", "CLN"), false, false, false, true, false, false, false, false, false, false, true},
        // Fields come padded from the table.
        {row("CL ", "UNP", "   "), true, true, false, false, true, false, true, false, false, true, false},
    };
    for (const Case& c : cases) {
        // All rows share the same expectations, so the trace is what tells which claim failed.
        SCOPED_TRACE(c.r.location + "/" + c.r.status + "/" + c.r.status2 + "/" + c.r.lob);
        EXPECT_EQ(rules.MayModify(c.r), c.modify);
        EXPECT_EQ(rules.MayDelete(c.r), c.del);
        EXPECT_EQ(rules.MayUndelete(c.r), c.undelete);
        EXPECT_EQ(rules.MayPurge(c.r), c.purge);
        EXPECT_EQ(rules.MayHold(c.r), c.hold);
        EXPECT_EQ(rules.MayRelease(c.r), c.release);
        EXPECT_EQ(rules.MayFreeze(c.r), c.freeze);
        EXPECT_EQ(rules.MayUnfreeze(c.r), c.unfreeze);
        EXPECT_EQ(rules.MayReactivate(c.r), c.reactivate);
        EXPECT_EQ(rules.MaySubmitElectronically(c.r), c.submit);
        EXPECT_EQ(rules.MayRequestStatus(c.r), c.status);
    }
}

TEST(ClaimActionRules, ReactivationAsksForTheModifyRight) {
    // Only the Modify right differs from the full context. The last expectation repeats the same
    // claim with the right granted, which shows that the right alone makes the difference.
    ClaimActionContext c = allRights();
    c.modifyRight = false;
    const ClaimActionRules rules(c);
    EXPECT_FALSE(rules.MayReactivate(row("TR", "CLN")));
    EXPECT_FALSE(rules.CheckedFlags({row("TR", "CLN")})[kReactivateFlag]);
    EXPECT_TRUE(ClaimActionRules(allRights()).CheckedFlags({row("TR", "CLN")})[kReactivateFlag]);
}

TEST(ClaimActionRules, CheckedFlagsHoldOnlyWhenEveryCheckedClaimPasses) {
    const ClaimActionRules rules(allRights());
    // "Every claim passes" would be true of an empty list, so the empty case is pinned down
    // separately: the value-initialised array has all flags false.
    EXPECT_EQ(rules.CheckedFlags({}), CheckedClaimsFlags{});

    // A mix of deleted and undeleted checks offers neither delete nor undelete.
    const auto mixed = rules.CheckedFlags({row("CL", "UNP"), row("CL", "DEL")});
    // "UNP" passes the delete test and fails undelete, "DEL" the other way round, so neither flag
    // holds for both. Print does hold, as a deleted claim does not rule it out.
    EXPECT_FALSE(mixed[kDeleteFlag]);
    EXPECT_FALSE(mixed[kUndeleteFlag]);
    EXPECT_FALSE(mixed[kSetMediaFlag]);
    EXPECT_TRUE(mixed[kPrintFlag]);

    const auto held = rules.CheckedFlags({row("CL", "HLD"), row("CL", "HLD", "FRZ")});
    EXPECT_TRUE(held[kReleaseFlag]);
    EXPECT_FALSE(held[kHoldFlag]);
    // The second claim is already frozen and fails the freeze test; the first is not frozen and
    // fails the unfreeze test.
    EXPECT_FALSE(held[kFreezeFlag]);
    EXPECT_FALSE(held[kUnfreezeFlag]);

    // Submit electronically takes the claim type's codes, not the active test.
    const auto lobs = rules.CheckedFlags({row("CL", "UNP", "", "MC "), row("CL", "CLN", "", "ZZ")});
    // "MC " matches despite its trailing blank; it is "ZZ" that turns the flag off. The next line
    // shows that a leading blank is ignored too.
    EXPECT_FALSE(lobs[kSubmitElectronicallyFlag]);
    EXPECT_TRUE(rules.CheckedFlags({row("CL", "UNP", "", " BC")})[kSubmitElectronicallyFlag]);

    const auto sent = rules.CheckedFlags({row("TR", "CLN"), row("PD", "CLN")});
    EXPECT_TRUE(sent[kPurgeFlag]);
    EXPECT_TRUE(sent[kRequestStatusFlag]);
    EXPECT_FALSE(sent[kReactivateFlag]);  // the paid claim
    EXPECT_FALSE(sent[kArchiveFlag]);     // no archive open
}

TEST(ClaimActionRules, MenuCaptionsFollowTheSelectedClaimAndTheChecks) {
    const ClaimActionRules rules(allRights());
    const ClaimRowState deleted = row("CL", "DEL");
    // The row and the checked claims are separate inputs: the button follows the row, the
    // "AllChecked" items follow the vector.
    auto items = ClaimListActionItems(rules, &deleted, {row("CL", "DEL")});
    EXPECT_EQ(items["BtnDelete"].caption, "&Undelete");
    EXPECT_TRUE(items["BtnDelete"].enabled);
    EXPECT_FALSE(items["BtnUpdate"].enabled);
    EXPECT_EQ(items["DeleteAllCheckedClaims2"].caption, "Undelete All Checked Claims");

    const ClaimRowState sent = row("TR", "CLN");
    // The two inputs now disagree on purpose. The transmitted row cannot be modified and gives
    // "View", while the frozen checked claim gives "Unfreeze", so neither caption can have come
    // from the other input.
    items = ClaimListActionItems(rules, &sent, {row("CL", "UNP", "FRZ")});
    EXPECT_EQ(items["BtnUpdate"].caption, "&View");
    EXPECT_EQ(items["ViewUpdateSelectedClaim1"].caption, "View Selected Claim");
    EXPECT_EQ(items["FreezeAllCheckedClaims1"].caption, "Unfreeze All Checked Claims");
    EXPECT_TRUE(items["FreezeAllCheckedClaims1"].enabled);

    // Without a row only the row-free items may be enabled.
    items = ClaimListActionItems(rules, nullptr, {});
    EXPECT_TRUE(items["BtnNew"].enabled);
    for (const auto& [name, state] : items) {
        // Comparing with rfind at position 0 is a prefix test, so it exempts both the
        // "SubmitClaim..." and the "SubmitClaims..." items.
        if (name != "BtnNew" && name != "CreateNewClaim1" && name.rfind("SubmitClaim", 0) != 0) {
            EXPECT_FALSE(state.enabled) << name;
        }
    }
}

TEST(ClaimActionRules, ArchiveViewOffersOnlyViewPurgeUnarchivePrintPaymentsAndHistory) {
    ClaimActionContext c = allRights();
    c.archiveOpen = c.archiveView = true;
    const ClaimActionRules rules(c);
    const ClaimRowState archived = row("PD", "CLN");
    const auto items = ClaimListActionItems(rules, &archived, {row("TR", "CLN")});
    // Everything outside this set is expected to be disabled, so a new action item that is enabled
    // in the archive view has to be added here.
    const std::set<std::string> offered = {
        "BtnUpdate",           "ViewUpdateSelectedClaim1",      "ViewUpdateSelectedClaim2",
        "PurgeSelectedClaim1", "PurgeSelectedClaim2",           "PurgeAllCheckedClaims1",
        "PurgeAllCheckedClaims2", "ArchiveSelectedClaim1",      "ArchiveSelectedClaim2",
        "ArchiveAllCheckedClaims1", "ArchiveAllCheckedClaims2", "PrintSelectedClaim1",
        "PrintSelectedClaim2", "PrintAllCheckedClaims1",        "PrintAllCheckedClaims2",
        "ShowSelectedClaimPayments1", "ShowSelectedClaimPayments2", "ShowSelectedClaimStatusHistory1",
        "ShowSelectedClaimStatusHistory2", "SubmitClaimOnPaper1", "SubmitClaimOnPaper2",
        "SubmitClaimsOnPaper1", "SubmitClaimsOnPaper2"};
    for (const auto& [name, state] : items) EXPECT_EQ(state.enabled, offered.count(name) == 1) << name;
    // The map is const here, so at() is used; it throws if the item is absent, where operator[]
    // would not compile.
    EXPECT_EQ(items.at("ArchiveSelectedClaim1").caption, "Unarchive Selected Claim");
    EXPECT_EQ(items.at("ArchiveAllCheckedClaims2").caption, "Unarchive All Checked Claims");
}

TEST(ClaimActionRules, ItemsTheSettingsHideStayHidden) {
    struct Case {
        const char* name;
        void (*change)(ClaimActionContext&);
        std::vector<std::string> hidden;
    };
    // The lambdas capture nothing and so convert to the plain function pointer in Case. Names
    // ending in 2 are the pop-up items, which is why the pop-up setting hides two items and the
    // general freeze setting four.
    const Case cases[] = {
        {"freeze off", [](ClaimActionContext& c) { c.altStatusFreeze = false; },
         {"FreezeSelectedClaim1", "FreezeSelectedClaim2", "FreezeAllCheckedClaims1", "FreezeAllCheckedClaims2"}},
        {"pop-up freeze off", [](ClaimActionContext& c) { c.altStatusFreezePopup = false; },
         {"FreezeSelectedClaim2", "FreezeAllCheckedClaims2"}},
        {"no paper", [](ClaimActionContext& c) { c.paperSupport = false; },
         {"SetSelectedClaimMedia1", "SetSelectedClaimMedia2", "SetAllCheckedClaimsMedia1",
          "SetAllCheckedClaimsMedia2"}},
        {"no archive right", [](ClaimActionContext& c) { c.archiveRight = false; },
         {"ArchiveSelectedClaim1", "ArchiveSelectedClaim2", "ArchiveAllCheckedClaims1", "ArchiveAllCheckedClaims2"}},
    };
    const ClaimRowState frozen = row("CL", "UNP", "FRZ");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh context for each case keeps one case's change from reaching the next.
        ClaimActionContext context = allRights();
        c.change(context);
        const auto items = ClaimListActionItems(ClaimActionRules(context), &frozen, {frozen});
        for (const auto& [name, state] : items) {
            // Visibility is compared for every item in the map, so a setting that hides too much
            // fails as well as one that hides too little.
            const bool hidden = std::find(c.hidden.begin(), c.hidden.end(), name) != c.hidden.end();
            EXPECT_EQ(state.visible, !hidden) << name;
        }
    }
}

}  // namespace
}  // namespace claims::operations::list
