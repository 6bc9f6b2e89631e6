/*
 * Checks how provider and physician look-ups fill a professional claim form, and how configured
 * local fields are laid out on it. Many tests put records in files.providers, key an ID into the
 * headless form and then move the focus away, because the fill is expected once the field is left.
 * They compare state shared with the fixture: the values shown, the look-ups asked in
 * files.providerAsks, the validations listed in exits and the keys posted to the view. Other tests
 * call the fill, NPI and layout functions directly, without leaving a field.
 */
#include "claims/professional/lookups/provider_fills.h"

#include "claims/professional/lookups/local_field_layout.h"

#include "claims/professional/lines/tests/entry_fixture.h"

namespace claims::professional::lookups {
namespace {

using lines::testing_support::EntryTest;
using lines::testing_support::Provider;

// The last digit is a check digit over 80840 and the first nine digits: the doubled digits give
// 23, the others 20 and the prefix 24, and 67 needs 3 to reach 70. The same number ending in 0
// therefore serves below as an NPI that does not pass.
constexpr const char* kValidNpi = "1234567893";

class ProviderFillsTest : public EntryTest {
 protected:
  // The base SetUp comes first because ports, context and view are used right after it. For the
  // two ID fields just Enter and Exit are wired, so a test calls the change method itself after
  // setting a text.
  void SetUp() override {
    EntryTest::SetUp();
    fills = std::make_unique<ProviderFills>(*ports);
    fills->Register(context->handlers);
    for (const char* c : {"BillProviderID", "PhysPinNo"})
      view->setHandlers(c, [this, c] { context->handlers.Run(c, framework::ControlEvent::Enter); },
                        [this, c] { context->handlers.Run(c, framework::ControlEvent::Exit); });
    // Counting the calls lets a test see that leaving the field refreshed the PIN fields even when
    // no look-up ran.
    ports->updateProviderPinFields = [this] { ++pinFieldUpdates; };
    view->setValue("LOB", "MCR");
    view->showPage("tabPatient");
  }
  // The focus is set before the text, so the Enter handler runs while the old text is still in
  // place. The move to LOB at the end runs the Exit handler, after which the filled values can be
  // compared.
  void keyBillProvider(const std::string& id) {
    view->setFocus("BillProviderID");
    view->setValue("BillProviderID", id);
    fills->BillProviderIDChange();
    view->setFocus("LOB");
  }
  std::unique_ptr<ProviderFills> fills;
  int pinFieldUpdates = 0;
};

TEST_F(ProviderFillsTest, TheKeyedProviderFillsTheClaimByItsType) {
  ASSERT_TRUE(open("N", {}));
  TProvider1500Selection group = Provider(10, "G", "GRP", "MCR", "G1", "P1");
  group.FedTaxID = "111223333";
  group.FedTaxIDType = "E";
  group.SignatureDate = platform::delphi::EncodeDate(2016, 2, 1);
  TProvider1500Selection member = Provider(11, "I", "DOC", "MCR", "G1", "P1");
  // DOC and GRP share group number G1 and payer P1, which links the individual to its group. LONE
  // names G9, for which no group record exists.
  files.providers = {group, member, Provider(12, "S", "SOLO", "MCR"), Provider(13, "I", "LONE", "MCR", "G9")};
  struct Case {
    const char* keyed;
    const char* billId;
    const char* seq;
    const char* pin;
    const char* pinSeq;
    const char* pinType;
    const char* groupNo;
    const char* taxId;
  };
  // The rows run in order on one open claim, so they also show that values of the row before are
  // cleared: SOLO after DOC must empty PhysGrpNo and FedTaxID, and LONE after SOLO must empty the
  // PIN.
  const Case cases[] = {
      {"GRP", "GRP", "10", "", "0", "", "GRP", "111223333"},
      {"DOC", "GRP", "10", "DOC", "11", "I", "GRP", "111223333"},  // billed as its group
      {"SOLO", "SOLO", "12", "SOLO", "12", "S", "", ""},
      {"LONE", "LONE", "0", "", "0", "", "", ""},  // no group on file: nothing derived
      {"NONE", "NONE", "0", "", "0", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyed);
    keyBillProvider(c.keyed);
    EXPECT_EQ(shown("BillProviderID"), c.billId);
    EXPECT_EQ(shown("BillProviderRecSeq"), c.seq);
    EXPECT_EQ(shown("PhysPinNo"), c.pin);
    EXPECT_EQ(shown("PinProvRecSeq"), c.pinSeq);
    EXPECT_EQ(shown("PinProvType"), c.pinType);
    EXPECT_EQ(shown("PhysGrpNo"), c.groupNo);
    EXPECT_EQ(shown("FedTaxID"), c.taxId);
    // The signature date comes from the group record, as the tax ID does, so both are filled or
    // both are empty.
    EXPECT_EQ(shown("ProviderSigDate"), std::string(c.taxId).empty() ? "" : "02/01/2016");
    EXPECT_EQ(ports->state.lastPin.pin, c.pin);
  }
  // One validation is expected per keyed ID, the unknown NONE included.
  EXPECT_EQ(exits, std::vector<std::string>(5, "BillProviderID"));
  // The group of the individual was sought by payer and group number.
  bool askedGroup = false;
  // One matching request is enough, since the other keyed IDs add requests of their own to the
  // same list.
  for (const auto& o : files.providerAsks)
    askedGroup = askedGroup || (o.ProviderType == "G" && o.GroupNumber == "G1" && o.PayerID == "P1" && o.MatchPayer);
  EXPECT_TRUE(askedGroup);
}

TEST_F(ProviderFillsTest, AfterTheFormsOwnFieldExitOnlyARewrittenIdIsValidatedAgain) {
  ASSERT_TRUE(open("N", {}));
  // Here the form reports that its own exit handling has already run. GRP stays as keyed and needs
  // no second validation, while DOC is replaced by GRP and the new text has to be validated once.
  ports->fieldExitRunsFirst = [](std::string_view) { return true; };
  files.providers = {Provider(10, "G", "GRP", "MCR", "G1"), Provider(11, "I", "DOC", "MCR", "G1")};
  keyBillProvider("GRP");
  EXPECT_TRUE(exits.empty());
  keyBillProvider("DOC");
  EXPECT_EQ(shown("BillProviderID"), "GRP");
  EXPECT_EQ(exits, std::vector<std::string>{"BillProviderID"});
}

TEST_F(ProviderFillsTest, ASoloProviderGivesTheLinesThatNameItItsRecordSequence) {
  ASSERT_TRUE(open("N", {{"BSLINES", {{"CLAIM", "42"}, {"LINE", "1"}, {"L_HCPCS", "99213"}, {"L_RENDER", "SOLO"}}},
                         {"BSLINES", {{"CLAIM", "42"}, {"LINE", "2"}, {"L_HCPCS", "99213"}, {"L_RENDER", "OTHER"}}},
                         {"BSLINES", {{"CLAIM", "42"}, {"LINE", "3"}, {"L_HCPCS", "99213"}, {"L_RENDER", "SOLO"},
                                      {"L_RENDSEQ", "5"}}}}));
  files.providers = {Provider(12, "S", "SOLO", "MCR")};
  std::vector<int> selected;
  ports->selectServiceLine = [&](int l) { selected.push_back(l); };
  doc->currentLine = 1;
  keyBillProvider("SOLO");
  EXPECT_EQ(stored("BSLINES", recNos[0], "L_RENDSEQ"), "12");
  EXPECT_EQ(stored("BSLINES", recNos[1], "L_RENDSEQ"), "");  // another provider: left alone
  EXPECT_EQ(stored("BSLINES", recNos[2], "L_RENDSEQ"), "5");
  EXPECT_EQ(shown("RendRecSeq1"), "12");
  // The port is called a single time, with the value of currentLine, although the fill looks at
  // several lines.
  EXPECT_EQ(selected, std::vector<int>{1});
}

TEST_F(ProviderFillsTest, TheBillingNpiRule) {
  struct Case {
    const char* npi;
    const char* idType;
    const char* result;
  };
  // A valid NPI is used as it is. Otherwise the ID type decides: under XX the provider ID stands
  // in, so 1234567890 or an empty NPI gives ID1, and under 24 the result is empty.
  for (const Case& c : {Case{kValidNpi, "24", kValidNpi}, Case{"1234567890", "XX", "ID1"}, Case{"", "XX", "ID1"},
                        Case{"1234567890", "24", ""}}) {
    TProvider1500Selection p = Provider(1, "G", "ID1", "MCR");
    p.NPI = c.npi;
    p.IDType = c.idType;
    EXPECT_EQ(BillingProviderNpi(p), c.result) << c.npi << " " << c.idType;
  }
}

TEST_F(ProviderFillsTest, AnUnchangedIdRunsNoLookUpButValidates) {
  ASSERT_TRUE(open("N", {}));
  files.providers = {Provider(10, "G", "GRP", "MCR")};
  keyBillProvider("GRP");
  // The count is taken after the first keying, so equality below means that the second exit asked
  // for nothing, while exits and pinFieldUpdates still rise to 2.
  const auto asks = files.providerAsks.size();
  view->setFocus("BillProviderID");
  fills->BillProviderIDChange();  // the same text
  view->setFocus("LOB");
  EXPECT_EQ(files.providerAsks.size(), asks);
  EXPECT_EQ(exits.size(), 2u);
  EXPECT_EQ(pinFieldUpdates, 2);
}

TEST_F(ProviderFillsTest, AnAmbiguousProviderSendsTheUserIntoTheLookupUnlessLeavingToABottomButton) {
  ASSERT_TRUE(open("N", {}));
  // Two records share the ID and differ in their payer, so the keyed text alone cannot choose
  // between them.
  files.providers = {Provider(10, "G", "GRP", "MCR", "", "P1"), Provider(11, "G", "GRP", "MCR", "", "P2")};
  bool leaving = false;
  // The flag is captured by reference, so setting it later changes the answer for the next exit
  // without installing the port again.
  ports->leavingToBottomButton = [&] { return leaving; };
  keyBillProvider("GRP");
  EXPECT_EQ(view->activeControl(), "BillProviderID");
  EXPECT_EQ(view->postedKeys().size(), 1u);
  EXPECT_TRUE(exits.empty());
  leaving = true;
  view->setFocus("BtnSave");
  // The key count stays at 1 because this exit opens no look-up. The claim keeps record sequence 0
  // for the undecided provider, and the validation held back before now runs.
  EXPECT_EQ(view->postedKeys().size(), 1u);
  EXPECT_EQ(shown("BillProviderRecSeq"), "0");
  EXPECT_EQ(exits, std::vector<std::string>{"BillProviderID"});
}

TEST_F(ProviderFillsTest, AutoFillTakesOnlyAProviderWithoutRival) {
  ASSERT_TRUE(open("N", {}));
  struct Case {
    const char* name;
    std::vector<TProvider1500Selection> providers;
    const char* filled;
  };
  // A solo provider and a group rival each other just as two groups do, and then nothing is
  // filled. In the last row the claim's payer P1 settles it: GRP belongs to P1 and SOLO to P2, so
  // GRP has no rival.
  const Case cases[] = {
      {"one solo and one group", {Provider(1, "S", "SOLO", "MCR"), Provider(2, "G", "GRP", "MCR")}, ""},
      {"one solo", {Provider(1, "S", "SOLO", "MCR")}, "SOLO"},
      {"one group", {Provider(2, "G", "GRP", "MCR")}, "GRP"},
      {"two groups", {Provider(2, "G", "GRP", "MCR"), Provider(3, "G", "GRP2", "MCR")}, ""},
      {"the payer's own", {Provider(2, "G", "GRP", "MCR", "", "P1"), Provider(3, "S", "SOLO", "MCR", "", "P2")}, "GRP"},
  };
  view->setValue("PayerID1", "P1");
  view->setValue("PayerLOB1", "MCR");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files.providers = c.providers;
    // The ID is emptied before each row so that the provider filled by the row before cannot pass
    // for a new result.
    view->setValue("BillProviderID", "");
    EXPECT_EQ(fills->AutoFillBillingProvider(), std::string(c.filled) != "");
    EXPECT_EQ(shown("BillProviderID"), c.filled);
    if (*c.filled) {
      EXPECT_NE(shown("BillProviderRecSeq"), "0");
    }
  }
  // A single solo provider would be filled, as the second row showed, so a false result here comes
  // from the setting.
  settings.AutoFill1500UniqueProviderID = false;
  files.providers = {Provider(1, "S", "SOLO", "MCR")};
  view->setValue("BillProviderID", "");
  EXPECT_FALSE(fills->AutoFillBillingProvider());
}

TEST_F(ProviderFillsTest, APinIsFoundAmongTheGroupsIndividuals) {
  ASSERT_TRUE(open("N", {}));
  // The group number on the claim limits the PIN search to individuals of G1.
  view->setValue("BillProviderGroupNum", "G1");
  files.providers = {Provider(21, "I", "DOC", "MCR", "G1"), Provider(22, "I", "TWIN", "MCR", "G1"),
                     Provider(23, "I", "TWIN", "MCR", "G1")};
  struct Case {
    const char* pin;
    const char* seq;
    const char* type;
    bool lookup;
  };
  // For TWIN two individuals match, so a key is posted to open the look-up and the sequence and
  // type are not compared. An unknown PIN is no reason for a look-up: it gives sequence 0 and an
  // empty type.
  for (const Case& c : {Case{"DOC", "21", "I", false}, Case{"NOBODY", "0", "", false}, Case{"TWIN", "", "", true}}) {
    SCOPED_TRACE(c.pin);
    view->setFocus("PhysPinNo");
    view->setValue("PhysPinNo", c.pin);
    fills->PhysPinNoChange();
    // Posted keys add up over the rows, so the count before leaving the field is subtracted.
    const auto posted = view->postedKeys().size();
    view->setFocus("LOB");
    EXPECT_EQ(view->postedKeys().size() - posted, c.lookup ? 1u : 0u);
    if (!c.lookup) {
      EXPECT_EQ(shown("PinProvRecSeq"), c.seq);
      EXPECT_EQ(shown("PinProvType"), c.type);
    }
  }
}

TEST_F(ProviderFillsTest, APhysicianFillsTheRoleNamesAndIdRows) {
  table.add({.name = "RefPhysID", .cls = framework::ControlClass::Edit, .linkedField = "ID_ID(1),REFC"});
  table.add({.name = "LineOrdProvID", .cls = framework::ControlClass::Edit, .linkedField = "ID_ID(1),ORDL"});
  for (const char* n : {"RefPhysLastName", "RefPhysFirstName", "RefPhysMiddleName", "RefPhysSuffix",
                        "LineOrdProvLastName", "LineOrdProvFirstName", "LineOrdProvMiddleName", "LineOrdProvSuffix",
                        "LineOrdProvAddress1", "LineOrdProvAddress2", "LineOrdProvCity", "LineOrdProvState",
                        "LineOrdProvZip", "LineOrdProvCountry"})
    table.add({.name = n, .cls = framework::ControlClass::Edit});
  ASSERT_TRUE(open("N", {}));
  buildForm();
  // This second object gets its own role callbacks, which stand in for the role groups and record
  // the rows instead of storing them.
  ProviderFills role(*ports);
  std::vector<std::pair<std::string, std::vector<RefIdValue>>> written;
  role.roles.findGroup = [](std::string_view type) {
    RoleGroup g;
    g.found = true;
    const std::string stem = type == "REFC" ? "RefPhys" : "LineOrdProv";
    g.lineLevel = type != "REFC";
    g.lastName = stem + "LastName";
    g.firstName = stem + "FirstName";
    g.middleName = stem + "MiddleName";
    g.suffix = stem + "Suffix";
    return g;
  };
  role.roles.replaceRefIdRows = [&](std::string_view type, int, const std::vector<RefIdValue>& rows) {
    written.emplace_back(std::string(type), rows);
  };
  TUPINSelection ph;
  ph.NPI = kValidNpi;
  ph.UPIN = "U12345";
  ph.IDType = "1G";
  ph.TaxID = "123456789";
  ph.TaxType = "E";
  ph.Taxonomy = "207Q00000X";
  ph.LastName = "WELBY";
  ph.FirstName = "MARCUS";
  ph.Address1 = "1 MAIN ST";
  ph.City = "SPRINGFIELD";
  ph.Zip = "12345";
  // The line-level fill works on the current line, whose copy is read back as lines[0] below.
  doc->currentLine = 0;
  doc->copy.CoverLines(1);
  role.FillPhysicianFromSelection("RefPhysID", ph);
  role.FillPhysicianFromSelection("LineOrdProvID", ph);
  ASSERT_EQ(written.size(), 2u);
  // The order matters: NPI, then the UPIN under the physician's own ID type, then the tax ID, then
  // the taxonomy. The line-level role gets the first three, without the taxonomy.
  const std::vector<RefIdValue> four = {
      {kValidNpi, "XX"}, {"U12345", "1G"}, {"123456789", "24"}, {"207Q00000X", "PXC"}};
  EXPECT_EQ(written[0].first, "REFC");
  EXPECT_EQ(written[0].second, four);
  EXPECT_EQ(written[1].first, "ORDL");
  EXPECT_EQ(written[1].second, std::vector<RefIdValue>(four.begin(), four.begin() + 3));
  EXPECT_EQ(view->value("RefPhysLastName"), "WELBY");
  EXPECT_EQ(view->value("LineOrdProvFirstName"), "MARCUS");
  EXPECT_EQ(view->value("LineOrdProvAddress1"), "1 MAIN ST");
  EXPECT_EQ(view->value("LineOrdProvCity"), "SPRINGFIELD");
  // The ZIP is checked in the line's stored extension fields, which shows that the address reaches
  // the document as well as the edits.
  EXPECT_EQ(doc->copy.lines[0].ext.Get("LA_ORDRZIP"), "12345");
  EXPECT_EQ(view->value("RefPhysAddress1"), "");
  // Without an NPI the UPIN is the first row.
  ph.NPI.clear();
  EXPECT_EQ(WritePhysicianIdRows(ph, false).front(), (RefIdValue{"U12345", "1G"}));
}

TEST_F(ProviderFillsTest, LocalFieldsAreShownWithoutGaps) {
  // The empty second caption takes no row. Ref C therefore moves up to the second row, one step of
  // 40 down: its label goes from 8 to 48 and its edit from 24 to 64. Its width is 20 characters
  // times 7, or 140.
  const auto layout = LayoutLocalFields({{"Ref A", 10}, {"", 5}, {"Ref C", 20}}, 8, 24, 40, 100,
                                        [](int length, int) { return length * 7; });
  ASSERT_EQ(layout.fields.size(), 3u);
  EXPECT_TRUE(layout.pageVisible);
  EXPECT_TRUE(layout.fields[0].visible);
  EXPECT_FALSE(layout.fields[1].visible);
  EXPECT_TRUE(layout.fields[2].visible);
  EXPECT_EQ(layout.fields[2].labelTop, 48);
  EXPECT_EQ(layout.fields[2].editTop, 64);
  EXPECT_EQ(layout.fields[2].width, 140);
  EXPECT_EQ(layout.fields[2].maxLength, 20);
  EXPECT_EQ(layout.fields[2].caption, "Ref C");
  // With no captioned field left, the whole page is hidden.
  EXPECT_FALSE(LayoutLocalFields({{"", 5}}, 0, 0, 10, 10, {}).pageVisible);

  // On the form: the page, the captions and the hidden entry.
  const LocalFieldGroup line = ProfessionalLocalFieldGroups()[2];
  framework::ControlTable t("local");
  t.add({.name = line.page, .cls = framework::ControlClass::Page});
  for (std::size_t i = 0; i < 3; ++i) {
    t.add({.name = line.labels[i], .cls = framework::ControlClass::Label});
    t.add({.name = line.edits[i][0], .cls = framework::ControlClass::Edit});
  }
  framework::HeadlessFormView local(t);
  std::vector<std::pair<std::string, int>> sized;
  // The callback records the first edit of each field it is given. The hidden second field must
  // not appear in that list.
  ShowLocalFields(local, line, {{"Ref A", 10}, {"", 5}, {"Ref C", 20}},
                  [&](const std::vector<std::string>& edits, int length) { sized.push_back({edits.front(), length}); });
  EXPECT_TRUE(local.visible(line.page));
  EXPECT_EQ(local.value("lblLineLocalField3"), "Ref C");
  // The entry's length is what the edit takes, and the window sizes the shown ones.
  EXPECT_EQ(local.maxLength("LineLocalField1"), 10);
  EXPECT_EQ(local.maxLength("LineLocalField3"), 20);
  EXPECT_EQ(sized, (std::vector<std::pair<std::string, int>>{{"LineLocalField1", 10}, {"LineLocalField3", 20}}));
  EXPECT_TRUE(local.visible("LineLocalField3"));
  EXPECT_FALSE(local.visible("LineLocalField2"));
  EXPECT_FALSE(local.visible("lblLineLocalField2"));
  // An empty list of fields must also hide a page that an earlier call has shown.
  ShowLocalFields(local, line, {});
  EXPECT_FALSE(local.visible(line.page));
}

}  // namespace
}  // namespace claims::professional::lookups
