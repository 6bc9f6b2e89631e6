// The HETS entry over a scripted view and scripted services: the provider
// list, the patient and resubmit pre-fills, and Submit's gates with the
// eligibility lock released on every way out.
#include "eligibility/hets/hets_entry.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "core/settings.h"
#include "platform/delphi/clock.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/process/process.h"
#include "reference/parties/lookups/party_records.h"

namespace eligibility::hets {
namespace {

using platform::delphi::EncodeDate;
using reference::parties::TPatientSelection;

// Keeps each control's state in public fields instead of a real form. Tests preset a field to
// imitate typing, the entry reads and writes the same fields through the interface, and the test
// then checks what was left there. A view can serve several MedicareHETSEntry objects in turn, so
// whatever one entry leaves behind is what the next one finds.
class FakeView : public HETSEntryView {
 public:
  PreferredProviderList items;
  // -1 means that no provider is selected; other values are positions in items, counted from 0.
  int index = -1;
  std::map<HETSControl, std::string> texts;
  std::map<HETSControl, TDateTime> dates;
  HETSGender gender = HETSGender::None;
  PeriodChoice period = PeriodChoice::All;
  bool datesEnabled = true, buttonsEnabled = true, closedOK = false;
  // Focus moves in call order, so a test can compare the last one or the whole sequence.
  std::vector<HETSControl> focus;

  // Leaves index alone, so after a reload the selection is whatever the entry sets through
  // SetProviderIndex.
  void SetProviderItems(const PreferredProviderList& list) override { items = list; }
  int ProviderIndex() const override { return index; }
  void SetProviderIndex(int i) override { index = i; }
  // A control that was never written reads as an empty string, like an untouched edit box.
  std::string Text(HETSControl c) const override {
    auto it = texts.find(c);
    return it == texts.end() ? std::string() : it->second;
  }
  void SetText(HETSControl c, const std::string& t) override { texts[c] = t; }
  HETSGender Gender() const override { return gender; }
  void SetGender(HETSGender g) override { gender = g; }
  // A date that was never set reads as 0, the same value the rules take as "no date".
  TDateTime Date(HETSControl c) const override {
    auto it = dates.find(c);
    return it == dates.end() ? 0 : it->second;
  }
  void SetDate(HETSControl c, TDateTime v) override { dates[c] = v; }
  PeriodChoice Period() const override { return period; }
  void SetPeriod(PeriodChoice p) override { period = p; }
  void EnablePeriodDates(bool e) override { datesEnabled = e; }
  void Focus(HETSControl c) override { focus.push_back(c); }
  void EnableSubmitAndCancel(bool e) override { buttonsEnabled = e; }
  // Nothing really closes here; a test that plays the modal loop has to look at closedOK itself.
  void CloseWithOK() override { closedOK = true; }
};

// A found patient with no payer data; tests add Payers entries where coverage matters. The female
// sex and the 1950 birth date differ from the insured's values used below, which shows whether a
// pre-filled field came from the patient or from the insured.
TPatientSelection Patient(const std::string& pcn) {
  TPatientSelection p;
  p.Found = true;
  p.PCN = pcn;
  p.LastName = "Doe";
  p.FirstName = "Jane";
  p.Sex = "F";
  p.BirthDate = EncodeDate(1950, 3, 4);
  return p;
}

// The service callbacks capture the fixture and read its fields when called, so a test can change
// a right, a count or a lock answer after the entry has been built.
class HetsEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two entries with the first-provider setting on, so loading the list selects index 0 unless a
    // test changes either value.
    settings.PreferredMedicareHETSProviders = "1234567893,1P,N|1245319599,80,Y|";
    settings.UseFirstProviderAsHETSDefault = true;
    settings.CommonMedicareHETSSubmitterID = "SUBM01";
    // The flag picks the institutional or the professional table. A PCN missing from the table
    // returns false and leaves p untouched.
    services.RetrievePatient = [this](bool inst, const std::string& pcn, TPatientSelection& p) {
      auto& table = inst ? institutional : professional;
      auto it = table.find(pcn);
      if (it == table.end()) return false;
      p = it->second;
      return true;
    };
    services.HasRequestRight = [this] { return hasRight; };
    services.CountReportWindows = [this] { return windows; };
    // A negative lockResult means the lock was refused, so just the granted calls are counted.
    // That lets a test compare locks with releases to see whether anything is still held.
    services.AcquireEligibilityLock = [this](bool) {
      if (lockResult >= 0) ++locks;  // the held ones
      return lockResult;
    };
    services.ReleaseEligibilityLock = [this] { ++releases; };
    // The request is recorded before the throw or the answer, so sent counts attempts, including
    // the ones that fail.
    services.RunPrepare = [this](TMedicareHETSRequestInfo& info) {
      sent.push_back(info);
      if (exchangeThrows) throw std::runtime_error("socket");
      return exchangeAnswers;
    };
  }
  // Presets what Submit needs to pass validation. The period stays All, so no dates are required,
  // and the first name makes up for the missing birth date. The provider list itself is not
  // filled: index 0 points into whatever the entry loads.
  void fillValid() {
    view.index = 0;
    view.texts[HETSControl::LastName] = "SMITH";
    view.texts[HETSControl::FirstName] = "JOHN";
    view.texts[HETSControl::SubscriberID] = "1EG4TE5MK73";
  }

  // With today fixed at 06/15/2025 the request window is known: 12 months back gives 06/15/2024
  // and 4 months ahead gives 10/15/2025.
  platform::delphi::ScopedFixedClock clock{EncodeDate(2025, 6, 15)};
  platform::RecordingInteraction ui;
  // Declared after ui because members are destroyed in reverse order: the scope must end while the
  // interaction it refers to still exists.
  platform::ScopedInteraction scope{ui};
  core::Settings settings;
  HETSEntryServices services;
  FakeView view;
  std::map<std::string, TPatientSelection> institutional, professional;
  bool hasRight = true, exchangeAnswers = true, exchangeThrows = false;
  int windows = 0, lockResult = 0, locks = 0, releases = 0;
  std::vector<TMedicareHETSRequestInfo> sent;
};

TEST_F(HetsEntry, ProviderListDefaults) {
  struct Case {
    const char* text;
    bool useFirst;
    int selected;
  } cases[] = {
      {"", true, -1},
      {"1234567893,1P,N|", false, 0},  // one entry is selected without the setting
      {"1234567893,1P,N|1245319599,80,Y|", false, -1},
      {"1234567893,1P,N|1245319599,80,Y|", true, 0},
  };
  for (const Case& c : cases) {
    settings.PreferredMedicareHETSProviders = c.text;
    settings.UseFirstProviderAsHETSDefault = c.useFirst;
    // Each case gets a new entry but the same view. The third case expects -1 after the second
    // left 0, so loading must also clear an old selection.
    MedicareHETSEntry entry(view, services, settings);
    entry.LoadMedicareHETSProviderList();
    EXPECT_EQ(view.index, c.selected) << c.text << c.useFirst;
  }
  // An empty list: Submit names the Maintain button.
  settings.PreferredMedicareHETSProviders = "";
  MedicareHETSEntry entry(view, services, settings);
  TMedicareHETSRequestInfo info;
  entry.Open("", info);
  // The name and identifier are empty as well, but the provider rule comes first, so its message
  // and focus are the ones seen.
  EXPECT_FALSE(entry.Submit());
  EXPECT_EQ(ui.texts().back(),
            "You must select a provider from the dropdown list. Click the 'Maintain' button to add provider NPIs.");
  EXPECT_EQ(view.focus.back(), HETSControl::Provider);
}

// Follows the order in which coverage is looked for. P1 has a Medicare payer in the institutional
// view, P2 has one just in the professional view, and P3 has none that counts, so the patient's
// own name is used and the identifier stays empty.
TEST_F(HetsEntry, PatientPrefillFromMedicareInsuredOrProfessionalAlternate) {
  // The institutional primary insured under MCA.
  TPatientSelection a = Patient("P1");
  a.Payers[0].LOB = "MCA";
  a.Payers[0].InsuredLastName = "Doe";
  a.Payers[0].InsuredFirstName = "John";
  a.Payers[0].InsuredGeneration = "Sr";
  a.Payers[0].InsuredSex = "M";
  a.Payers[0].InsuredBirthDate = EncodeDate(1945, 1, 2);
  // Stored in lower case, as the names are in mixed case, to show that the pre-fill converts to
  // upper case.
  a.Payers[0].InsuredID = "1eg4te5mk73";
  institutional["P1"] = a;
  // No Medicare primary in the institutional view; the professional view's
  // alternate primary is MCB.
  TPatientSelection b = Patient("P2");
  b.Payers[0].LOB = "BC";
  b.Payers[0].InsuredLastName = "Roe";
  institutional["P2"] = b;
  TPatientSelection bProf = b;
  bProf.Payers[0].LOB = "MCB";
  bProf.Payers[0].InsuredLastName = "Roe";
  bProf.Payers[0].InsuredFirstName = "Rick";
  bProf.Payers[0].InsuredSex = "X";
  bProf.Payers[0].InsuredID = "2AB3CD4EF56";
  professional["P2"] = bProf;
  // MCA in the professional view does not count.
  TPatientSelection c = b;
  // The copy keeps "Doe" as the patient and "Roe" as the insured. The DOE expected for P3 below
  // therefore proves that neither payer record was used.
  c.PCN = "P3";
  institutional["P3"] = c;
  TPatientSelection cProf = bProf;
  cProf.Payers[0].LOB = "MCA";
  professional["P3"] = cProf;

  MedicareHETSEntry entry(view, services, settings);
  TMedicareHETSRequestInfo info;
  // Open with a PCN runs the patient pre-fill itself; the later patients go through
  // PrefillFromPatient on the same view.
  entry.Open("P1", info);
  EXPECT_EQ(view.Text(HETSControl::LastName), "DOE");
  EXPECT_EQ(view.Text(HETSControl::FirstName), "JOHN");
  EXPECT_EQ(view.Text(HETSControl::NameSuffix), "SR");
  EXPECT_EQ(view.gender, HETSGender::Male);
  EXPECT_EQ(view.Date(HETSControl::BirthDate), EncodeDate(1945, 1, 2));
  EXPECT_EQ(view.Text(HETSControl::SubscriberID), "1EG4TE5MK73");

  ASSERT_TRUE(entry.PrefillFromPatient("P2"));
  EXPECT_EQ(view.Text(HETSControl::LastName), "ROE");
  EXPECT_EQ(view.Text(HETSControl::FirstName), "RICK");
  EXPECT_EQ(view.gender, HETSGender::Female);  // "X" leaves the patient's own
  // The 1945 date left by P1 is cleared, and the patient's own 1950 date does not take its place:
  // unlike the gender, the birth date does not fall back to the patient.
  EXPECT_EQ(view.Date(HETSControl::BirthDate), 0);
  EXPECT_EQ(view.Text(HETSControl::SubscriberID), "2AB3CD4EF56");

  ASSERT_TRUE(entry.PrefillFromPatient("P3"));
  EXPECT_EQ(view.Text(HETSControl::LastName), "DOE");
  // The identifier from P2 must be cleared, or the request would pair one patient's name with
  // another's number.
  EXPECT_EQ(view.Text(HETSControl::SubscriberID), "");
  // An unknown PCN is reported through the return value alone; no message is shown.
  EXPECT_FALSE(entry.PrefillFromPatient("NONE"));
  EXPECT_TRUE(ui.texts().empty());
}

// The focus first returns to the control the lookup was started from, then moves to where work
// remains. P1 brings an identifier, so it ends on Submit; P2 has no payer data, so it ends on the
// empty SubscriberID.
TEST_F(HetsEntry, PatientLookupFillsAndMovesTheFocus) {
  TPatientSelection a = Patient("P1");
  a.Payers[0].LOB = "MCB";
  a.Payers[0].InsuredLastName = "Doe";
  a.Payers[0].InsuredID = "1EG4TE5MK73";
  institutional["P1"] = a;
  institutional["P2"] = Patient("P2");
  std::string chosen = "P1";
  // The selection supplies just the PCN; the payer data comes from the patient tables. The lambda
  // captures chosen by reference, so assigning it later changes the next selection.
  services.SelectPatient = [&](TPatientSelection& p) {
    p.PCN = chosen;
    return true;
  };
  MedicareHETSEntry entry(view, services, settings);
  entry.PatientLookup(HETSControl::LastName);
  EXPECT_EQ(view.focus, (std::vector<HETSControl>{HETSControl::LastName, HETSControl::Submit}));
  chosen = "P2";
  view.focus.clear();
  entry.PatientLookup(HETSControl::FirstName);
  EXPECT_EQ(view.focus, (std::vector<HETSControl>{HETSControl::FirstName, HETSControl::SubscriberID}));
}

TEST_F(HetsEntry, SubmitBuildsTheRecordAndResubmitRecognisesAllOnlyTheSameDay) {
  fillValid();
  view.texts[HETSControl::FirstName] = "JOHN ";  // sent as typed
  view.gender = HETSGender::Female;
  MedicareHETSEntry entry(view, services, settings);
  TMedicareHETSRequestInfo info;
  // The callback plays the modal loop: the run counts as confirmed when Submit succeeds and has
  // asked the view to close. After that the caller's record holds the request.
  ASSERT_TRUE(RunMedicareHETSEntry(entry, [&] { return entry.Submit() && view.closedOK; }, "", info));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(locks, 1);
  EXPECT_EQ(releases, 1);
  EXPECT_TRUE(info.HasPreviousRequest);
  EXPECT_EQ(info.SubmitterID, "SUBM01");
  EXPECT_EQ(info.ProviderNPI, "1234567893");
  EXPECT_EQ(info.ProviderType, "1P");
  EXPECT_EQ(info.SubscriberFirstName, "JOHN ");
  EXPECT_EQ(info.SubscriberGender, "F");
  // The period choice All is sent as the full window around the fixed date, 12 months back and 4
  // months ahead.
  EXPECT_EQ(info.PeriodFrom, EncodeDate(2024, 6, 15));
  EXPECT_EQ(info.PeriodThru, EncodeDate(2025, 10, 15));

  // The same day: "all" again, and the previous request's mark is used up.
  {
    FakeView again;
    // Starts on Specific so that the All expected below has to come from recognising the stored
    // dates, not from the view's default.
    again.period = PeriodChoice::Specific;
    MedicareHETSEntry next(again, services, settings);
    // A copy is used because opening clears the previous-request mark, and info must still carry
    // it for the next-day check.
    TMedicareHETSRequestInfo copy = info;
    EXPECT_FALSE(RunMedicareHETSEntry(next, [] { return false; }, "", copy));
    EXPECT_EQ(again.period, PeriodChoice::All);
    EXPECT_FALSE(again.datesEnabled);
    EXPECT_EQ(again.Text(HETSControl::FirstName), "JOHN ");
    EXPECT_EQ(again.gender, HETSGender::Female);
    // The mark is cleared even though this run was cancelled.
    EXPECT_FALSE(copy.HasPreviousRequest);
    copy.HasPreviousRequest = true;
    EXPECT_EQ(copy.SubscriberID, info.SubscriberID);
  }
  // The next day the same dates come back as a specific period.
  platform::delphi::Clock::Advance(1);
  FakeView later;
  MedicareHETSEntry next(later, services, settings);
  next.Open("", info);
  // The window has moved on to 06/16/2024 through 10/16/2025, so the stored dates no longer equal
  // it and can't be taken for All.
  EXPECT_EQ(later.period, PeriodChoice::Specific);
  EXPECT_TRUE(later.datesEnabled);
  EXPECT_EQ(later.Date(HETSControl::FromDate), EncodeDate(2024, 6, 15));
  EXPECT_EQ(later.Date(HETSControl::ThruDate), EncodeDate(2025, 10, 15));
  EXPECT_EQ(later.index, 0);
}

// The exchange runs and answers false, so Submit fails although the request was sent. The "OLD"
// identifier shows that the caller's record is written on success and not while the request is
// being built.
TEST_F(HetsEntry, CancelAfterAFailedExchangeLeavesTheRecord) {
  fillValid();
  exchangeAnswers = false;
  MedicareHETSEntry entry(view, services, settings);
  TMedicareHETSRequestInfo info;
  info.SubscriberID = "OLD";
  entry.LoadMedicareHETSProviderList();
  EXPECT_FALSE(RunMedicareHETSEntry(
      entry, [&] { return entry.Submit(); }, "", info));
  EXPECT_EQ(sent.size(), 1u);
  EXPECT_EQ(info.SubscriberID, "OLD");
  EXPECT_FALSE(info.HasPreviousRequest);
  EXPECT_TRUE(view.buttonsEnabled);
  EXPECT_FALSE(view.closedOK);
  EXPECT_EQ(view.Text(HETSControl::LastName), "SMITH");  // the entries stay
  EXPECT_EQ(releases, 1);
}

// The blocks share one view and one set of counters, so the expected numbers carry over. The
// successful Submit in the second block accounts for the one lock, one release and one sent
// request that the next blocks compare against. Each block undoes its own obstacle so that the
// next gate can be reached.
TEST_F(HetsEntry, SubmitGates) {
  fillValid();
  {  // Neither view right.
    hasRight = false;
    MedicareHETSEntry entry(view, services, settings);
    entry.LoadMedicareHETSProviderList();
    EXPECT_FALSE(entry.Submit());
    EXPECT_EQ(ui.texts().back(), "You are not authorized to perform the 'Eligibility/Benefit Request' function. ");
    EXPECT_EQ(locks, 0);
    hasRight = true;
  }
  {  // Five viewers refuse before the lock, four go on.
    windows = 5;
    MedicareHETSEntry entry(view, services, settings);
    entry.LoadMedicareHETSProviderList();
    EXPECT_FALSE(entry.Submit());
    // rfind with position 0 returns 0 exactly when the text starts with the given words, so this
    // is a prefix check.
    EXPECT_EQ(ui.texts().back().rfind("The maximum number of Medicare HETS Eligibility Report preview windows", 0), 0u);
    EXPECT_EQ(locks, 0);
    windows = 4;
    EXPECT_TRUE(entry.Submit());
    EXPECT_EQ(locks, 1);
  }
  {  // The lock held elsewhere.
    lockResult = -5;
    MedicareHETSEntry entry(view, services, settings);
    entry.LoadMedicareHETSProviderList();
    EXPECT_FALSE(entry.Submit());
    EXPECT_EQ(ui.texts().back().rfind("Another user is currently preparing an eligibility/benefit request file", 0), 0u);
    EXPECT_EQ(sent.size(), 1u);
    // Still the release from the earlier success: a lock that was refused must not be released,
    // since another user holds it.
    EXPECT_EQ(releases, 1);
    lockResult = 0;
  }
  {  // A period wholly in the past is refused before anything is sent.
    view.period = PeriodChoice::Specific;
    view.dates[HETSControl::FromDate] = EncodeDate(2020, 1, 1);
    view.dates[HETSControl::ThruDate] = EncodeDate(2020, 12, 31);
    MedicareHETSEntry entry(view, services, settings);
    entry.LoadMedicareHETSProviderList();
    EXPECT_FALSE(entry.Submit());
    EXPECT_EQ(ui.texts().back().rfind("The eligibility period lies wholly outside", 0), 0u);
    EXPECT_EQ(view.focus.back(), HETSControl::FromDate);
    // Unchanged from the second block, so the period was refused without taking the lock.
    EXPECT_EQ(locks, 1);
    // Back to All, which ignores the 2020 dates still in the view; otherwise the last block would
    // never reach the exchange.
    view.period = PeriodChoice::All;
  }
  {  // An exchange that throws still releases the lock and frees the form.
    exchangeThrows = true;
    MedicareHETSEntry entry(view, services, settings);
    entry.LoadMedicareHETSProviderList();
    // The exception reaches the caller, but the cleanup has to happen on the way: the lock is
    // given back, the buttons are enabled again and Busy drops to false.
    EXPECT_THROW(entry.Submit(), std::runtime_error);
    EXPECT_EQ(locks, releases);
    EXPECT_TRUE(view.buttonsEnabled);
    EXPECT_FALSE(entry.Busy());
  }
}

// Uses real child processes in place of the windows field, to check that a viewer stops counting
// once its process has ended, with no call to unregister it.
TEST_F(HetsEntry, RunningReportViewersAreCounted) {
  // The register of viewers is reached through free functions rather than the fixture, so entries
  // from elsewhere in the same process are dropped first.
  ClearMedicareHETSReportViewers();
  std::vector<platform::ChildProcess> viewers;
  for (int i = 0; i < 5; ++i) {
    // The sleep is long enough to keep all five processes running while the counts are checked.
    platform::SpawnResult started = platform::spawnCommandLine("/bin/sleep 60", {});
    ASSERT_TRUE(started.started()) << started.errorText;
    // The pid has to be read before the child is moved into viewers.
    RegisterMedicareHETSReportViewer(started.child.pid());
    viewers.push_back(std::move(started.child));
  }
  services.CountReportWindows = [] { return CountMedicareHETSReportWindows(); };
  fillValid();
  MedicareHETSEntry entry(view, services, settings);
  entry.LoadMedicareHETSProviderList();
  EXPECT_FALSE(entry.Submit());
  EXPECT_EQ(locks, 0);
  viewers.back().terminate(0);  // one viewer closed: the request goes on
  EXPECT_EQ(CountMedicareHETSReportWindows(), 4);
  EXPECT_TRUE(entry.Submit());
  EXPECT_EQ(locks, 1);
  // Ends the remaining processes so that none outlives the test; the last one was already
  // terminated above.
  for (platform::ChildProcess& v : viewers) v.terminate(0);
  EXPECT_EQ(CountMedicareHETSReportWindows(), 0);
}

TEST_F(HetsEntry, MaintainStoresBothValuesOnlyOnOK) {
  bool ok = false;
  // Both values are changed whatever the answer, as when a user edits and then cancels. The entry
  // must therefore look at the result before storing them.
  services.MaintainProviders = [&](bool& useFirst, std::string& text) {
    useFirst = false;
    text = "1245319599,FA,N|";
    return ok;
  };
  MedicareHETSEntry entry(view, services, settings);
  entry.LoadMedicareHETSProviderList();
  entry.Maintain();
  EXPECT_TRUE(settings.UseFirstProviderAsHETSDefault);
  EXPECT_EQ(view.items.size(), 2u);
  ok = true;
  entry.Maintain();
  EXPECT_FALSE(settings.UseFirstProviderAsHETSDefault);
  EXPECT_EQ(settings.PreferredMedicareHETSProviders, "1245319599,FA,N|");
  ASSERT_EQ(view.items.size(), 1u);
  // The list is reloaded after OK, and its single entry is selected although the first-provider
  // setting is now off.
  EXPECT_EQ(view.index, 0);
}

TEST_F(HetsEntry, FirstActivationAndProviderChangeFocus) {
  MedicareHETSEntry entry(view, services, settings);
  // Changed after the entry was built: the setting is read when the list is loaded.
  settings.UseFirstProviderAsHETSDefault = false;
  entry.LoadMedicareHETSProviderList();
  // Loading the list must not pull the focus away while the form is still being set up.
  entry.ProviderChanged(true);  // before the first activation: nothing
  EXPECT_TRUE(view.focus.empty());
  entry.FirstActivation();
  EXPECT_EQ(view.focus.back(), HETSControl::Provider);
  // With a provider chosen the focus moves on to LastName; without one it goes back to Provider,
  // whichever flag is passed.
  view.index = 1;
  entry.ProviderChanged(true);
  EXPECT_EQ(view.focus.back(), HETSControl::LastName);
  view.index = -1;
  entry.ProviderChanged(false);
  EXPECT_EQ(view.focus.back(), HETSControl::Provider);
  fillValid();
  // A second entry is needed because the first has already had its first activation. With
  // everything filled in, the focus goes straight to Submit.
  MedicareHETSEntry full(view, services, settings);
  full.FirstActivation();
  EXPECT_EQ(view.focus.back(), HETSControl::Submit);
}

}  // namespace
}  // namespace eligibility::hets
