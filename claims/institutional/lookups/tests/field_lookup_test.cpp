// The field lookup over the small form: when it opens nothing, the payer,
// provider and line payer lookups with their filters, the revenue charge
// fill and the simple code kinds.
#include "claims/institutional/lookups/field_lookup.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "claims/institutional/lookups/tests/lookup_fixture.h"
#include "common/text_util.h"
#include "dbaccess/cb_table.h"
#include "platform/engine/include/engine4.h"

namespace claims::institutional::lookups::testing {
namespace {

class FieldLookupTest : public LookupForm {
 protected:
  void SetUp() override {
    LookupForm::SetUp();
    view->showPage("tabPayer");
  }
  // Calls the lookup directly by control name, with no key or click in between.
  void run(const std::string& control) { handlers->lookup.RunFieldLookup(control); }
};

TEST_F(FieldLookupTest, ReadOnlyClaimsAndFieldsOpenNothingUntilTheUnlock) {
  struct Case {
    bool claimReadOnly, forcedUpdate, fieldReadOnly, opens;
  } cases[] = {
      {true, false, false, false},  // anywhere on a claim opened read-only
      {false, false, true, false},  // a read-only field
      {true, true, true, false},    // the unlock does not open a read-only field
      {true, true, false, true},    // Ctrl+Alt+F7 unlocked the claim
      {false, false, false, true},
  };
  // The cases share one form, so each round clears the recorded calls and sets all three switches
  // anew.
  for (const Case& k : cases) {
    dialogs.calls.clear();
    context->readOnly = k.claimReadOnly;
    host->state.forcedUpdate = k.forcedUpdate;
    view->setReadOnly("PayerID1", k.fieldReadOnly);
    run("PayerID1");
    EXPECT_EQ(!dialogs.calls.empty(), k.opens) << k.claimReadOnly << k.forcedUpdate << k.fieldReadOnly;
  }
}

TEST_F(FieldLookupTest, AnExitThatKeepsTheFocusStopsTheLookup) {
  // Captured by reference, so clearing it later changes what the already attached exit handler
  // does.
  bool refuse = true;
  context->handlers.Attach("PayerLOB1", framework::ControlEvent::Exit, [&](std::string_view) {
    if (refuse) view->setFocus("PayerLOB1");
  });
  // The focus has to start in PayerLOB1: the lookup on PayerID1 moves it away, and that runs the
  // exit handler above, which pulls it back.
  focus("PayerLOB1");
  run("PayerID1");
  EXPECT_TRUE(dialogs.calls.empty());
  EXPECT_EQ(view->activeControl(), "PayerLOB1");
  EXPECT_FALSE(context->guards.busy);
  refuse = false;  // the next try goes through: the busy flag was given back
  run("PayerID1");
  EXPECT_EQ(view->activeControl(), "PayerID1");
  EXPECT_EQ(dialogs.calls.size(), 1u);
}

TEST_F(FieldLookupTest, AFailingStoreEndsTheLookupWithItsGuardsRestored) {
  set("LOB", "MCA");
  set("TOB", "111");
  codes::TRevCodeSelection rev;
  rev.Code = "0120";
  rev.Charges = 50;
  dialogs.revenue = rev;
  // The failure comes in the middle of filling the revenue row, after the dialog has returned its
  // choice, while the lookup still holds its guards.
  host->hooks.store = [](const std::string& control) {
    if (control == "Units1") throw std::runtime_error("refused");
  };
  EXPECT_THROW(run("Revcd1"), std::runtime_error);
  EXPECT_FALSE(context->guards.busy);
  // The load value is a count of open scopes; 0 means the exception closed the ones the lookup had
  // opened.
  EXPECT_EQ(context->load().value(), 0);
  dialogs.calls.clear();
  host->hooks.store = nullptr;
  set("TotChgs1", "");
  run("Revcd1");  // the next lookup runs
  EXPECT_EQ(dialogs.calls.size(), 1u);
  // The total was emptied above, so 50.00 can only come from the second run.
  EXPECT_EQ(value("TotChgs1"), "50.00");
}

TEST_F(FieldLookupTest, ALookupWhileAnotherRunsDoesNothing) {
  context->guards.busy = true;
  run("PayerID1");
  EXPECT_TRUE(dialogs.calls.empty());
  // The flag belongs to the lookup already running; the refused one must not clear it on its way
  // out.
  EXPECT_TRUE(context->guards.busy);
}

TEST_F(FieldLookupTest, ProviderLookupNeedsBothPayerIdAndLob) {
  const char* const missing[][2] = {{"", ""}, {"PAY1", ""}, {"", "MCA"}};
  // Neither key, then each key alone.
  for (const auto& k : missing) {
    set("PayerID1", k[0]);
    set("PayerLOB1", k[1]);
    run("Provider1");
    EXPECT_TRUE(dialogs.calls.empty()) << k[0] << "/" << k[1];
  }
  // The messages are not cleared between the rounds, so three refusals leave three copies of the
  // same warning.
  EXPECT_EQ(messages(),
            std::vector<std::string>(3, "A valid Payer must be specified before performing Provider lookups."));
}

TEST_F(FieldLookupTest, ProviderLookupFillsTheRowAndACancelClearsTheChangedFlag) {
  set("PayerID2", "PAY1");
  set("PayerLOB2", "MCA");
  set("Provider2", "OLD");
  parties::TProviderSelection p;
  p.RecSeq = 42;
  p.ProviderID = "PROV9";
  p.SignatureOnFile = "Y";
  p.AcceptsAssignment = "A";
  // The ten-digit NPI is written as it stands. "123" is not accepted as an NPI: with ID type XX
  // the provider ID takes its place, giving PROV9, and with type 24 the field is left blank.
  struct Case {
    const char* npi;
    const char* idType;
    const char* expected;
  } cases[] = {{"1234567893", "XX", "1234567893"}, {"123", "XX", "PROV9"}, {"123", "24", ""}};
  for (const Case& k : cases) {
    p.NPI = k.npi;
    p.IDType = k.idType;
    dialogs.provider = p;
    run("Provider2");
    EXPECT_EQ(value("ProvNPI2"), k.expected) << k.npi << " " << k.idType;
  }
  EXPECT_EQ(value("ProvRec2"), "42");
  EXPECT_EQ(value("Provider2"), "PROV9");
  EXPECT_EQ(value("ExtProvSOF2"), "Y");
  EXPECT_EQ(value("ExtProvAcceptAssign2"), "A");
  EXPECT_EQ(dialogs.lastProviderOptions.StartRecSeq, 42);  // the second lookup starts on the stored provider
  // Provider2 holds PROV9 by now, but with a record number to start on, the typed key is not
  // passed as well.
  EXPECT_EQ(dialogs.lastProviderOptions.StartKey, "");
  EXPECT_EQ(dialogs.lastProviderOptions.FilterExpression, ProviderFilter("PAY1", "MCA"));
  // A set, because three runs store the same fields repeatedly. Provider2 is not in it: the lookup
  // writes the looked-up field itself without storing it.
  EXPECT_EQ(std::set<std::string>(stored.begin(), stored.end()),
            (std::set<std::string>{"ProvRec2", "ProvNPI2", "ExtProvSOF2", "ExtProvAcceptAssign2"}));
  // One start of the edit for each of the three choices; the cancel below comes after this count.
  EXPECT_EQ(editModes, 3);
  EXPECT_EQ(context->load().value(), 0);

  // The slots count from 0, so row 2 is slot 1. The flag is raised by hand to show that a cancel
  // clears it and leaves the provider as it was.
  context->payerSlots[1].providerChanged = true;
  dialogs.provider.reset();
  run("Provider2");
  EXPECT_FALSE(context->payerSlots[1].providerChanged);
  EXPECT_EQ(value("Provider2"), "PROV9");
}

// The typed key is trimmed on both ways out: "TYPED " becomes "TYPED" in the dialog's start key
// and in the document's copy. With the copy equal to the field and the changed flag cleared, the
// exit finds no new payer to retrieve.
TEST_F(FieldLookupTest, ACancelledPayerLookupKeepsTheTypedKeySoTheExitDoesNotRetrieve) {
  set("PayerID1", "TYPED ");
  set("PayerLOB1", "MCA");
  context->payerSlots[0].payerIdChanged = true;
  bool filled = false;
  context->hooks.fillPayerFromSelection = [&](int, const parties::TPayerSelection&) { filled = true; };
  run("PayerID1");
  EXPECT_EQ(dialogs.calls, std::vector<std::string>{"SelectReferencePayer start=TYPED/MCA"});
  EXPECT_FALSE(context->payerSlots[0].payerIdChanged);
  EXPECT_EQ(doc->copy.payers[0].payerId, "TYPED");
  EXPECT_EQ(doc->copy.payers[0].payerLob, "MCA");
  EXPECT_FALSE(filled);
  // A cancel changes nothing on the claim, so it must not put it into edit mode.
  EXPECT_EQ(editModes, 0);
}

TEST_F(FieldLookupTest, AChosenPayerFillsTheRowSetsTheKnownKeyAndFillsAUniqueProvider) {
  set("PayerID3", "X");
  set("PayerLOB3", "MCA");
  set("PayerName3", "NAME");
  // The ID comes padded with blanks, as from a fixed-width field; the known key checked below is
  // the trimmed "PAY7".
  parties::TPayerSelection payer;
  payer.PayerID = "PAY7     ";
  payer.LOB = "BCA";
  dialogs.payer = payer;
  int filledSlot = -1;
  // Stands in for the form's own fill and has to write both fields, since the name lock and the
  // unique provider depend on the ID and the LOB. Row 3 arrives here as slot 2.
  context->hooks.fillPayerFromSelection = [&](int slot, const parties::TPayerSelection& p) {
    filledSlot = slot;
    set("PayerID3", p.PayerID);
    set("PayerLOB3", p.LOB);
  };
  parties::TProviderSelection unique;
  unique.Found = true;
  unique.RecSeq = 5;
  unique.ProviderID = "UNIQUE";
  dialogs.uniqueProvider = unique;
  run("PayerName3");  // kind 6: ordered by description, then the name lock
  EXPECT_EQ(dialogs.lastPayerOptions.SortOrder, 0);
  EXPECT_TRUE(dialogs.lastPayerOptions.Institutional);
  EXPECT_FALSE(dialogs.lastPayerOptions.Professional);
  EXPECT_EQ(filledSlot, 2);
  EXPECT_EQ(doc->copy.payers[2].payerId, "PAY7");
  EXPECT_EQ(doc->copy.payers[2].payerLob, "BCA");
  EXPECT_TRUE(view->readOnly("PayerName3"));
  EXPECT_EQ(value("Provider3"), "UNIQUE");
  EXPECT_EQ(value("ProvRec3"), "5");
  // One start of the edit covers the payer and the provider filled after it.
  EXPECT_EQ(editModes, 1);
}

TEST_F(FieldLookupTest, PayerNameLockFollowsIdLobAndTheAllowedList) {
  // An ID is free when the whole of it or its first five characters are an entry: "12345678"
  // passes through "12345", "ABCDEFGH" as a whole. "ABCDE" is only the beginning of an entry and
  // stays locked.
  host->settings.nameChangePayerIds = "|12345|ABCDEFGH|";
  struct Case {
    const char* id;
    const char* lob;
    bool locked;
  } cases[] = {
      {"PAYER1", "MCA", true},    {"", "MCA", false},
      {"PAYER1", "", false},      {"99999X", "MCA", false},  // the open payer IDs
      {"12345678", "MCA", false},                            // first five on the list
      {"ABCDEFGH", "MCA", false}, {"ABCDE", "MCA", true},
  };
  for (const Case& k : cases) {
    set("PayerID1", k.id);
    set("PayerLOB1", k.lob);
    // Takes the row number counted from 1, unlike the hooks, whose slots count from 0.
    handlers->lookup.ApplyPayerNameLock(1);
    EXPECT_EQ(view->readOnly("PayerName1"), k.locked) << k.id << "/" << k.lob;
  }
}

TEST_F(FieldLookupTest, AutoFillUniqueProviderNeedsTheSettingBothKeysAndOneProvider) {
  parties::TProviderSelection unique;
  unique.Found = true;
  unique.ProviderID = "ONE";
  parties::TProviderSelection ambiguous;  // found rows, Found cleared
  struct Case {
    bool setting;
    const char* id;
    const char* lob;
    std::optional<parties::TProviderSelection> answer;
    bool filled;
  } cases[] = {
      {true, "PAY1", "MCA", unique, true},     {false, "PAY1", "MCA", unique, false},
      {true, "", "MCA", unique, false},        {true, "PAY1", "", unique, false},
      {true, "PAY1", "MCA", ambiguous, false}, {true, "PAY1", "MCA", std::nullopt, false},
  };
  // Provider1 is reset to "KEEP" each round, so a refused fill shows as an untouched field and not
  // merely as a false result.
  for (const Case& k : cases) {
    host->settings.autoFillUniqueProvider = k.setting;
    set("PayerID1", k.id);
    set("PayerLOB1", k.lob);
    set("Provider1", "KEEP");
    dialogs.uniqueProvider = k.answer;
    EXPECT_EQ(context->hooks.autoFillUniqueProvider(0), k.filled) << k.id << "/" << k.lob;
    EXPECT_EQ(value("Provider1"), k.filled ? "ONE" : "KEEP");
  }
}

TEST_F(FieldLookupTest, LinePayerLookupOffersOnlyTheClaimsPayers) {
  set("LineOperPhysIDPayerID", "");
  run("LineOperPhysIDPayerID");  // the group's ID field is empty
  set("LineOperPhysID", "1234567893");
  run("LineOperPhysIDPayerID");  // no payer slot knows a payer ID
  EXPECT_TRUE(dialogs.calls.empty());

  // Slot 1 is left without an ID and adds no term to the filter. Slot 2 has an ID but no LOB, so
  // its term tests PAYID alone. The IDs are padded to nine characters in the expression.
  doc->copy.payers[0].payerId = "PAY1";
  doc->copy.payers[0].payerLob = "MCA";
  doc->copy.payers[2].payerId = "PAY3";
  parties::TPayerSelection chosen;
  chosen.PayerID = "PAY3     ";
  dialogs.payer = chosen;
  run("LineOperPhysIDPayerID");
  EXPECT_EQ(dialogs.lastPayerOptions.FilterExpression,
            "((PAYID='PAY1     ').AND.(PAYLOB='MCA')).OR.(PAYID='PAY3     ')");
  EXPECT_FALSE(dialogs.lastPayerOptions.AllowMaintenance);
  // The padded choice is trimmed before it goes into the field.
  EXPECT_EQ(value("LineOperPhysIDPayerID"), "PAY3");
  EXPECT_EQ(stored, std::vector<std::string>{"LineOperPhysIDPayerID"});
}

// The filters as the payer and provider lists apply them: with an ID that
// holds both quote kinds, exactly the claim's rows pass.
class FilterSelection : public FieldLookupTest {
 protected:
  // Runs the filter over every record of the table and returns the passing ones as "key/record
  // number". The record number tells apart rows with the same ID, such as the two payers that
  // differ only in LOB.
  std::set<std::string> passing(const char* alias, const std::string& filter, const char* keyField) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(alias);
    t.Open();
    const DATA4 d = t.DataHandle();
    EXPR4 e = expr4parse(d, filter.c_str());
    EXPECT_NE(e, 0u) << filter;
    std::set<std::string> keys;
    // EXPECT_NE does not end the function, so a filter that fails to parse is kept out of the loop
    // here and gives an empty set.
    if (e != 0) {
      // The loop ends on a nonzero return code as well as at the end of the file, so an empty
      // table is never read. Only a positive result of expr4true counts as a match; a negative one
      // is an error.
      for (int rc = d4top(d); rc == 0 && !d4eof(d); rc = d4skip(d, 1)) {
        if (expr4true(e) > 0) keys.insert(common::Trim(f4str(d4field(d, keyField))) + "/" + std::to_string(d4recNo(d)));
      }
      // The expression was parsed against this open table, so it is freed before the table closes.
      expr4free(e);
    }
    t.Close();
    return keys;
  }
};

TEST_F(FilterSelection, QuotedIdsSelectExactlyTheClaimsPayersAndProviders) {
  CreateTables({"Payers", "Institutional Providers"});
  // With both quote kinds inside, neither kind can enclose the whole ID as one literal; the filter
  // has to build it some other way.
  const std::string odd = "A'B\"C";
  AddRow("PAYER", {{"PAYID", odd}, {"PAYLOB", "MCA"}});
  AddRow("PAYER", {{"PAYID", odd}, {"PAYLOB", "BCA"}});
  // The part before the first quote, which would pass if the filter cut the ID there.
  AddRow("PAYER", {{"PAYID", "A"}, {"PAYLOB", "MCA"}});
  AddRow("PAYER", {{"PAYID", "PLAIN"}, {"PAYLOB", "COM"}});
  doc->copy.payers[0].payerId = odd;
  doc->copy.payers[0].payerLob = "MCA";
  // No LOB is known for this payer, so its row passes although the table says COM.
  doc->copy.payers[1].payerId = "PLAIN";
  // Records are numbered in the order they were added: 1 is the odd ID with the claim's LOB, 4 is
  // PLAIN. Record 2 fails on the LOB and 3 on the ID.
  EXPECT_EQ(passing("PAYER", LinePayerFilter(*context), "PAYID"), (std::set<std::string>{odd + "/1", "PLAIN/4"}));

  AddRow("BCPROV", {{"P_ID", "P1"}, {"P_ID_LOB", "MCA"}, {"P_ID_PAYER", odd}});
  AddRow("BCPROV", {{"P_ID", "P2"}, {"P_ID_LOB", "MCA"}, {"P_ID_PAYER", "A"}});
  AddRow("BCPROV", {{"P_ID", "P3"}, {"P_ID_LOB", "BCA"}, {"P_ID_PAYER", odd}});
  // Right payer and LOB, yet kept out by P_ASSIGNED "N"; P1, where that field was not filled,
  // passes. P2 fails on the payer and P3 on the LOB.
  AddRow("BCPROV", {{"P_ID", "P4"}, {"P_ID_LOB", "MCA"}, {"P_ID_PAYER", odd}, {"P_ASSIGNED", "N"}});
  EXPECT_EQ(passing("BCPROV", ProviderFilter(odd, "MCA"), "P_ID"), (std::set<std::string>{"P1/1"}));
}

TEST_F(FieldLookupTest, RevenueCodeChargeFillsRateUnitsAndTotal) {
  set("LOB", "MCA");
  set("TOB", "111");
  // An accommodation code puts the charge into the rate and multiplies by the units: 100 with 3
  // units gives 300.00. Any other code sets the rate to 0.00 and the units to 1, so the charge
  // itself is the total, 100.00, whatever units were typed.
  struct Case {
    double charge;
    bool accommodation;
    const char* units;
    const char *rate, *unitsAfter, *total;
  } cases[] = {
      {0, true, "3", "", "3", ""},  // a zero charge fills the code only
      {100, false, "3", "0.00", "1", "100.00"},
      {100, true, "3", "100.00", "3", "300.00"},
      {100, true, "0", "100.00", "1", "100.00"},  // units 0 count as 1
      {100, true, "", "100.00", "1", "100.00"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.charge) + " " + k.units);
    set("Rate2", "");
    set("Units2", k.units);
    set("TotChgs2", "");
    codes::TRevCodeSelection rev;
    rev.Code = "0110";
    rev.Charges = k.charge;
    dialogs.revenue = rev;
    dialogs.accommodation = k.accommodation;
    doc->copy.CoverLines(2);
    // Raised beforehand so that the check below shows the lookup clearing it. Row 2 is lines[1],
    // which CoverLines(2) has made sure exists.
    doc->copy.lines[1].revcdHandled = true;
    run("Revcd2");
    EXPECT_EQ(value("Revcd2"), "0110");
    EXPECT_EQ(value("Rate2"), k.rate);
    EXPECT_EQ(value("Units2"), k.unitsAfter);
    EXPECT_EQ(value("TotChgs2"), k.total);
    const document::LineRow& line = doc->copy.lines[1];
    EXPECT_FALSE(line.revcdHandled);
    EXPECT_EQ(line.rememberedRevcd, "0110");
    // The zero charge leaves the total empty, and std::stod would throw on an empty string.
    if (k.charge != 0) {
      EXPECT_DOUBLE_EQ(line.totchgs, std::stod(k.total));
    }
  }
  EXPECT_EQ(context->load().value(), 0);
}

TEST_F(FieldLookupTest, CodeKindsCheckTheirPreconditionsAndWriteTheChoice) {
  // Revenue codes and the condition, occurrence, span and value codes need both LOB and TOB.
  // Modifiers and the TOB itself need only the LOB, so their lists open with the TOB empty.
  struct Case {
    const char* control;
    const char* lob;
    const char* tob;
    const char* call;     // "" when it must not open
    const char* warning;  // "" for none
  } cases[] = {
      {"Revcd1", "MCA", "", "",
       "Both the LOB and TOB fields must be specified before performing revenue code lookups."},
      {"Mod11", "", "111", "", "The LOB field must be specified before performing modifier lookups."},
      {"Mod11", "MCA", "", "SelectModifier start=", ""},
      {"TOB", "MCA", "", "SelectTOB MCA start=", ""},
      {"TOB", "", "", "", "The LOB field must be specified before performing TOB lookups."},
      {"CondCode3", "MCA", "111", "SelectCode C MCA/111 start=", ""},
      {"SpanCode2", "MCA", "111", "SelectCode S MCA/111 start=", ""},
      {"ValueCode2", "MCA", "111", "SelectCode V MCA/111 start=", ""},
      {"OccCode1", "", "111", "", "Both the LOB and TOB fields must be specified before performing code lookups."},
  };
  dialogs.code = "ZZ";
  for (const Case& k : cases) {
    SCOPED_TRACE(k.control);
    dialogs.calls.clear();
    // Drops the previous case's warning, which would otherwise be counted again.
    ui.clear();
    set("LOB", k.lob);
    set("TOB", k.tob);
    set(k.control, "");
    // The controls lie on different pages, so the page that holds this one is shown before its
    // lookup runs.
    view->showPage(table.find(k.control)->parent);
    run(k.control);
    EXPECT_EQ(dialogs.calls, *k.call ? std::vector<std::string>{k.call} : std::vector<std::string>{});
    EXPECT_EQ(messages(), *k.warning ? std::vector<std::string>{k.warning} : std::vector<std::string>{});
    // The field was emptied above, so a refused lookup must leave it empty.
    EXPECT_EQ(value(k.control), *k.call ? "ZZ" : "");
    // The TOB is typed on after the code the list gave.
    EXPECT_EQ(view->caret(k.control), *k.call && std::string_view(k.control) == "TOB" ? 2 : 0);
  }
}

}  // namespace
}  // namespace claims::institutional::lookups::testing
