// The header field handlers over real claim and reference tables: patient
// retrieval by PCN, value code 61, the LOB and its line limit, the patient's
// changes to the insured, totals, home health and the service-from date.
#include "claims/institutional/header/header_field_handlers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "claims/institutional/header/tests/header_fixture.h"

namespace claims::institutional::header::testing {
namespace {

// The rows written by addLine carry this number; it has to be the claim that open() shows, or the
// lines would belong to another claim.
constexpr const char* kClaimNo = "57";

class HeaderFields : public HeaderTest {
 protected:
  HeaderFieldHandlers& fields() { return handlers->fields; }
  // A line-of-business list whose lines carry their line limits.
  void writeLimits(const std::vector<std::pair<std::string, int>>& lobs) {
    // Binary mode keeps the "\r\n" written below as it is on every platform.
    std::ofstream out(data + "bclob.ctl", std::ios::binary);
    for (const auto& [code, limit] : lobs) {
      std::string line = code;
      // The limit starts right after 81 characters of padded code and is right-aligned in four: 8
      // becomes "   8" and 2000 fills the width.
      line.resize(81, ' ');
      char number[8];
      std::snprintf(number, sizeof number, "%4d", limit);
      out << line << number << "\r\n";
    }
    // The list must be written out before the caches are dropped, or the next read could find it
    // incomplete; without the reset, limits from an earlier list could still be used.
    out.close();
    common::ResetLobInfoCaches();
  }
  void addLine(int line, const char* units, const char* charges = "0", const char* nonCovered = "0") {
    addRow("BCLINES", {{"CLAIM", kClaimNo}, {"LINE", std::to_string(line)}, {"L_REVCD", "0450"},
                       {"L_UNITS", units}, {"L_TOTCHGS", charges}, {"L_NCOVCHGS", nonCovered}});
  }
  // The header record as the form holds it (written out by the save).
  std::string header(const char* field) { return Trimmed(doc->header->FieldAsString(field)); }
  // The claim's stored code rows of one type, "code/amount".
  std::vector<std::string> codeRows(const char* type) {
    // Opens the table anew, so a test sees the rows that were stored and not what the form shows.
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("BCCCODES");
    t.Open();
    std::vector<std::string> out;
    for (t.GoTop(); !t.Eof(); t.Skip(1))
      if (t.FieldAsString("CD_TYPE") == type)
        out.push_back(t.FieldAsString("CD_CODE") + "/" + Trimmed(t.FieldAsString("CD_AMOUNT")));
    t.Close();
    return out;
  }
};

TEST_F(HeaderFields, ATypedPcnIsRetrievedOnceAndOneChosenByTheLookupNotAgain) {
  addRow("PATIENT", {{"PT_PCN", "PCN1"}, {"PT_CBSA", "12345"}});
  std::vector<std::string> fills;
  seams.fillClaimFromPatient = [&](const reference::parties::TPatientSelection& p) { fills.push_back(p.PCN); };
  open();
  key("PCN", "PCN1");
  EXPECT_EQ(fills, std::vector<std::string>{"PCN1"});
  EXPECT_EQ(context->patientCbsa, 12345);
  focus("PCN");
  focus("TOB");
  key("PCN", "PCN1");  // typed again, the same as retrieved
  EXPECT_EQ(fills.size(), 1u);

  // A different number in between makes PCN1 a change again, so that only the Found mark set below
  // can hold back a second fill.
  key("PCN", "PCN");
  focus("PCN");
  // Typing and leaving are separate steps here because Found has to be set between them, as a
  // lookup would do.
  type("PCN", "PCN1");
  context->patientSelection.Found = true;  // chosen with F2
  focus("TOB");
  EXPECT_EQ(fills.size(), 1u);
  EXPECT_EQ(header("C_PCN"), "PCN1");  // the field exit ran all the same
}

TEST_F(HeaderFields, AnUnknownPcnFillsNothing) {
  std::vector<std::string> fills;
  seams.fillClaimFromPatient = [&](const reference::parties::TPatientSelection& p) { fills.push_back(p.PCN); };
  open();
  key("PCN", "NOBODY");
  EXPECT_TRUE(fills.empty());
  // The flag stays set because no patient was retrieved.
  EXPECT_TRUE(fields().pcnChanged());  // leaving again tries again
}

TEST_F(HeaderFields, APcnWithoutClaimLobMovesOnToTheLobWhenTheUserAsks) {
  addRow("PATIENT", {{"PT_PCN", "PCN1"}});
  c->settings.GetUB92ClaimLobFromPatientPrimary = true;
  open();
  // The third argument is the control the user heads for. On the way to TOB the focus ends in LOB,
  // while on the way to a button, as in the next case, it is left alone.
  key("PCN", "PCN1", "TOB");
  EXPECT_EQ(view->activeControl(), "LOB");
  key("PCN", "PCN2", "BtnSave");
  EXPECT_EQ(view->activeControl(), "BtnSave");
}

struct LobCase {
  const char* typed;
  bool inhibit;
  const char* lob;
};

// Only a LOB of exactly three characters that begins with BC is cut: BCA becomes BC, while BC,
// BCAB and MCA stay. The inhibit setting keeps BCA whole.
TEST_F(HeaderFields, BlueCrossLobsOfThreeCharactersAreCutToBc) {
  const LobCase cases[] = {{"BCA", false, "BC"}, {"BCA", true, "BCA"}, {"BC", false, "BC"},
                           {"BCAB", false, "BCAB"}, {"MCA", false, "MCA"}};
  for (const LobCase& k : cases) {
    SCOPED_TRACE(std::string(k.typed) + (k.inhibit ? " inhibited" : ""));
    // Rebuilds the fixture for each row of the table, so that settings and claim data from one
    // case do not reach the next.
    TearDown();
    SetUp();
    c->settings.InhibitBluesTruncation = k.inhibit;
    open();
    key("LOB", k.typed);
    EXPECT_EQ(shown("LOB"), k.lob);
    // The four-character BCAB is checked on the control only, not in the header record.
    if (std::string(k.lob).size() <= 3) {
      EXPECT_EQ(header("C_LOB"), k.lob);
    }
  }
}

// The list's 5 is raised to 8 and its 2000 lowered to 1000, 40 is kept, and the unlisted ZZZ gets
// the default limit. Leaving the LOB must then pass the limit on to the document's line layout
// too.
TEST_F(HeaderFields, LineLimitsAreClampedToEightAndAThousand) {
  writeLimits({{"L05", 5}, {"L2K", 2000}, {"L40", 40}});
  struct {
    const char* lob;
    int limit;
  } cases[] = {{"L05", 8}, {"L2K", 1000}, {"L40", 40}, {"ZZZ", common::kDefaultMaxClaimLines}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.lob);
    EXPECT_EQ(LobLineLimit(k.lob), k.limit);
  }
  open();
  key("LOB", "L05");
  EXPECT_EQ(fields().lineLimit(), 8);
  EXPECT_EQ(fields().lineCountInUse(), 8);
  EXPECT_EQ(doc->copy.lines.layout().limit, 8);
}

struct BeyondCase {
  const char* what;
  bool enforce, silent;
  bool warned;
};

// Ten lines meet a limit of 8. The flags and the count in use come out the same in all three
// cases; only the warning depends on the settings, and it appears when the limit is not enforced
// and the run is not silent.
TEST_F(HeaderFields, LinesBeyondTheLimitAreFlaggedAndWarnedOfOnlyWhenTheSaveWouldNotRefuse) {
  const BeyondCase cases[] = {
      {"save enforces the limit", true, false, false},
      {"limit not enforced", false, false, true},
      {"silent run", false, true, false},
  };
  for (const BeyondCase& k : cases) {
    SCOPED_TRACE(k.what);
    TearDown();
    SetUp();
    ui.clear();
    writeLimits({{"L08", 8}, {"L40", 40}});
    c->settings.EnforceUB92MaxClaimLineLimit = k.enforce;
    for (int line = 1; line <= 10; ++line) addLine(line, "1");
    open();
    context->silent = k.silent;
    key("LOB", "L08");
    EXPECT_EQ(fields().lineCountInUse(), 10);
    // Lines count from 0 here: index 7 is the eighth line and still allowed, while 8 and 9 are
    // beyond the limit.
    EXPECT_FALSE(fields().beyondLimit(7));
    EXPECT_TRUE(fields().beyondLimit(8));
    EXPECT_TRUE(fields().beyondLimit(9));
    EXPECT_EQ(said("Claim lines exceeding the maximum allowed for this LOB (8 lines) are present. Reduce the number "
                   "of lines to comply with this limit to avoid claim submission problems."),
              k.warned);
    // Flagged once: leaving again warns no more; a larger limit clears the flags.
    const int before = saidCount("Claim lines exceeding");
    key("LOB", "L08");
    EXPECT_EQ(saidCount("Claim lines exceeding"), before);
    key("LOB", "L40");
    EXPECT_FALSE(fields().beyondLimit(9));
    // Ten lines fit within 40, so the count in use is the limit itself again and no longer the
    // number of lines with data.
    EXPECT_EQ(fields().lineCountInUse(), 40);
  }
}

TEST_F(HeaderFields, ALimitBelowTheShownPageGoesBackToTheFirstPage) {
  writeLimits({{"L08", 8}});
  for (int line = 1; line <= 20; ++line) addLine(line, "1");
  open();
  // The page starts at index 8, but a limit of 8 allows only 0 to 7, so nothing on this page would
  // be within it.
  doc->copy.lines.show(*view, context->load(), 8);
  ASSERT_EQ(doc->copy.lines.top(), 8);
  key("LOB", "L08");
  EXPECT_EQ(doc->copy.lines.top(), 0);
}

struct CbsaCase {
  const char* what;
  const char* lob;
  const char* tob;
  const char* lobTobList;
  const char* valueCode;  // already keyed
  bool filled;
};

// A list entry pairs a LOB with the first two digits of the type of bill: "|MCA|11|" lets 111
// through for MCA, and "|COM|32|" lets 321 through for COM. Without an entry, MCA with 321 and MEA
// with 811 still qualify.
TEST_F(HeaderFields, TheTypeOfBillAddsValueCode61FromThePatientsCbsaCode) {
  const CbsaCase cases[] = {
      {"MCA and TOB 321", "MCA", "321", "", "", true},
      {"MEA and TOB 811", "MEA", "811", "", "", true},
      {"MCA and TOB 111", "MCA", "111", "", "", false},
      {"MCA and TOB 111 listed for the LOB", "MCA", "111", "|MCA|11|", "", true},
      {"another LOB listed", "COM", "321", "|COM|32|", "", true},
      {"another LOB not listed", "COM", "321", "|MCA|32|", "", false},
      {"value code already keyed", "MCA", "321", "", "80", false},
  };
  for (const CbsaCase& k : cases) {
    SCOPED_TRACE(k.what);
    TearDown();
    SetUp();
    c->settings.CbsaCodeLobTobList = k.lobTobList;
    addRow("PATIENT", {{"PT_PCN", "PCN1"}, {"PT_CBSA", "12345"}});
    open({{"C_LOB", k.lob}});
    // The patient has to be retrieved before the type of bill is left, since the CBSA code comes
    // from the patient's record.
    key("PCN", "PCN1");
    view->setValue("ValueCode1", k.valueCode);
    key("TOB", k.tob, "LOB");
    EXPECT_EQ(shown("ValueCode1"), k.filled ? "61" : k.valueCode);
    EXPECT_EQ(shown("ValueAmt1"), k.filled ? "12345.00" : "");
    // The CBSA code is stored as an amount, so 12345 becomes 12345.00. The code 80 of the last
    // case is only set on the view, so no row is expected for it either.
    EXPECT_EQ(codeRows("V"), k.filled ? std::vector<std::string>{"61/12345.00"} : std::vector<std::string>{});
  }
}

// Text with a letter counts as no code at all: 12A45 gives 0 and not 12. Blanks around a number do
// no harm.
TEST_F(HeaderFields, APatientWithoutANumericCbsaCodeAddsNoValueCode) {
  for (const char* cbsa : {"", "12A45"}) {
    SCOPED_TRACE(cbsa);
    EXPECT_EQ(PatientCbsaCode(cbsa), 0);
  }
  EXPECT_EQ(PatientCbsaCode(" 321 "), 321);
  addRow("PATIENT", {{"PT_PCN", "PCN1"}, {"PT_CBSA", "12A45"}});
  open({{"C_LOB", "MCA"}});
  key("PCN", "PCN1");
  key("TOB", "321", "LOB");
  EXPECT_EQ(shown("ValueCode1"), "");
  EXPECT_TRUE(codeRows("V").empty());
}

TEST_F(HeaderFields, APatientsChangeReachesOnlyThePayersWherePatientIsTheInsured) {
  open({}, {"01", "02", "03"});
  const char* relationships[] = {"18", "01", "18"};
  for (int n = 1; n <= 3; ++n) {
    // The scope keeps these preparations from counting as the user's typing; it ends with each
    // pass, before the patient's name is keyed.
    framework::LoadScope loading(context->load());
    handlers->access.put("PatRel" + std::to_string(n), relationships[n - 1]);
    handlers->access.put("InsLName" + std::to_string(n), "OLD");
  }
  key("PatLName", "SMITH");
  EXPECT_EQ(shown("InsLName1"), "SMITH");
  EXPECT_EQ(shown("InsLName2"), "OLD");
  EXPECT_EQ(shown("InsLName3"), "SMITH");
  EXPECT_EQ(payerField(0, "CP_LNAME"), "SMITH");
  EXPECT_EQ(payerField(1, "CP_LNAME"), "OLD");
  EXPECT_EQ(payerField(2, "CP_LNAME"), "SMITH");

  // A second field shows that dates are converted on the way to the payer row: 02/03/1980 is
  // stored as 19800203. Payer 2, with relationship 01, gets none.
  key("PatDOB", "02/03/1980");
  EXPECT_EQ(payerField(0, "CP_DOB"), "19800203");
  EXPECT_EQ(payerField(1, "CP_DOB"), "");

  // Leaving without a change copies nothing.
  view->setValue("InsLName1", "KEPT");
  focus("PatLName");
  focus("TOB");
  EXPECT_EQ(shown("InsLName1"), "KEPT");
}

TEST_F(HeaderFields, APayerWithoutARowGetsNoCopyOfThePatient) {
  open({}, {"01"});
  // Relationship 18 alone is not enough. Payer 2 has no row, so the copy must neither show a name
  // nor create a row for it.
  view->setValue("PatRel2", "18");
  key("PatLName", "SMITH");
  EXPECT_EQ(shown("InsLName2"), "");
  EXPECT_EQ(doc->copy.payers[1].recNo, 0);
}

TEST_F(HeaderFields, SameInTheInsuredAddressCopiesThePatientsAddress) {
  open({{"C_PATADDR1", "1 MAIN"}, {"C_PATADDR2", "APT 2"}, {"C_PATCITY", "AUSTIN"}, {"C_PATSTATE", "TX"},
        {"C_PATZIP", "78701"}, {"C_PATCNTRY", "US"}},
       {"01", "02"});
  view->setValue("InsLName2", "DOE");
  key("ExtInsAddr12", "SAME");
  const char* expected[][3] = {{"ExtInsAddr12", "CP_IADDR1", "1 MAIN"}, {"ExtInsAddr22", "CP_IADDR2", "APT 2"},
                               {"ExtInsCity2", "CP_ICITY", "AUSTIN"},   {"ExtInsState2", "CP_ISTATE", "TX"},
                               {"ExtInsZip2", "CP_IZIP", "78701"},      {"ExtInsCountry2", "CP_ICNTRY", "US"}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e[0]);
    EXPECT_EQ(shown(e[0]), e[2]);
    EXPECT_EQ(payerField(1, e[1]), e[2]);
  }
  // Only the control the user left runs its field exit; the five others filled by the copy do not
  // run theirs.
  EXPECT_EQ(exits, std::vector<std::string>{"ExtInsAddr12"});
  EXPECT_EQ(shown("ExtInsAddr11"), "");
}

TEST_F(HeaderFields, RecalculateSumsTheLinesAndDoesNothingWhileBusy) {
  addLine(1, "2", "100.00", "10.00");
  addLine(2, "3.5", "250.50", "0");
  open();
  // Totals that do not match the lines, so that a click that does nothing can be told from one
  // that sums.
  view->setValue("TotalUnitsDays", "1.0");
  view->setValue("TotalTotChgs", "1.00");
  context->guards.busy = true;
  context->handlers.Run("BtnRecalculate", framework::ControlEvent::Click);
  EXPECT_EQ(shown("TotalTotChgs"), "1.00");
  context->guards.busy = false;
  context->handlers.Run("BtnRecalculate", framework::ControlEvent::Click);
  EXPECT_FALSE(context->guards.busy);
  // Units are 2 + 3.5 = 5.5, charges 100.00 + 250.50 = 350.50, and non-covered charges 10.00 + 0.
  EXPECT_EQ(shown("TotalUnitsDays"), "5.5");
  EXPECT_EQ(shown("TotalTotChgs"), "350.50");
  EXPECT_EQ(shown("TotalNonCovChgs"), "10.00");
  EXPECT_EQ(header("C_TOTCHGS"), "350.50");

  // Without the charges only the units follow the lines.
  doc->copy.lines[0].units = 4;
  doc->copy.lines[0].totchgs = 900;
  fields().RecalculateClaimTotals(false);
  EXPECT_EQ(shown("TotalUnitsDays"), "7.5");
  EXPECT_EQ(shown("TotalTotChgs"), "350.50");
}

TEST_F(HeaderFields, TheHomeHealthTriggerFillsTheStartOfCareAndNoEmptiesItsFields) {
  std::vector<std::string> cleared;
  seams.clearHomeHealthErrors = [&] { cleared.push_back("errors"); };
  open();
  view->setVisible("tabHomeHealth", false);
  // Code 27 stands in the fourth row, so the date must be taken from the same row and not from the
  // first.
  view->setValue("OccCode4", "27");
  view->setValue("OccDate4", "03/01/2010");
  key("AnsiHHTrig", "Y", "TOB");
  EXPECT_TRUE(view->visible("tabHomeHealth"));
  EXPECT_EQ(shown("hhStartOfCare"), "03/01/2010");
  EXPECT_EQ(header("C_SOC"), "20100301");
  // The user was heading for TOB, but turning the trigger on takes the focus to the home-health
  // tab instead.
  EXPECT_EQ(view->activeControl(), "hhPrognosis");

  type("hhPrognosis", "1");
  view->showPage("tabMain");
  focus("AnsiHHTrig");
  // Checks that the prognosis was really stored, or its being empty after N would prove nothing.
  EXPECT_EQ(header("C_PRGNOSIS"), "1");
  type("AnsiHHTrig", "N");
  focus("TOB");
  EXPECT_FALSE(view->visible("tabHomeHealth"));
  EXPECT_EQ(shown("hhStartOfCare"), "");
  EXPECT_EQ(shown("hhPrognosis"), "");
  EXPECT_EQ(header("C_SOC"), "");
  EXPECT_EQ(header("C_PRGNOSIS"), "");
  // Exactly one call: answering N clears the home-health errors, answering Y does not.
  EXPECT_EQ(cleared.size(), 1u);
  EXPECT_EQ(view->activeControl(), "TOB");
}

TEST_F(HeaderFields, TheTriggerKeepsAKeyedStartOfCareAndASilentRunFillsNone) {
  for (bool silent : {false, true}) {
    SCOPED_TRACE(silent ? "silent" : "keyed start of care");
    TearDown();
    SetUp();
    open();
    context->silent = silent;
    view->setValue("OccCode1", "27");
    view->setValue("OccDate1", "03/01/2010");
    // Only the run that is not silent has a keyed date, so the silent one shows that nothing is
    // filled even into an empty field.
    if (!silent) view->setValue("hhStartOfCare", "01/01/2009");
    key("AnsiHHTrig", "Y");
    if (silent) {
      EXPECT_TRUE(handlers->access.isEmpty("hhStartOfCare"));
    } else {
      EXPECT_EQ(shown("hhStartOfCare"), "01/01/2009");
    }
  }
}

TEST_F(HeaderFields, PreparingAClaimShowsItsTriggerWithoutTouchingItsHomeHealthFields) {
  for (const char* trigger : {"Y", "N"}) {
    SCOPED_TRACE(trigger);
    TearDown();
    SetUp();
    // Even the claim with N holds a start of care and a prognosis. Showing its trigger may hide
    // the tab but must not clear them, because the user has not changed the answer.
    open({{"C_HHTRIGR", trigger}, {"C_SOC", "20090101"}, {"C_PRGNOSIS", "2"}});
    // An occurrence 27 with another date is there to be taken by mistake; the claim's own start of
    // care has to win.
    view->setValue("OccCode1", "27");
    view->setValue("OccDate1", "03/01/2010");
    ASSERT_TRUE(context->hooks.applyHomeHealthTrigger);
    context->hooks.applyHomeHealthTrigger();
    EXPECT_EQ(view->visible("tabHomeHealth"), std::string(trigger) == "Y");
    EXPECT_EQ(shown("hhStartOfCare"), "01/01/2009");
    EXPECT_EQ(header("C_PRGNOSIS"), "2");
  }
}

TEST_F(HeaderFields, PreparingAClaimAppliesTheLimitOfItsLob) {
  writeLimits({{"L08", 8}, {"L40", 40}});
  open({{"C_LOB", "L40"}});
  ASSERT_TRUE(context->hooks.applyLobLineLimit);
  // No LOB is keyed, so the limit of 40 can come only from the hook reading the control.
  context->hooks.applyLobLineLimit();
  EXPECT_EQ(fields().lineLimit(), 40);
}

struct OccCase {
  const char* what;
  const char* code;
  bool tabShown;
  const char* startOfCare;  // before
  const char* after;
};

// All three conditions are needed: code 27 in the date's own row, the tab shown and the start of
// care empty. Each of the last three cases breaks one of them.
TEST_F(HeaderFields, AnOccurrenceDate27FillsAnEmptyStartOfCareOnAShownTab) {
  const OccCase cases[] = {
      {"code 27", "27", true, "", "04/05/2011"},
      {"another code", "11", true, "", ""},
      {"tab hidden", "27", false, "", ""},
      {"start of care keyed", "27", true, "01/01/2009", "01/01/2009"},
  };
  for (const OccCase& k : cases) {
    SCOPED_TRACE(k.what);
    TearDown();
    SetUp();
    open();
    view->setVisible("tabHomeHealth", k.tabShown);
    view->setValue("hhStartOfCare", k.startOfCare);
    view->setValue("OccCode5", k.code);
    key("OccDate5", "04/05/2011");
    EXPECT_EQ(shown("hhStartOfCare"), k.after);
    // The date's own field exit runs in every case, whether or not the start of care was filled.
    EXPECT_EQ(exits.back(), "OccDate5");
  }
}

struct ThroughCase {
  const char* what;
  bool skip;
  const char* through;
  bool flashing;
  const char* focus;
};

// The focus jumps from the from-date to Units2 only when the setting is on, the through date is
// empty and no error is flashing.
TEST_F(HeaderFields, TheServiceFromDateSkipsAnEmptyThroughDateWhenAsked) {
  const ThroughCase cases[] = {
      {"skip on", true, "", false, "Units2"},
      {"through date keyed", true, "05/05/2011", false, "ServDateThru2"},
      {"skip off", false, "", false, "ServDateThru2"},
      {"an error flashing", true, "", true, "ServDateThru2"},
  };
  for (const ThroughCase& k : cases) {
    SCOPED_TRACE(k.what);
    TearDown();
    SetUp();
    c->settings.SkipUB92ServiceThruDate = k.skip;
    std::vector<std::string> lineExits;
    seams.lineItemExit = [&](std::string_view control) { lineExits.emplace_back(control); };
    seams.errorFlashing = [&] { return k.flashing; };
    open();
    view->setValue("ServDateThru2", k.through);
    // The user heads for the through date, so ending in Units2 shows that the handler moved the
    // focus on.
    key("ServDate2", "05/01/2011", "ServDateThru2");
    EXPECT_EQ(view->activeControl(), k.focus);
    EXPECT_EQ(lineExits, std::vector<std::string>{"ServDate2"});
    // The guard must be off again after the jump as well as when none took place.
    EXPECT_FALSE(context->guards.switchingPage);
  }
}

TEST_F(HeaderFields, TheCobIndicatorShowsTheCobPanelsOnceTheFocusLeft) {
  std::vector<bool> frames;
  open();
  context->hooks.setCobFramesActive = [&](bool on) { frames.push_back(on); };
  key("CobInd", "Y");
  EXPECT_TRUE(doc->cobActive);
  key("CobInd", "N");
  EXPECT_FALSE(doc->cobActive);
  EXPECT_EQ(frames, (std::vector<bool>{true, false}));
  EXPECT_EQ(header("C_COBIND"), "N");

  // Staying in the field changes nothing.
  focus("CobInd");
  type("CobInd", "Y");
  // Runs the exit by hand while the focus is still in the field, so the Y just typed must not
  // switch the panels on.
  context->handlers.Run("CobInd", framework::ControlEvent::Exit);
  EXPECT_FALSE(doc->cobActive);
}

TEST_F(HeaderFields, ARevenueCodeChangeMarksItsLineForHandling) {
  int cleared = 0;
  seams.clearRevenueCodeFound = [&] { ++cleared; };
  addLine(1, "1");
  addLine(10, "1");
  open();
  // With the page starting at index 8, the second row shows index 9, the tenth line. The mark must
  // follow the line and not the row on the screen.
  doc->copy.lines.show(*view, context->load(), 8);
  focus("Revcd2");
  EXPECT_EQ(cleared, 1);
  // The same code as before is no change and leaves the mark off; 0451 sets it.
  type("Revcd2", "0450");
  EXPECT_FALSE(doc->copy.lines[9].revcdHandled);
  type("Revcd2", "0451");
  EXPECT_TRUE(doc->copy.lines[9].revcdHandled);
  EXPECT_FALSE(doc->copy.lines[0].revcdHandled);
}

}  // namespace
}  // namespace claims::institutional::header::testing
