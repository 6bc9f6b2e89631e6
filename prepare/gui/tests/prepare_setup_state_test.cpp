// The prepare set-up dialog's state over real tables: the submitter search
// and its options, the output file name and its fallbacks, the lists and
// their scopes, the typed providers, the checks of Prepare and the request
// bytes it leaves at their offsets.
#include "prepare/gui/prepare_setup_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>

#include "common/prepare_records.h"
#include "core/sharedtables/main_database_fixture.h"
#include "prepare/gui/tests/setup_tables.h"
#include "prepare/gui/prepare_setup_kind.h"
#include "prepare/gui/submitter_search.h"
#include "prepare/run/process_table.h"

namespace prepare::gui {
namespace {

using platform::ModalResult;

// One SUBMIT row for a test to store. The defaults describe an ANSI test run without error claims
// and without a split by payer, so a test names just the fields it is about. Type, LOB, payer and
// file name have no default and must be given, as a null pointer cannot be stored as text.
struct Submitter {
  const char* type;
  const char* lob;
  const char* payer;
  const char* file;
  const char* ansi = "005010A1";
  const char* testProd = "T";
  const char* errors = "N";
  const char* output = "A";
  const char* split = "N";
};

// Each test starts from new tables, two LOB files and known settings. Institutional tests see the
// LOBs MCA and COM, professional ones MCB and COM.
class PrepareSetup : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    MainDatabase::SetUp();
    CreateTables({"Submitters", "Payers", "Institutional Providers", "Professional Providers"});
    WriteLobFile("bclob.ctl", {"MCA", "COM"});
    WriteLobFile("bslob.ctl", {"MCB", "COM"});
    common::ResetLobInfoCaches();
    // These values are the common starting point: overrides permitted, forced single LOB,
    // overwrite warning and custom file names off. A test that needs something else must change
    // the setting before it calls Opened.
    core::Settings& s = c->settings;
    s.PermitPrepareOptionsOverride = s.PermitPrepareProductionTestOverride = s.PermitPrepareIncludeErrorsOverride = true;
    s.ForceUB92SingleLobPrepares = s.PrepareWarnOfOverwrite = s.EnableUB92CustomPrepareOutputFileName = false;
    s.DefaultUB92PrepareOutputFile = "BCTRANS.DAT";
    s.PrepareProviderSelection.clear();
  }

  void Submitters(const std::vector<Submitter>& rows) {
    // Emptying first makes a call replace the rows instead of adding to them, so loops can call
    // this once per case.
    testing::EmptyTable("SUBMIT");
    for (const Submitter& r : rows)
      AddRow("SUBMIT", {{"S_TYPE", r.type}, {"S_LOB", r.lob}, {"S_PAYID", r.payer}, {"S_FILENM", r.file},
                        {"S_ANSIVER", r.ansi}, {"S_TESTPROD", r.testProd}, {"S_SUBERRS", r.errors},
                        {"S_OUTPUT", r.output}, {"S_SPLT837", r.split}});
  }

  // The demo of the lists: two payers of MCA, providers for one, both and the other.
  void PayersAndProviders() {
    AddRow("PAYER", {{"PAYID", "04412"}, {"PAYLOB", "MCA"}, {"PAYFULDESC", "MEDICARE A"}});
    AddRow("PAYER", {{"PAYID", "04402"}, {"PAYLOB", "MCA"}, {"PAYFULDESC", "MEDICARE TWO"}});
    AddRow("PAYER", {{"PAYID", "60054"}, {"PAYLOB", "COM"}, {"PAYFULDESC", "AETNA"}});
    testing::AddProvider("BCPROV", 11, {{"P_ID", "P1"}, {"P_ID_LOB", "MCA"}, {"P_NAME", "ONE"}});
    testing::AddProvider("BCPROV", 12, {{"P_ID", "P2"}, {"P_ID_LOB", "MCA"}, {"P_ID_PAYER", "04412"},
                      {"P_NAME", "TWO"}});
    testing::AddProvider("BCPROV", 13, {{"P_ID", "P3"}, {"P_ID_LOB", "MCA"}, {"P_ID_PAYER", "04402"},
                      {"P_NAME", "THREE"}});
    testing::AddProvider("BCPROV", 14, {{"P_ID", "P4"}, {"P_ID_LOB", "COM"}, {"P_NAME", "FOUR"}});
  }

  // Builds the state and takes it through FormCreate and FormActivate, in that order, as the tests
  // expect a dialog that is already open. The callback captures the fixture and not the local
  // state, so it stays valid in the returned object.
  PrepareSetupState Opened(const PrepareSetupKind& kind = InstitutionalPrepareSetup()) {
    PrepareSetupState state(*c, kind);
    state.AskProviderIDs = [this](std::string& text) {
      // The text is recorded before it is changed, so asked holds what the dialog was preset with.
      // An empty queue and a nullopt answer both count as Cancel and leave the text alone.
      asked.push_back(text);
      if (answers.empty()) return false;
      const auto answer = answers.front();
      answers.pop_front();
      if (!answer) return false;
      text = *answer;
      return true;
    };
    state.FormCreate();
    state.FormActivate();
    return state;
  }

  // Acts as the user does: sets the index, then calls the change handler. The payer is looked up
  // after cbLOBChange because that call refills PayerEntries; an index taken earlier would belong
  // to the old list. A LOB or payer that is not in its list leaves the index as it was, but the
  // handler still runs.
  static void Choose(PrepareSetupState& s, const std::string& lob, const std::string& payer = "") {
    for (std::size_t i = 0; i < s.LobEntries.size(); ++i)
      if (s.LobEntries[i] == lob) s.LobIndex = static_cast<int>(i);
    s.cbLOBChange();
    for (std::size_t i = 0; !payer.empty() && i < s.PayerEntries.size(); ++i)
      if (EntryID(s.PayerEntries[i]) == payer) s.PayerIndex = static_cast<int>(i);
    if (!payer.empty()) s.cbPayerChange();
  }

  static void ChooseProvider(PrepareSetupState& s, int index) {
    s.ProviderIndex = index;
    s.cbProviderChange();
  }

  // The activity log's texts, wrapped lines joined again.
  std::string ActivityLog() const {
    // A log that does not exist reads as empty text, so a failed search in it shows up as a failed
    // expectation and not as a crash.
    std::ifstream in(install + "BCCLMACT.LOG", std::ios::binary);
    std::string all;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // The message starts after the first ": " of the line, and lines without one are skipped.
      // Later ones stay in the message, so "Warning: Output" survives whole. A message that begins
      // with two spaces continues the one before and is joined to it by a single space, which lets
      // a test search for a text that was wrapped.
      const std::size_t text = line.find(": ");
      if (text == std::string::npos) continue;
      const std::string message = line.substr(text + 2);
      if (message.rfind("  ", 0) == 0)
        all += " " + message.substr(2);
      else
        all += "\n" + message;
    }
    return all;
  }

  // A provider row; the record sequence is a number.
  static std::vector<std::string> Texts(const std::vector<ProviderEntry>& entries) {
    std::vector<std::string> texts;
    for (const auto& e : entries) texts.push_back(e.text);
    return texts;
  }

  // Replies for the provider question, used from the front; nullopt stands for Cancel.
  std::deque<std::optional<std::string>> answers;
  std::vector<std::string> asked;
};

TEST_F(PrepareSetup, TheSubmitterSearchWalksItsKeysInOrder) {
  struct Case {
    const char* payer;
    // Keys 2 and 4 use the first five characters of the payer ID. For "ABCDE" they would repeat
    // keys 1 and 3 and are left out; for an empty payer just the LOB row and the default row
    // remain, as 1 and 6.
    std::vector<int> keys;
  } cases[] = {{"ABCDEFGH", {1, 2, 3, 4, 5, 6}}, {"ABCDE", {1, 3, 5, 6}}, {"", {1, 6}}};
  for (const Case& k : cases) {
    std::vector<int> numbers;
    for (const auto& key : SubmitterSearchKeys('U', "MCA", k.payer)) numbers.push_back(key.number);
    EXPECT_EQ(numbers, k.keys) << k.payer;
  }
  // Blank parts are padded to their full width: the type, then 3 spaces for the LOB and 9 for the
  // payer ID make 13 characters.
  EXPECT_EQ(SubmitterSearchKeys('1', "", "").front().key, "1" + std::string(12, ' '));

  // Each row found in turn as the ones before it go; only key 1 is the payer's own.
  const std::vector<Submitter> rows = {{"U", "MCA", "ABCDEFGH", "K1.DAT"}, {"U", "MCA", "ABCDE", "K2.DAT"},
                                       {"U", "", "ABCDEFGH", "K3.DAT"},    {"U", "", "ABCDE", "K4.DAT"},
                                       {"U", "MCA", "", "K5.DAT"},         {"U", "", "", "K6.DAT"}};
  PrepareSetupState state = Opened();
  for (std::size_t first = 0; first < rows.size(); ++first) {
    // Round by round the best row is dropped: the first round stores all six and finds K1.DAT, the
    // third starts at K3.DAT, and the last has the default row K6.DAT alone.
    Submitters(std::vector<Submitter>(rows.begin() + static_cast<long>(first), rows.end()));
    // The return value tells whether the payer's own row was found, not whether any row was.
    // Rounds two to six return false and still take over the file name.
    EXPECT_EQ(state.ApplySubmitterDefaults("MCA", "ABCDEFGH"), first == 0) << first;
    EXPECT_EQ(state.OutputFileName, rows[first].file);
  }
  // Nothing found: the options stay as they were.
  Submitters({{"1", "", "", "OTHER.DAT"}});
  // The one row left is of type 1 while the institutional search asks for type U, so K6.DAT from
  // the last round of the loop must survive.
  EXPECT_FALSE(state.ApplySubmitterDefaults("MCA", "ABCDEFGH"));
  EXPECT_EQ(state.OutputFileName, "K6.DAT");
}

// Each case stores a single default row and reads the options straight after opening, without
// choosing a LOB. The third case shows what blank fields mean: format A, a test run, no error
// claims and no split.
TEST_F(PrepareSetup, TheSubmittersOptions) {
  struct Case {
    Submitter row;
    const char* ansi;
    char format;
    bool production, errors, split;
  } cases[] = {
      {{"U", "", "", "A.DAT", "005010A1", "P", "Y", "A", "Y"}, "050A1", 'A', true, true, true},
      {{"U", "", "", "A.DAT", "005010", "T", "N", "E", "N"}, "050", 'E', false, false, false},
      {{"U", "", "", "A.DAT", "004010A1", "", "", "", ""}, "040A1", 'A', false, false, false},
  };
  for (const Case& k : cases) {
    Submitters({k.row});
    PrepareSetupState s = Opened();
    EXPECT_TRUE(s.PrepareEnabled);
    EXPECT_EQ(s.AnsiVersionText, k.ansi);
    EXPECT_EQ(s.Format, k.format);
    EXPECT_EQ(s.Production, k.production);
    EXPECT_EQ(s.IncludeErrors, k.errors);
    EXPECT_EQ(s.SplitByPayer, k.split);
  }
}

// Preparing needs the row with the dialog's own type and blank LOB and payer. The second set has a
// type U row for MCA and a default row of type 1, and neither of them counts.
TEST_F(PrepareSetup, WithoutADefaultSubmitterNothingCanBePrepared) {
  for (const std::vector<Submitter>& rows :
       {std::vector<Submitter>{}, std::vector<Submitter>{{"U", "MCA", "", "A.DAT"}, {"1", "", "", "B.DAT"}}}) {
    Submitters(rows);
    ui.clear();
    PrepareSetupState s = Opened();
    EXPECT_FALSE(s.PrepareEnabled);
    ASSERT_EQ(ui.texts().size(), 1u);
    // Finding the text at position 0 checks just how the message begins; whatever follows it is
    // left open.
    EXPECT_EQ(ui.texts()[0].rfind("The Submitter file is missing or empty ... claim preparation cannot proceed.", 0),
              0u);
    EXPECT_EQ(s.OutputFileName, "BCTRANS.DAT");
    EXPECT_FALSE(s.BtnPrepareClick());
  }
}

// In each case lob picks the answer of the test library, folder says where the library is looked
// for, and logged is a part of the expected log text, or null when the log is not checked. A
// stored or built name with a folder in it gives way to SITE.DAT. A library that is absent, or
// lacks the function, leaves the stored MINE.DAT. For ERR the library writes PARTIAL.DAT before it
// returns 3, and that name is the expected one.
TEST_F(PrepareSetup, OutputNamesThatAreNoPlainFileNameFallBackToTheDefault) {
  c->settings.DefaultUB92PrepareOutputFile = "SITE.DAT";
  struct Case {
    const char* stored;
    bool custom;
    const char* lob;
    const char* folder;
    const char* name;
    const char* logged;
  } cases[] = {
      {"../ESCAPE.DAT", false, "MCA", "", "SITE.DAT", "Warning: Output filename [../ESCAPE.DAT] is not a plain file"},
      {"/tmp/X.DAT", false, "MCA", "", "SITE.DAT", "[/tmp/X.DAT] is not a plain file name ... using default filename."},
      {"", false, "MCA", "", "SITE.DAT", nullptr},
      {"MINE.DAT", true, "COM", KESTR_NAME_LIBRARY_FOLDER, "CUSTOM.DAT", "Claim prepare output filename: CUSTOM.DAT"},
      {"MINE.DAT", true, "DIR", KESTR_NAME_LIBRARY_FOLDER, "SITE.DAT", "Warning: Output filename [../OUT.DAT]"},
      {"MINE.DAT", true, "ERR", KESTR_NAME_LIBRARY_FOLDER, "PARTIAL.DAT",
       "Warning: Unable to build custom output filename ... using default filename."},
      {"MINE.DAT", true, "COM", KESTR_BARE_LIBRARY_FOLDER, "MINE.DAT",
       "Warning: Unable to retrieve function address from claim prepare output filename library ... using default "
       "filename."},
      {"MINE.DAT", true, "COM", "/nonexistent/", "MINE.DAT",
       "Warning: Unable to build final output filename ... using default filename."},
  };
  for (const Case& k : cases) {
    Submitters({{"U", "", "", k.stored}});
    c->settings.EnableUB92CustomPrepareOutputFileName = k.custom;
    // Without this a warning logged by an earlier case could satisfy the search of a later one.
    std::filesystem::remove(install + "BCCLMACT.LOG");
    PrepareSetupState s = Opened();
    // Opened has already applied the default row with the folder the state started with. The
    // folder is therefore set now and the defaults applied again, and the log is searched for a
    // part of its text because it may hold lines of both passes.
    s.ProgramFolder = k.folder;
    s.ApplySubmitterDefaults(k.lob, "");
    EXPECT_EQ(s.OutputFileName, k.name) << k.stored << " " << k.lob;
    if (k.logged) {
      EXPECT_NE(ActivityLog().find(k.logged), std::string::npos) << ActivityLog();
    }
  }
}

// Follows the dependency of the boxes: the payer box needs a LOB, the provider box needs a payer,
// and a change further up resets what lies below.
TEST_F(PrepareSetup, TheBoxesFollowTheLobAndPayer) {
  Submitters({{"U", "", "", "A.DAT"}});
  PayersAndProviders();
  PrepareSetupState s = Opened();
  EXPECT_EQ(s.LobEntries, (std::vector<std::string>{"<< All >>", "MCA", "COM"}));
  EXPECT_EQ(s.LobIndex, 0);
  EXPECT_EQ(s.PayerEntries, (std::vector<std::string>{"<< All Payers for LOB(s) >>"}));
  EXPECT_FALSE(s.PayerEnabled);
  EXPECT_FALSE(s.ProviderEnabled);

  Choose(s, "MCA");
  EXPECT_TRUE(s.PayerEnabled);
  // The payers come sorted by ID, not in the order they were stored: 04412 was added before 04402.
  // The COM payer 60054 is absent.
  EXPECT_EQ(s.PayerEntries, (std::vector<std::string>{"<< All Payers for LOB(s) >>", "04402 - MEDICARE TWO",
                                                      "04412 - MEDICARE A"}));
  EXPECT_FALSE(s.ProviderEnabled);
  Choose(s, "MCA", "04412");
  EXPECT_TRUE(s.ProviderEnabled);
  // P1 has no payer ID and is therefore offered for both payers of MCA. P2 belongs to 04412 and
  // shows it in brackets, while P3 of the other payer and P4 of another LOB are left out.
  EXPECT_EQ(Texts(s.ProviderEntries),
            (std::vector<std::string>{"<< All Providers for Payer(s) >>", "<< Selected Providers for Payer >>",
                                      "P1 - ONE", "P2 - TWO (04412)"}));
  Choose(s, "MCA", "04402");
  EXPECT_EQ(Texts(s.ProviderEntries)[2], "P1 - ONE");
  EXPECT_EQ(Texts(s.ProviderEntries)[3], "P3 - THREE (04402)");

  // Back to all LOBs: both boxes reset and off again.
  Choose(s, "<< All >>");
  EXPECT_EQ(s.PayerEntries.size(), 1u);
  EXPECT_FALSE(s.PayerEnabled);
  EXPECT_FALSE(s.ProviderEnabled);
}

TEST_F(PrepareSetup, ProfessionalProvidersAreGroupsAndSolosOnly) {
  Submitters({{"1", "", "", "B.DAT"}});
  AddRow("PAYER", {{"PAYID", "00901"}, {"PAYLOB", "MCB"}, {"PAYFULDESC", "MEDICARE B"}});
  // The three rows differ in ID and type alone, so the missing I1 in the expected list can come
  // from nothing but its type.
  for (const auto& [id, type] : {std::pair{"G1", "G"}, {"I1", "I"}, {"S1", "S"}})
    testing::AddProvider("BSPROV", 5, {{"P_ID", id}, {"P_ID_LOB", "MCB"}, {"P_TYPE", type}, {"P_G_LNAME", "NAME"}});
  PrepareSetupState s = Opened(ProfessionalPrepareSetup());
  EXPECT_TRUE(s.PrepareEnabled);
  Choose(s, "MCB", "00901");
  EXPECT_EQ(Texts(s.ProviderEntries),
            (std::vector<std::string>{"<< All Providers for Payer(s) >>", "<< Selected Providers for Payer >>",
                                      "G1 - NAME", "S1 - NAME"}));
}

// Entry 1 is 04402 and entry 2 is 04412. Typing "044" stays on entry 1; "0441" moves to 2, as
// "0440" sorts before it; "04419" is past both, so the last entry is kept. The plus sign is not
// added to the buffer. Backspacing to "044" returns to 1, and the empty buffer chooses entry 0.
TEST_F(PrepareSetup, TheTypeAheadSelectsThePayer) {
  Submitters({{"U", "", "", "A.DAT"}});
  PayersAndProviders();
  PrepareSetupState s = Opened();
  Choose(s, "MCA");
  struct Step {
    char key;
    int index;
  } steps[] = {{'0', 1}, {'4', 1}, {'4', 1}, {'1', 2}, {'9', 2}, {'\b', 2}, {'+', 2}, {'\b', 1}, {'\b', 1}, {'\b', 1}, {'\b', 0}};
  for (const Step& step : steps) {
    EXPECT_EQ(s.cbPayerKeyPress(step.key), 3);
    EXPECT_EQ(s.PayerIndex, step.index) << "after " << step.key << " buffer " << s.TypeAheadBuffer;
  }
  // The payer found governs the provider box at once.
  s.cbPayerKeyPress('0');
  s.cbPayerKeyPress('4');
  s.cbPayerKeyPress('4');
  s.cbPayerKeyPress('1');
  // The steps above ended with an empty buffer, so these four keys spell "0441". The test never
  // calls cbPayerChange here; the key handler itself has to refill the provider box.
  EXPECT_TRUE(s.ProviderEnabled);
  EXPECT_EQ(Texts(s.ProviderEntries).back(), "P2 - TWO (04412)");
}

// An entry is asked for again until it is valid or cancelled. Blank parts between semicolons are
// ignored but stay in the text, so "P1; ;P2" is kept as typed; a text of blank parts alone is
// refused. IDs are compared with their case, which is why "p1" fails where "P1" passes.
TEST_F(PrepareSetup, TypedProviders) {
  Submitters({{"U", "", "", "A.DAT"}});
  PayersAndProviders();
  c->settings.PrepareProviderSelection = "P2";
  struct Case {
    std::vector<std::optional<std::string>> answers;
    std::vector<std::string> errors;
    std::int32_t sequence;
    std::string text;
  } cases[] = {
      {{"P1; ;P2"}, {}, kSelectedProviders, "P1; ;P2"},
      {{"P1;P9", "P1"},
       {"An invalid Provider ID [P9] has been entered. Please correct the Provider ID or cancel the operation."},
       kSelectedProviders,
       "P1"},
      {{" ; ", "p1", std::nullopt},
       {"Please specify at least one Provider ID or cancel the operation.",
        "An invalid Provider ID [p1] has been entered. Please correct the Provider ID or cancel the operation."},
       kAllProviders,
       ""},
      {{std::nullopt}, {}, kAllProviders, ""},
  };
  for (const Case& k : cases) {
    answers.assign(k.answers.begin(), k.answers.end());
    asked.clear();
    ui.clear();
    PrepareSetupState s = Opened();
    Choose(s, "MCA", "04412");
    // Index 1 is the entry for selected providers, and choosing it raises the question. The whole
    // exchange of a case runs within this call.
    ChooseProvider(s, 1);
    EXPECT_EQ(ui.texts(), k.errors);
    EXPECT_EQ(s.ProviderSequence, k.sequence);
    // A cancelled question puts the box back on the entry for all providers, so it does not claim
    // a selection that was never made.
    EXPECT_EQ(s.ProviderIndex, k.sequence == kAllProviders ? 0 : 1);
    EXPECT_EQ(s.ProviderText, k.text);
    // Preset from the setting, then shown again as typed.
    ASSERT_EQ(asked.size(), k.answers.size());
    EXPECT_EQ(asked[0], "P2");
    // Reading the earlier answer is valid because nullopt ends the asking and so can only stand
    // last in a case.
    for (std::size_t i = 1; i < asked.size(); ++i) EXPECT_EQ(asked[i], *k.answers[i - 1]);
  }
}

TEST_F(PrepareSetup, TheChecksOfPrepare) {
  Submitters({{"U", "", "", "BCTRANS.DAT"}});
  c->settings.ForceUB92SingleLobPrepares = true;
  c->settings.PrepareWarnOfOverwrite = true;
  PrepareSetupState s = Opened();
  // With single-LOB prepares forced there is no entry for all LOBs and nothing is chosen at first,
  // which makes the first click fail with a message.
  EXPECT_EQ(s.LobEntries, (std::vector<std::string>{"MCA", "COM"}));
  EXPECT_EQ(s.LobIndex, -1);
  EXPECT_FALSE(s.BtnPrepareClick());
  EXPECT_EQ(ui.texts(), (std::vector<std::string>{"You must select the desired LOB or cancel the prepare operation."}));

  Choose(s, "MCA");
  ui.clear();
  // The reply must be queued before the click, because the question is asked and answered inside
  // BtnPrepareClick.
  ui.answerNext(ModalResult::cancel);
  EXPECT_FALSE(s.BtnPrepareClick());
  EXPECT_EQ(ui.texts(), (std::vector<std::string>{"Ready to prepare the selected Institutional claims for transmission?"}));

  { std::ofstream(server + "BCTRANS.DAT") << "old"; }
  // The output file now exists in the server folder, its stream closed by the braces. The same
  // click therefore asks the overwrite question as a warning; earlier the setting was on too, but
  // there was no file to overwrite.
  ui.clear();
  ui.answerNext(ModalResult::ok);
  EXPECT_TRUE(s.BtnPrepareClick());
  EXPECT_EQ(ui.texts(), (std::vector<std::string>{
                            "The previously prepared EMC file [BCTRANS.DAT] will be overwritten by this prepare "
                            "operation. Are you sure you want to prepare the selected Institutional claims for "
                            "transmission?"}));
  EXPECT_EQ(ui.calls().back().kind, platform::MessageKind::warning);
}

// Hiding the options must not lose them: the request still carries the submitter's values. TestRun
// is the reverse of production, so P gives 0 and T gives 1.
TEST_F(PrepareSetup, CollapsedOptionsCarryTheSubmittersDefaults) {
  c->settings.PermitPrepareOptionsOverride = false;
  struct Case {
    const char* testProd;
    const char* errors;
    std::uint8_t testRun, includeErrors;
  } cases[] = {{"P", "Y", 0, 1}, {"T", "N", 1, 0}};
  for (const Case& k : cases) {
    Submitters({{"U", "", "", "A.DAT", "005010", k.testProd, k.errors}});
    PrepareSetupState s = Opened();
    EXPECT_FALSE(s.OptionsVisible);
    EXPECT_FALSE(s.SubmitStatusEnabled);
    common::TPrepareClaimsRequest r;
    std::memset(&r, 0, sizeof r);
    run::TLocalPrepareClaimsInfo info;
    s.FillRequest(r, info);
    EXPECT_EQ(r.TestRun, k.testRun);
    EXPECT_EQ(r.IncludeErrors, k.includeErrors);
  }
}

TEST_F(PrepareSetup, TheRequestBytesAtTheirOffsets) {
  // The second row matches LOB and payer exactly and differs from the default row in its name and
  // options, so the bytes below prove that the row was looked up again after the choice.
  Submitters({{"U", "", "", "A.DAT"}, {"U", "MCA", "04412", "MCA04412.DAT", "005010A2", "P", "Y", "E", "Y"}});
  PayersAndProviders();
  c->SessionUserID = "ANNE";
  c->CodeBaseSession = 0x01020304;
  c->settings.CenturyDatePivotYear = 30;
  c->settings.ProductVersion = "4.1.0.7 Service Pack 12 build 900";
  c->settings.EnableUserIDPrepareClaimsFilter = true;
  answers = {std::string("P1; ;P2")};
  PrepareSetupState s = Opened();
  Choose(s, "MCA", "04412");
  ChooseProvider(s, 1);
  s.UserID = " CLERK ";
  ui.answerNext(ModalResult::ok);
  ASSERT_TRUE(s.BtnPrepareClick());
  // A confirmed prepare stores the typed list in the settings, from where it is preset the next
  // time.
  EXPECT_EQ(c->settings.PrepareProviderSelection, "P1; ;P2");

  unsigned char bytes[sizeof(common::TPrepareClaimsRequest)];
  // The filler makes untouched bytes visible: a field that FillRequest leaves alone still reads
  // 0xEE, which zeroed memory could not show.
  std::memset(bytes, 0xEE, sizeof bytes);
  auto& r = *reinterpret_cast<common::TPrepareClaimsRequest*>(bytes);
  run::TLocalPrepareClaimsInfo info;
  s.FillRequest(r, info);
  const auto at = [&bytes](std::size_t offset, std::size_t n) {
    return std::string(reinterpret_cast<const char*>(bytes) + offset, n);
  };
  // The text fields hold a length byte followed by the characters, so "ANNE" takes 5 bytes. Bytes
  // after the text are not compared.
  const auto text = [](const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; };
  EXPECT_EQ(at(0, data.size() + 1), text(data));
  EXPECT_EQ(at(512, server.size() + 1), text(server));
  EXPECT_EQ(at(768, install.size() + 1), text(install));
  // Numbers are stored with the lowest byte first: 0x01020304 reads 04 03 02 01, and the pivot
  // year 30 reads 1e 00 00 00.
  EXPECT_EQ(at(1024, 4), std::string("\x04\x03\x02\x01", 4));
  EXPECT_EQ(at(1028, 4), std::string("\x1e\0\0\0", 4));
  EXPECT_EQ(at(1032, 5), text("ANNE"));
  // The version is cut to 20 characters, which with the length byte makes the 21 compared here.
  EXPECT_EQ(at(1056, 21), text("4.1.0.7 Service Pack"));
  EXPECT_EQ(at(1113, 13), text("MCA04412.DAT"));
  EXPECT_EQ(at(1369, 3), std::string("E\0\x01", 3));  // NSF, production, with error claims
  EXPECT_EQ(at(1372, 4), text("MCA"));
  EXPECT_EQ(at(1376, 6), text("04412"));
  // For a typed list the ID field holds a fixed text and the record sequence is 0; the IDs
  // themselves travel in the list field at 1408.
  EXPECT_EQ(at(1386, 15), text("<< Multiple >>"));
  EXPECT_EQ(at(1404, 4), std::string(4, '\0'));
  EXPECT_EQ(at(1408, 8), text("P1; ;P2"));
  EXPECT_EQ(at(1043, 5), std::string(5, '\xEE'));  // the run's own fields stay
  EXPECT_EQ(at(1080, 4), std::string(4, '\xEE'));
  EXPECT_EQ(info.AnsiVersion, "050A2");
  EXPECT_TRUE(info.SplitByPayer);
  // The blanks around the typed user ID are trimmed.
  EXPECT_EQ(info.UserIDFilter, "CLERK");

  // One provider: its ID and record sequence, no list.
  answers.clear();
  // Entry 3 is P2, after the two fixed entries and P1, and was stored with sequence 12, hence
  // 0x0c. The same request is filled again on purpose: the old list must be cleared, which shows
  // as a length byte of 0.
  ChooseProvider(s, 3);
  s.FillRequest(r, info);
  EXPECT_EQ(at(1386, 3), text("P2"));
  EXPECT_EQ(at(1404, 4), std::string("\x0c\0\0\0", 4));
  EXPECT_EQ(at(1408, 1), std::string(1, '\0'));
}

}  // namespace
}  // namespace prepare::gui
