// The certificate of medical necessity frame through the professional claim
// form over real tables: form codes and their pages, clearing on a change,
// the menu, the line header, going on to the next page, the stored digits,
// the ordering physician and the read-only claim.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "claims/professional/attachments/tests/attachment_fixture.h"
#include "claims/professional/dmeframe/cmn_forms.h"
#include "claims/professional/dmeframe/cmn_question_pages.h"

namespace claims::professional::dmeframe {
namespace {

using namespace attachments::testing_support;

// Opens the form on a claim with one stored line and its certificate, then lets a test compare
// three places a value can be: the control (shown), the line held by the form (cmn) and the table
// row (row). A value can be right in one and stale in another, so many tests check more than one.
class DmeFrameTest : public AttachmentFormTest {
 protected:
  void SetUp() override {
    AttachmentFormTest::SetUp();
    // Switched on before any test opens the form, so the certificate frame is in use from the
    // first show.
    c->settings.Enable1500CmnAttachmentSupport = true;
  }
  // One line with a certificate of this code and these values.
  bool openCertificate(FieldValues cmn, FieldValues header = {}, bool readOnly = false) {
    // The code triggers a line-level certificate with the first trigger flag X.
    writeTriggers({TriggerLine("MB", "E0650", "CMN", 'L', "X", "")});
    // Kept in the fixture because row() later needs the stored keys to find the certificate again.
    // cmn is moved from here and must not be read afterwards.
    rows = StoredLine(1, {{"L_HCPCS", "E0650"}, {"L_MOD1", "RR"}, {"L_POS", "12"}, {"L_ATT_CPO", "L"}}, {},
                      std::move(cmn));
    // The status and the LOB go in front of the caller's values, so a test passes only the header
    // fields it is about.
    header.insert(header.begin(), {{"STATUS", "ERR"}, {"C_LOB", "MB"}});
    // Stops before touching a form that did not open; the callers wrap this in ASSERT_TRUE, which
    // ends the test.
    if (!openExisting(header, rows, readOnly)) return false;
    // Exits wait for the form's first activation, as for the user.
    form->FormActivate();
    // The outer page comes first, then the page inside it, so that the certificate controls can
    // take the focus.
    view->showPage("tabAttachCMN");
    view->showPage(kGeneralPage);
    // Leaving the LOB, where the form starts, shows the line's attachments
    // again (the frame on its first page): done here, before the test's pages.
    view->setFocus("CmnCertType");
    return true;
  }
  TFrameDmepos& frame() { return *units().dme; }
  // Enter, type, leave for the next control.
  void key(const std::string& control, const std::string& text, const std::string& next = "CmnPatientWeight") {
    // The frame acts when a control is left, so the order is enter, type, leave. Without the last
    // step the text would stay in the control and reach neither the line nor the table. next must
    // therefore differ from control.
    view->setFocus(control);
    view->setValue(control, text);
    view->setFocus(next);
  }
  std::string cmn(const char* field) { return line(0).cmn.Get(field); }
  // Reads the table and not the form, which proves that leaving the control has already stored the
  // value.
  std::string row(const char* field) { return stored("BSATTCHD", rowOf(rows, "BSATTCHD", 1), field); }
  // Collects the pages whose tabs are visible, not the one in front. Being a set, it compares
  // without regard to the order of the page table, and a page left over from another form makes
  // the comparison fail.
  std::set<std::string> shownPages() {
    std::set<std::string> pages;
    for (const CmnQuestionPage& p : CmnQuestionPages())
      if (view->visible(p.page)) pages.insert(p.page);
    return pages;
  }
  Rows rows;
};

// A typed code with the exact set of pages and the certificate form expected from it; both are
// empty for a code that belongs to no form.
struct CodeCase {
  std::string typed;
  std::set<std::string> pages;
  std::string certForm;
};

class FormCodes : public DmeFrameTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(FormCodes, ACodeShowsItsPagesAndStoresItsCertificateForm) {
  ASSERT_TRUE(openCertificate({{"D_CMNTYPE", ""}}));
  // The certificate was opened with a blank code, so the pages and the form code seen below come
  // from this entry alone.
  key("CmnCertType", GetParam().typed);
  EXPECT_EQ(shownPages(), GetParam().pages);
  EXPECT_EQ(shown("CmnCertTypeActual"), GetParam().certForm);
  EXPECT_EQ(cmn("D_CERTFORM"), GetParam().certForm);
  EXPECT_EQ(row("D_CERTFORM"), GetParam().certForm);
  EXPECT_EQ(row("D_CMNTYPE"), GetParam().typed);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, FormCodes,
    ::testing::Values(CodeCase{"04.04B", {"tabCmnLympPumpA1"}, "0404"},
                      // Typed by hand though the menu does not offer it.
                      CodeCase{"01.02A", {"tabCmnHospBeds1"}, "0102"},
                      CodeCase{"10.03", {"tabCmnEntParNutA1", "tabCmnEntParNutA2"}, "1003"},
                      CodeCase{"484.2", {"tabCmnOxygen1", "tabCmnOxygen2"}, "OXYG"},
                      CodeCase{"99.99", {}, ""}));

// Has values from each group a code change treats differently: certification, answers, physician,
// patient and trigger flag. None is blank, so a cleared field can be told from one that was never
// filled.
const FieldValues kKeyed = {{"D_CMNTYPE", "04.04B"}, {"D_CERTFORM", "0404"}, {"D_CERTTYP", "1"},
                            {"D_CRTONFIL", "Y"},    {"D_INITDT", "20260105"}, {"D_RECRTDT", "20260301"},
                            {"D_LENGNEED", "12"},   {"D_REPLACE", "N"},       {"D_CRTSGNDT", "20260106"},
                            {"D_RAL01N01", "Y"},    {"D_RAL01N05", "N"},      {"D_ORDRUPN", "U12345"},
                            {"D_ORDRLN", "WELBY"},  {"D_ORDRPHN", "8005551212"}, {"D_ORDRZIP", "123456789"},
                            {"D_PATHGHT", "70"},    {"D_PATWGHT", "180"},     {"D_CMN_FLG1", "X"}};

// Goes from 04.04B to 09.03 and checks the line and the stored row for each field, since clearing
// only one of them would bring old answers back or leave them in the table.
TEST_F(DmeFrameTest, ChangingTheCodeClearsTheAnswersAndCertificationAndKeepsPhysicianAndPatient) {
  ASSERT_TRUE(openCertificate(kKeyed));
  // Shows that the answer was on screen before the change; otherwise the blank expected further
  // down would prove nothing.
  EXPECT_EQ(shown("CmnLympPumpA1"), "Y");
  key("CmnCertType", "09.03");
  for (const char* f : {"D_CERTTYP", "D_CRTONFIL", "D_INITDT", "D_RECRTDT", "D_LENGNEED", "D_REPLACE", "D_CRTSGNDT",
                        "D_RAL01N01", "D_RAL01N05"}) {
    EXPECT_EQ(cmn(f), "") << f;
    EXPECT_EQ(row(f), "") << f;
  }
  // These belong to the patient, the physician or the trigger and not to one form's questions, so
  // they must outlive the change in both places.
  for (const auto& [f, v] : std::vector<std::pair<const char*, const char*>>{
           {"D_ORDRUPN", "U12345"}, {"D_ORDRLN", "WELBY"}, {"D_ORDRPHN", "8005551212"}, {"D_ORDRZIP", "123456789"},
           {"D_PATHGHT", "70"}, {"D_PATWGHT", "180"}, {"D_CMN_FLG1", "X"}}) {
    EXPECT_EQ(cmn(f), v) << f;
    EXPECT_EQ(row(f), v) << f;
  }
  EXPECT_EQ(shown("CmnLympPumpA1"), "");
  EXPECT_EQ(shown("CmnType"), "");
  // The form code is not merely cleared with the rest: it is replaced by that of the new code,
  // here 0404 by 0903.
  EXPECT_EQ(cmn("D_CERTFORM"), "0903");
  EXPECT_EQ(row("D_CMNTYPE"), "09.03");
}

TEST_F(DmeFrameTest, LeavingTheCodeUnchangedClearsNothing) {
  ASSERT_TRUE(openCertificate(kKeyed));
  // The second text differs only by blanks around it. It must count as the same code, or a stray
  // space would wipe every answer.
  for (const std::string text : {"04.04B", "  04.04B "}) {
    key("CmnCertType", text);
    EXPECT_EQ(cmn("D_RAL01N01"), "Y");
    EXPECT_EQ(row("D_CERTTYP"), "1");
    EXPECT_EQ(shown("CmnLympPumpA1"), "Y");
  }
}

// Question 1 of the hospital bed page and question 1 of the TENS page both live in D_RAL01N01.
// Without the clearing, the Y given for a bed would appear as the answer to an unrelated question.
TEST_F(DmeFrameTest, TheSharedAnswerFieldStartsEmptyOnTheNewForm) {
  ASSERT_TRUE(openCertificate({{"D_CMNTYPE", "01.02A"}, {"D_RAL01N01", "Y"}}));
  EXPECT_EQ(shown("CmnHospBeds1"), "Y");
  key("CmnCertType", "06.02B");
  EXPECT_EQ(shown("CmnTENS1"), "");
  EXPECT_EQ(cmn("D_RAL01N01"), "");
  EXPECT_EQ(shownPages(), (std::set<std::string>{"tabCmnTENS1", "tabCmnTENS2"}));
}

TEST_F(DmeFrameTest, TheMenuOffersTheActiveFormsAndAPickShowsItsPages) {
  ASSERT_TRUE(openCertificate({{"D_CMNTYPE", ""}}));
  EXPECT_EQ(frame().menu(),
            (std::vector<std::string>{"04.04B - Pneumatic Compression Devices", "04.04C - Osteogenesis Stimulators",
                                      "06.03B - Transcutaneous Electrical Nerve Stimulators (TENS)",
                                      "07.03A - Seat Lift Mechanisms", "09.03 - External Infusion Pumps",
                                      "10.03 - Enteral and Parenteral Nutrition", "484.03 - Oxygen"}));
  EXPECT_EQ(CmnFormMenu("").size(), 22u);
  // The pick passes the whole menu text; only the part before the dash, 10.03, ends up in the code
  // control.
  frame().CmnFormMenuItemClick("10.03 - Enteral and Parenteral Nutrition");
  EXPECT_EQ(shown("CmnCertType"), "10.03");
  // A pick also moves the focus on, so it has the same effect as typing the code and leaving: the
  // pages and the form code are already in place here.
  EXPECT_EQ(view->activeControl(), "CmnPatientHeight");
  EXPECT_EQ(shownPages(), (std::set<std::string>{"tabCmnEntParNutA1", "tabCmnEntParNutA2"}));
  EXPECT_EQ(cmn("D_CERTFORM"), "1003");
}

// C_DIAG3 is filled but stands behind the blank C_DIAG2, so J45 must not appear. The stored birth
// date 19500214 is shown as 02/14/1950.
TEST_F(DmeFrameTest, TheHeaderListsDiagnosesUpToTheFirstBlank) {
  ASSERT_TRUE(openCertificate({{"D_CMNTYPE", "08.02"}},
                              {{"C_DIAG1", "R05"}, {"C_DIAG2", ""}, {"C_DIAG3", "J45"}, {"C_PATSEX", "F"},
                               {"C_PATDOB", "19500214"}}));
  EXPECT_EQ(shown("lblCmnClaimLine"), "Claim Line:  1");
  EXPECT_EQ(shown("lblCmnHCPCS"), "HCPCS Code:  E0650");
  EXPECT_EQ(shown("lblCmnModifier"), "Modifier:  RR");
  EXPECT_EQ(shown("lblCmnPOS"), "POS:  12");
  EXPECT_EQ(shown("lblCmnDiagnosis"), "Diagnosis (ICD-9)    1.  R05");
  EXPECT_EQ(shown("lblCmnDOB"), "DOB:  02/14/1950");
  EXPECT_EQ(shown("lblCmnSex"), "Sex:  F");
  // The immunosuppressive drugs page repeats the line's procedure code, although the open
  // certificate is of another form.
  EXPECT_EQ(shown("CmnImmDrugsHCPCS"), "E0650");
}

TEST_F(DmeFrameTest, TabbingPastTheLastFieldGoesOnAndAClickElsewhereDoesNot) {
  ASSERT_TRUE(openCertificate({{"D_CMNTYPE", "06.02B"}}));
  view->showPage("tabCmnTENS1");
  view->setFocus("CmnTENS6");
  // CmnTENS5 is on the same page, so leaving the last field for it is a move back and must not
  // turn the page.
  view->setFocus("CmnTENS5");
  EXPECT_EQ(view->currentPage(kCmnPageControl), "tabCmnTENS1");
  view->setFocus("CmnTENS6");
  // Going from the last field to a control outside the page stands for the Tab key; this is the
  // move that turns to the next page and its first question.
  view->setFocus("BtnSave");
  EXPECT_EQ(view->currentPage(kCmnPageControl), "tabCmnTENS2");
  EXPECT_EQ(view->activeControl(), "CmnTENS7");
  // The flag marks a page switch under way and must be down again once the switch is done.
  EXPECT_FALSE(form->context().guards.switchingPage);
}

// The frame sets its window up once (the site's lookup lists before its
// events are hooked, then its field hints), switches its hints by the
// setting at every initialisation, and frees its menus when the form goes.
TEST_F(DmeFrameTest, TheFrameSetsUpItsWindowOnceAndFreesItsMenusWithTheForm) {
  // The form is made before it is opened, so that the recording callbacks are in place when the
  // first initialisation runs.
  make();
  // The callbacks hold a reference to this list, so it must still exist when the form is freed;
  // the test frees the form itself further down for that reason.
  std::vector<std::string> calls;
  DmeFrameWindow& w = units().dmeWindow;
  w.attachLookupLists = [&] { calls.push_back("lists"); };
  w.applyFieldHints = [&] { calls.push_back("hints"); };
  w.showHints = [&](bool on) { calls.push_back(on ? "show" : "hide"); };
  w.releaseMenus = [&] { calls.push_back("release"); };
  c->settings.ShowClaimFormControlHints = false;
  ASSERT_TRUE(openCertificate({{"D_CMNTYPE", "06.02B"}}));
  // Guards the range below, which would run past the end with fewer than three calls.
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3),
            (std::vector<std::string>{"lists", "hints", "hide"}));
  const auto count = [&](const char* what) { return std::count(calls.begin(), calls.end(), what); };
  EXPECT_EQ(count("lists"), 1);
  EXPECT_EQ(count("hints"), 1);
  EXPECT_EQ(count("show"), 0);
  // Opening may initialise the frame more than once, so the test takes the count so far and
  // expects exactly one more, not a fixed total.
  const auto inits = count("hide");
  frame().InitializeCmnFrame(false);
  EXPECT_EQ(count("hide"), inits + 1);
  EXPECT_EQ(count("release"), 0);
  // Frees the form inside the test, where the release can still be counted.
  form.reset();
  EXPECT_EQ(count("release"), 1);
}

// Leaving the LOB, changed or not, shows the current line's attachments
// again: the frame is initialised afresh on its general page, its values
// as they were.
TEST_F(DmeFrameTest, LeavingTheLobShowsTheFrameAgainOnItsGeneralPage) {
  // The answer D_RAL01N04 is shown in CmnTENS6: the number in a control's name is not that of its
  // field.
  ASSERT_TRUE(openCertificate({{"D_CMNTYPE", "06.02B"}, {"D_RAL01N04", "Y"}}));
  view->showPage("tabCmnTENS2");
  ASSERT_EQ(view->currentPage(kCmnPageControl), "tabCmnTENS2");
  // The LOB control is on the patient page, which must be in front before the control can take the
  // focus.
  view->showPage("tabPatient");
  ASSERT_TRUE(view->setFocus("LOB"));
  // The LOB is left without a change, and that alone must bring the frame back to its general
  // page.
  ASSERT_TRUE(view->setFocus("PCN"));
  EXPECT_EQ(view->currentPage(kCmnPageControl), std::string(kGeneralPage));
  EXPECT_EQ(shown("CmnCertType"), "06.02B");
  EXPECT_EQ(shown("CmnTENS6"), "Y");
  EXPECT_EQ(row("D_RAL01N04"), "Y");
  EXPECT_EQ(shownPages(), (std::set<std::string>{"tabCmnTENS1", "tabCmnTENS2"}));
}

// Punctuation belongs to the display only. The 14 typed characters of the phone become 10 digits
// and the zip loses its dash, both in the line and in the row.
TEST_F(DmeFrameTest, PhoneAndZipAreHeldAsDigits) {
  ASSERT_TRUE(openCertificate({{"D_CMNTYPE", "08.02"}}));
  key("CmnOrdrPhysPhone", "(800) 555-1212", "CmnOrdrPhysCity");
  key("CmnOrdrPhysZip", "12345-6789", "CmnOrdrPhysCity");
  EXPECT_EQ(cmn("D_ORDRPHN"), "8005551212");
  EXPECT_EQ(row("D_ORDRPHN"), "8005551212");
  EXPECT_EQ(cmn("D_ORDRZIP"), "123456789");
  EXPECT_EQ(row("D_ORDRZIP"), "123456789");
}

// The first two members set the scene, the last two are what is expected; lastName stays empty
// unless exactly one physician is found.
struct PhysicianCase {
  int found;          // what the physician file says: 0 none, 1 one, 2 several
  bool forcedLookup;  // EnableNonUniqueForcedLookup
  bool lookupOpened;
  std::string lastName;
};

class OrderingPhysician : public DmeFrameTest, public ::testing::WithParamInterface<PhysicianCase> {};

TEST_P(OrderingPhysician, AnAmbiguousIdOpensTheLookupWhenTheSettingSaysSo) {
  const PhysicianCase& k = GetParam();
  ASSERT_TRUE(openCertificate({{"D_CMNTYPE", "08.02"}}));
  // EnableNonUniqueForcedLookup as the frame read it when it was made.
  frame().settings().nonUniqueForcedLookup = k.forcedLookup;
  // Stands in for the physician file. It returns the number of matches and fills the selection
  // only for a single one, so a name in the line can come from nowhere else.
  frame().retrievePhysician = [&k](const std::string&, TUPINSelection& p) {
    if (k.found == 1) {
      p.Found = true;
      p.UPIN = "U777";
      p.LastName = "KILDARE";
      p.Zip = "606011234";
      p.Phone = "3125550100";
    }
    return k.found;
  };
  key("CmnOrdrPhysUPIN", "U777", "CmnOrdrPhysNPI");
  // The lookup is not opened directly: the frame posts a key to the view, so a posted key is the
  // sign of it.
  EXPECT_EQ(!view->postedKeys().empty(), k.lookupOpened);
  EXPECT_EQ(view->activeControl(), k.lookupOpened ? "CmnOrdrPhysUPIN" : "CmnOrdrPhysNPI");
  EXPECT_EQ(cmn("D_ORDRLN"), k.lastName);
  // While the lookup is pending the typed id is not taken into the line. In the other cases it is
  // kept, even if no physician or several were found.
  EXPECT_EQ(cmn("D_ORDRUPN"), k.lookupOpened ? "" : "U777");
  if (k.found == 1) {
    // The same record shows both forms of a number: masked in the control, bare digits in the row.
    EXPECT_EQ(shown("CmnOrdrPhysPhone"), "(312) 555-0100");
    EXPECT_EQ(row("D_ORDRZIP"), "606011234");
  }
}

// Only several matches together with the setting open the lookup. No match at all leaves it closed
// even with the setting on.
INSTANTIATE_TEST_SUITE_P(Ids, OrderingPhysician,
                         ::testing::Values(PhysicianCase{2, true, true, ""}, PhysicianCase{2, false, false, ""},
                                           PhysicianCase{0, true, false, ""},
                                           PhysicianCase{1, true, false, "KILDARE"}));

TEST_F(DmeFrameTest, AnEmptyLineStoresWithoutEditsAndALineWithDataRunsThem) {
  ASSERT_TRUE(openCertificate({{"D_CMNTYPE", "08.02"}}));
  int edits = 0;
  // The form's own handler is kept and called from the wrapper, so the exits still do their work
  // while they are counted.
  const auto fieldExit = form->context().hooks.fieldExit;
  form->context().hooks.fieldExit = [&edits, fieldExit](std::string_view c) {
    // Counts only controls whose names begin with this prefix, so exits from other controls do not
    // disturb the number.
    if (c.rfind("CmnImmDrugs", 0) == 0) ++edits;
    fieldExit(c);
  };
  view->showPage("tabCmnImmDrugs1");
  key("CmnImmDrugsMG", "250", "CmnImmDrugsTimes");
  EXPECT_EQ(edits, 1);
  // Empties the line's own values but not its certificate. The next exit must then store the 3
  // without running the edits, and the 250 stored before must survive.
  line(0).values.Clear();
  key("CmnImmDrugsTimes", "3", "CmnImmDrugs4");
  EXPECT_EQ(edits, 1);
  EXPECT_EQ(row("D_RNL04N02"), "3");
  EXPECT_EQ(row("D_RNL04N01"), "250");
}

TEST_F(DmeFrameTest, AReadOnlyClaimMakesEveryControlReadOnlyAndTheMenuPicksNothing) {
  ASSERT_TRUE(openCertificate({{"D_CMNTYPE", "04.04B"}}, {}, true));
  // Walks the frame's own control list, so a control added later is covered without changing the
  // test.
  for (const framework::ControlSpec& c : frame().CertificateControls()) EXPECT_TRUE(view->readOnly(c.name)) << c.name;
  // The menu sets the code without typing, so a read-only control alone would not stop it; the
  // pick has to be refused as well.
  frame().CmnFormMenuItemClick("10.03 - Enteral and Parenteral Nutrition");
  EXPECT_EQ(shown("CmnCertType"), "04.04B");
}

// The question pages as data.
TEST(CmnQuestionPages, EveryFormsPagesExistAndEveryAnswerIsACertificateField) {
  std::set<std::string_view> fields(document::CmnFields().begin(), document::CmnFields().end());
  std::set<std::string> pages;
  for (const CmnQuestionPage& p : CmnQuestionPages()) {
    pages.insert(p.page);
    // Entries of kind Shown only display something and hold no answer, so they need no certificate
    // field.
    for (const CmnQuestion& q : p.questions)
      if (q.input != AnswerInput::Shown) {
        EXPECT_TRUE(fields.count(q.field)) << p.page << " " << q.control;
      }
    // A next page that is not in the table would leave the focus nowhere to go after the last
    // field.
    if (!p.nextPage.empty()) {
      EXPECT_NE(FindCmnQuestionPage(p.nextPage), nullptr) << p.page;
    }
  }
  // Counts distinct page names; a page added or dropped must change this number on purpose.
  EXPECT_EQ(pages.size(), 29u);
  for (const CmnForm& f : CmnForms())
    for (std::string_view page : f.pages) EXPECT_TRUE(pages.count(std::string(page))) << f.code;
}

TEST(CmnQuestionPages, SharedFieldsOfTheSupportSurfaceAndOsteogenesisForms) {
  // Lists the fields in page order, so the comparisons below also fail if two questions change
  // places.
  auto fieldsOf = [](std::string_view page) {
    std::vector<std::string> f;
    for (const CmnQuestion& q : FindCmnQuestionPage(page)->questions) f.push_back(q.field);
    return f;
  };
  EXPECT_EQ(fieldsOf("tabCmnSupSurf2"),
            (std::vector<std::string>{"D_RNL01N01", "D_RNL04N02", "D_RNL04N03", "D_RNL01N02", "D_RNL04N04",
                                      "D_RNL04N05", "D_RNL01N03", "D_RNL04N06", "D_RNL04N07", "D_RAL01N20"}));
  // Questions 7a to 10c share their fields; the newer form has no months for 6 and adds 12.
  EXPECT_EQ(fieldsOf("tabCmnOsteoStim1"), (std::vector<std::string>{"D_RAL01N06", "D_RNL04N01", "D_RAL01N07",
                                                                     "D_RNL04N02", "D_RAL01N08", "D_RAL01N09",
                                                                     "D_RNL04N03"}));
  EXPECT_EQ(fieldsOf("tabCMNOsteoStimA1"), (std::vector<std::string>{"D_RAL01N06", "D_RAL01N07", "D_RNL04N02",
                                                                      "D_RAL01N08", "D_RAL01N09", "D_RNL04N03"}));
  EXPECT_EQ(fieldsOf("tabCMNOsteoStimA2").back(), "D_RAL01N12");
}

// The open code is 01.02B, yet labels of the CPAP and oxygen pages are checked too: the texts are
// set for all these pages at once, not when a form is chosen.
TEST_F(DmeFrameTest, TheQuotedLabelsAreSetAtTheFirstInitialisation) {
  ASSERT_TRUE(openCertificate({{"D_CMNTYPE", "01.02B"}}));
  EXPECT_EQ(shown("lblCmnSupSurfInstructions"),
            "Alternating Pressure Pads or Mattresses (Answer 12, 13 && 21)\r\nAir Fluidized Beds (Answer 13-22)");
  EXPECT_EQ(shown("lblCmnCPAPMaximum"), "(If greater than 99, enter 99.)");
  EXPECT_EQ(shown("lblCmnSupSurf12No"), "12.");
  EXPECT_EQ(shown("lblCmnOxygenSysType"),
            "If you are ordering portable oxygen, is the patient mobile within the home? (Y, N, or D if not ordering "
            "portable oxygen)");
}

// Every text the certificate pages quote, on the label that shows it, as it
// is set (the Qt label shows "&&" as one ampersand and CR LF as a break).
TEST_F(DmeFrameTest, EveryQuotedTextIsSetOnItsLabel) {
  ASSERT_TRUE(openCertificate({{"D_CMNTYPE", "01.02B"}}));
  const std::string hours =
      "How many hours per day does the patient usually spend in the wheelchair? (1-24) (Round up to the next hour)";
  const struct {
    const char* label;
    std::string text;
  } quoted[] = {
      {"lblCmnSupSurfInstructions",
       "Alternating Pressure Pads or Mattresses (Answer 12, 13 && 21)\r\nAir Fluidized Beds (Answer 13-22)"},
      {"lblCmnSupSurf22",
       "Over the past month, the patient's ulcer(s) has/have:    1) Improved    2) Remained the same    3) Worsened?"},
      {"lblCmnMotorWheelInstructions",
       "Answer Questions 1, 6 And 7 For Motorized Wheelchair Base.  Answer Questions 1-5 For Wheelchair "
       "Options/Accessories."},
      {"lblCmnManualWheelInstructions",
       "Answer Questions 1, 5, 8 And 9 For Manual Wheelchair Base.  Answer Questions 1-5 For Wheelchair "
       "Options/Accessories."},
      {"lblCmnMotorWheel5", hours},
      {"lblCmnManualWheel5", hours},
      {"lblCmnCPAPHeading", "Continuous Positive Airway Pressure (CPAP)"},
      {"lblCmnCPAPEpisodes", "(Number of episodes):"},
      {"lblCmnCPAPMaximum", "(If greater than 99, enter 99.)"},
      {"lblCmnOsteoStimNonspinal", "Answer Questions 6-8 for NONSPINAL Osteogenesis Stimulator."},
      {"lblCmnOsteoStimSpinal", "Answer Questions 9-11 for SPINAL Osteogenesis Stimulator."},
      {"lblCmnOsteoStimContinue", "Continue Questions for SPINAL Osteogenesis Stimulator."},
      {"lblCmnOsteoStimANonspinal", "Answer Questions 6-8 for NONSPINAL Electrical Osteogenesis Stimulator."},
      {"lblCmnOsteoStimASpinal", "Answer Questions 9-11 for SPINAL Electrical Osteogenesis Stimulator."},
      {"lblCmnOsteoStimAUltrasonic", "Answer Questions 6 and 12 for ULTRASONIC Osteogensis Stimulator."},
      {"lblCmnOsteoStimAMonths", "(For questions about months, enter 1-99 or D. If less than one month, enter 1.)"},
      {"lblCmnOsteoStimAContinue", "Continue Questions for SPINAL Electrical Osteogenesis Stimulator."},
      {"lblCmnTENSHeading",
       "Transcutaneous Electrical Nerve Stimulator (TENS)\r\nAnswer Questions 1-6 for Rental of TENS.  Answer "
       "Questions 3-12 for Purchase of TENS."},
      {"lblCmnImmDrugsHCPCSPart", "HCPCS Code:"},
      {"lblCmnImmDrugsMG", "MG:"},
      {"lblCmnImmDrugsTimes", "Times Per Day:"},
      {"lblCmnImmDrugs5a",
       "Which organ(s) have been transplanted? (List most recent transplant) (May enter up to three different "
       "organs).\r\n1 = Heart   2 = Liver   3 = Kidney   4 = Bone Marrow   5 = Lung   6 = Pancreas   9 = Other"},
      {"lblCmnExtInfPump6", "What is the total duration of drug infusion per 24 hours? (1 - 24)"},
      {"lblCmnExtInfPumpADrug1",
       "If a NOC (not otherwise classified) HCPCS code is listed in question 1, enter name of drug."},
      {"lblCmnParNut3", "Days per week infused? (Enter 1 - 7)."},
      {"lblCmnEntNut15", "Additional information when required by policy:"},
      {"lblCmnEntParNutAInstructions",
       "Answer Questions 1 - 6 for ENTERAL NUTRITION, and 6 - 9 for PARENTERAL NUTRITION."},
      {"lblCmnOxygenSysType",
       "If you are ordering portable oxygen, is the patient mobile within the home? (Y, N, or D if not ordering "
       "portable oxygen)"},
      {"lblCmnOxygenHighFlow",
       "Enter the highest oxygen flow rate ordered for this patient in liters per minute. (if less than 1 LPM, "
       "enter '00X')"},
      {"lblCmnOxygenNote",
       "Note: If PO2 = 56-59 or Oxygen Saturation = 89%, at least one of the following criteria must be met."},
      {"lblCmnOxygenANote", "Answer questions 7 - 9 only if PO2 = 56 - 59 or Oxygen Saturation = 89 in question 1"},
  };
  // EXPECT and the label name in the message let one run report every wrong text.
  for (const auto& q : quoted) EXPECT_EQ(shown(q.label), q.text) << q.label;
}

}  // namespace
}  // namespace claims::professional::dmeframe

namespace claims::professional::dmeframe {
namespace {

TEST_F(DmeFrameTest, EachPageRemembersItsFocusUntilTheCodeChanges) {
  ASSERT_TRUE(openCertificate({{"D_CMNTYPE", "06.02B"}}));
  view->showPage("tabCmnTENS1");
  view->setFocus("CmnTENS4");
  // Notes the focused control while the old page is still in front; after the switch it would be
  // too late. The change handler then restores the focus of the new page.
  frame().PageControlCMNChanging();
  view->showPage("tabCmnTENS2");
  frame().PageControlCMNChange();
  // This page has not been visited yet, so the focus falls on its first question.
  EXPECT_EQ(view->activeControl(), "CmnTENS7");
  frame().PageControlCMNChanging();
  view->showPage("tabCmnTENS1");
  frame().PageControlCMNChange();
  // Back on the first page the focus returns to the question that was left, not to the page's
  // first one.
  EXPECT_EQ(view->activeControl(), "CmnTENS4");
  EXPECT_FALSE(form->context().guards.switchingPage);
  // Forgets what was noted, so the page starts at its first question again.
  frame().ResetPageFocusControls();
  EXPECT_EQ(frame().rememberedFocus("tabCmnTENS1"), "CmnTENS1");
}

}  // namespace
}  // namespace claims::professional::dmeframe
