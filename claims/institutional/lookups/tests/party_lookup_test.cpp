// The lookups that fill whole groups: patient, physician and facility, the
// HCPCS kind, and the remark and reason codes of the COB frames.
#include <gtest/gtest.h>

#include "claims/institutional/lookups/field_lookup.h"
#include "claims/institutional/lookups/lookup_registration.h"
#include "claims/institutional/lookups/tests/lookup_fixture.h"
#include "core/forms/control_tag.h"

namespace claims::institutional::lookups::testing {
namespace {

// Runs a lookup through the fixture's own handlers, as the form would for a control. The control
// must be known to the host, because its spec is dereferenced without a check; that is why
// FrameLookup adds its frame's table to the host.
class PartyLookup : public LookupForm {
 protected:
  void run(const std::string& control) {
    // The page comes from the spec's parent and is shown before the lookup, since the tests check
    // afterwards where the focus went.
    view->showPage(host->spec(control)->parent);
    handlers->lookup.RunFieldLookup(control);
  }
};

TEST_F(PartyLookup, APatientChoiceFillsTheClaimAndMarksThePcnRetrieved) {
  parties::TPatientSelection patient;
  patient.PCN = "PCN77";
  dialogs.patient = patient;
  int fills = 0;
  // The selection must already be in the context when the fill hook runs, because the hook gets no
  // argument and reads it from there.
  host->hooks.fillPatient = [&] {
    ++fills;
    EXPECT_EQ(context->patientSelection.PCN, "PCN77");
  };
  // The starting control decides the sort order: 1 from the PCN, 0 from the last name, both
  // starting at the PCN's text. From the PCN the focus goes on to TOB, except that it stops at LOB
  // when lobFromPatient is set and LOB is blank; with "MCA" already there it goes to TOB again.
  struct Case {
    const char* control;
    bool lobFromPatient;
    const char* lob;
    const char* call;
    const char* focus;
  } cases[] = {
      {"PCN", false, "", "SelectPatient order=1 start=OLD", "TOB"},
      {"PCN", true, "", "SelectPatient order=1 start=OLD", "LOB"},
      {"PCN", true, "MCA", "SelectPatient order=1 start=OLD", "TOB"},
      {"PatLName", true, "", "SelectPatient order=0 start=OLD", "FedTax"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.control);
    dialogs.calls.clear();
    set("PCN", "OLD");
    set("LOB", k.lob);
    host->settings.lobFromPatientPrimary = k.lobFromPatient;
    // Set before each run, so that finding it false afterwards proves the lookup cleared it.
    context->pcn.changed = true;
    run(k.control);
    EXPECT_EQ(dialogs.calls, std::vector<std::string>{k.call});
    EXPECT_EQ(view->activeControl(), k.focus);
    EXPECT_FALSE(context->pcn.changed);
    EXPECT_EQ(context->pcn.lastRetrieved, "PCN77");
  }
  // Both counters run on over the whole loop: four cases, one fill and one switch to edit mode
  // each.
  EXPECT_EQ(fills, 4);
  EXPECT_EQ(editModes, 4);

  // An empty optional makes the dialog answer as cancelled, so the changed mark stays up and the
  // fill count stays at 4.
  dialogs.patient.reset();  // cancelled: nothing changes
  context->pcn.changed = true;
  run("PCN");
  EXPECT_TRUE(context->pcn.changed);
  EXPECT_EQ(fills, 4);
}

TEST_F(PartyLookup, APhysicianLookupStartsFromItsGroupAndRemembersTheId) {
  parties::TUPINSelection physician;
  physician.NPI = "1234567893";
  dialogs.physician = physician;
  std::vector<std::string> filled;
  // The hook plays the form's part and writes the ID into the field of the group the control
  // belongs to, told here by the "Att" prefix.
  host->hooks.fillPhysician = [&](const std::string& control) {
    filled.push_back(control);
    set(control.starts_with("Att") ? "AttPhysID" : "LineOperPhysID", "1234567893");
  };
  set("AttPhysLastOrgName", "SMITH");
  // From a name field the order is 1 and the start is the group's ID, not the name: SMITH is on
  // the form, yet the expected start is empty. From the ID field the order is 0 and the start is
  // OLDID.
  run("AttPhysLastOrgName");
  set("LineOperPhysID", "OLDID");
  run("LineOperPhysID");
  EXPECT_EQ(dialogs.calls,
            (std::vector<std::string>{"SelectPhysician order=1 start=", "SelectPhysician order=0 start=OLDID"}));
  EXPECT_EQ(filled, (std::vector<std::string>{"AttPhysLastOrgName", "LineOperPhysID"}));
  EXPECT_EQ(host->state.lastPhysicianId, "1234567893");
}

TEST_F(PartyLookup, AFacilityChoiceFillsAndStoresTheTwelveFields) {
  codes::TFacilitySelection f;
  f.ID = "FAC1";
  f.Name = "GENERAL";
  f.NPI = "1234567893";
  dialogs.facility = f;
  run("FacilityName");  // by name
  set("FacilityID", "");
  // The first choice filled the ID with FAC1, so it has to be blanked to get the by-name order
  // again. This run fills it once more, and so the next one from the same field asks for order 0.
  run("FacilityID");  // empty: by name as well
  run("FacilityID");  // filled now: by ID
  EXPECT_EQ(dialogs.calls,
            (std::vector<std::string>{"SelectFacility order=1", "SelectFacility order=1", "SelectFacility order=0"}));
  EXPECT_EQ(value("FacilityID"), "FAC1");
  EXPECT_EQ(value("FacilityName"), "GENERAL");
  EXPECT_EQ(host->state.lastFacilityId, "FAC1");
  EXPECT_EQ(stored.size(), 36u);  // twelve per choice, each choice storing all of them
  // The second and third choice bring the same NPI, and it is still stored each time.
  EXPECT_EQ(std::count(stored.begin(), stored.end(), "FacilityNPI"), 3);
  EXPECT_EQ(editModes, 3);
}

TEST_F(PartyLookup, AHcpcsChoiceGoesIntoTheField) {
  codes::THCPCSSelection h;
  h.Found = true;
  h.Code = "J1234";
  dialogs.hcpcs = h;
  set("HCPCS2", "J99");
  // The text typed so far, J99, is where the dialog starts, and the chosen code replaces it whole.
  run("HCPCS2");
  EXPECT_EQ(dialogs.calls, std::vector<std::string>{"SelectHCPCSCode start=J99"});
  EXPECT_EQ(value("HCPCS2"), "J1234");
}

// A COB frame's remark and reason fields, known through the frame's own
// table; the frame's controls are part of the form's view.
class FrameLookup : public PartyLookup {
 protected:
  // The frame's controls go into a copy, so the form's own table stays without them and the
  // lookups can find them only through the host's frameTables.
  framework::FormView& makeView() override {
    combined = table;
    for (const framework::ControlSpec& c : frame.controls()) combined.add(c);
    headless = std::make_unique<framework::HeadlessFormView>(combined);
    return *headless;
  }
  void SetUp() override {
    // The base SetUp has to come first, since host is null until it has run. The host then keeps a
    // plain pointer to the frame table, which is a member of the fixture so that it lasts as long
    // as the test.
    PartyLookup::SetUp();
    host->frameTables.push_back(&frame);
  }
  static framework::ControlTable FrameTable() {
    framework::ControlTable t("frameCob");
    int tab = 0;
    // The number beside each name goes into the control's tag and selects the lookup: 58 leads to
    // the remark codes and 59 to the reason codes. The tab orders 0, 1 and 2 follow the list,
    // which is the order in which the test expects the focus to move on. The parent is a page of
    // the form, so run can show it.
    for (const auto& [name, kind] : std::initializer_list<std::pair<const char*, int>>{
             {"ExtMspMoaRemark1", 58}, {"ExtMspCasReason1", 59}, {"ExtMspCasAmount1", 0}})
      t.add({.name = name, .parent = "tabPayer", .tabOrder = tab++, .tag = core::forms::MakeControlTag(0, kind)});
    return t;
  }
  framework::ControlTable frame = FrameTable();
  framework::ControlTable combined;
};

TEST_F(FrameLookup, RemarkAndReasonCodesGoInAndTheFocusMovesOn) {
  dialogs.code = "M15";
  run("ExtMspMoaRemark1");
  EXPECT_EQ(value("ExtMspMoaRemark1"), "M15");
  EXPECT_EQ(view->activeControl(), "ExtMspCasReason1");
  dialogs.code = "45";
  set("ExtMspCasReason1", "4");
  run("ExtMspCasReason1");
  EXPECT_EQ(value("ExtMspCasReason1"), "45");
  EXPECT_EQ(view->activeControl(), "ExtMspCasAmount1");
  // These dialogs return no success flag, so an empty code is the only sign of a cancel. The field
  // then still holds M15, which is why the last recorded call starts there.
  dialogs.code = "";  // cancelled: the field and the focus stay
  run("ExtMspMoaRemark1");
  EXPECT_EQ(value("ExtMspMoaRemark1"), "M15");
  EXPECT_EQ(view->activeControl(), "ExtMspMoaRemark1");
  EXPECT_EQ(dialogs.calls, (std::vector<std::string>{"SelectRemitRemarkCode start=", "SelectCasReasonCode start=4",
                                                     "SelectRemitRemarkCode start=M15"}));
}

// The form's entry: the program's dialogs and the core's settings, the
// handlers kept alive by the context alone.
TEST_F(PartyLookup, TheFormsEntryAttachesHandlersThatLiveWithTheContext) {
  auto program = std::make_shared<RecordingDialogs>();
  SetProgramLookupDialogs(program);
  // Set before the registration, because the handlers are expected to hold the value in their host
  // settings from then on.
  c->settings.ImpliedDecimalValueCodeList = "|A1|";
  // A second document and context over the same core and view, so that nothing registered by the
  // fixture's SetUp takes part.
  document::InstitutionalDocument otherDoc(*c, ui);
  otherDoc.view = view;
  form::InstitutionalFormContext other(otherDoc);
  other.controls = &table;
  std::vector<std::string> fills;
  // Only a weak pointer is kept. The returned shared pointer is gone after this statement, so the
  // handlers live on only if the context itself owns them.
  std::weak_ptr<InstitutionalLookupHandlers> alive =
      RegisterInstitutionalLookups(other, {.fillPatient = [&] { fills.push_back("patient"); }});
  SetProgramLookupDialogs(nullptr);  // the registered handlers keep theirs
  ASSERT_FALSE(alive.expired());
  EXPECT_EQ(alive.lock()->host.settings.impliedDecimalValueCodes, "|A1|");
  parties::TPatientSelection patient;
  patient.PCN = "P1";
  program->patient = patient;
  // The page is shown by hand here because run would go through the fixture's handlers instead of
  // the other context's hook.
  view->showPage("tabPatient");
  other.hooks.runFieldLookup("PCN");
  EXPECT_EQ(program->calls, std::vector<std::string>{"SelectPatient order=1 start="});
  EXPECT_EQ(fills, std::vector<std::string>{"patient"});
  EXPECT_TRUE(other.handlers.Has("CondCode10", framework::ControlEvent::Exit));
  EXPECT_TRUE(other.handlers.Has("ODiag17", framework::ControlEvent::Exit));
  // The fixture's own dialogs saw no call, so the lookup went to the program's dialogs, and the
  // use count shows that somebody besides this test still holds them.
  EXPECT_TRUE(dialogs.calls.empty());
  EXPECT_TRUE(program.use_count() > 1);
}

}  // namespace
}  // namespace claims::institutional::lookups::testing
