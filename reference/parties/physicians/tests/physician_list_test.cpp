// The physician list over a real UPIN table: the start physician in each
// order, the typed filters, the buttons and writes with and without the
// update right, a refused lock, and the dialog's save checks.
#include "reference/parties/physicians/physician_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "dbaccess/datasets/cb_dataset.h"
#include "reference/lookups/lookup_support.h"
#include "reference/parties/frame/tests/party_form_fixture.h"

namespace reference::parties::physicians {
namespace {

using platform::ModalResult;

// The five rows are appended in this order, so A100 is record 1 and a row added by a test is
// record 6; the FieldOfRow calls rely on that. No city is set, which lets an empty CITY prove that
// nothing was written.
class PhysicianListTest : public testing::PartyFormDatabase {
 protected:
  void SetUp() override {
    PartyFormDatabase::SetUp();
    CreateTables({"Physicians"});
    // Two physicians share NPI 1588667638 and two share a name; all kinds of IDs.
    AddDoctor("A100", "1G", "1588667638", "SMITH", "JOHN", "");
    AddDoctor("B200", "1G", "1588667638", "SMALL", "ANNE", "Q");
    AddDoctor("SM300", "0B", "", "JONES", "MARY", "");
    AddDoctor("SM400", "1G", "", "SMITH", "JOHN", "");
    AddDoctor("C500", "1G", "1831174978", "BROWN", "PAUL", "");
  }

  void AddDoctor(const char* upin, const char* type, const char* npi, const char* last, const char* first,
                 const char* mi) {
    AddRow("UPIN", {{"UPIN", upin}, {"IDTP", type}, {"NPI", npi}, {"LASTNAME", last}, {"FIRSTNAME", first},
                    {"MI", mi}, {"PHONE", "5125550500"}});
  }

  // Character fields come back filled with blanks to their width, so these are cut before
  // comparing.
  std::string Current(const char* field) {
    std::string v = list.DataSet().FieldAsString(field);
    while (!v.empty() && v.back() == ' ') v.pop_back();
    return v;
  }

  // Walks the rows in the list's current order and filter. The dataset is left at its end, so a
  // test that then needs a certain row must move to it first.
  std::vector<std::string> Listed(const char* field) {
    std::vector<std::string> out;
    auto& ds = list.DataSet();
    for (ds.First(); !ds.Eof(); ds.Next()) {
      std::string v = ds.FieldAsString(field);
      while (!v.empty() && v.back() == ' ') v.pop_back();
      out.push_back(v);
    }
    return out;
  }

  // Made with the fixture, before SetUp has created the table. Tests that read rows therefore call
  // Position first.
  PhysicianList list;
};

// Three starts: by NPI, by name and by an unknown ID. A100 and B200 share the NPI, and A100 would
// come first by ID, so landing on B200 proves that the name was compared.
TEST_F(PhysicianListTest, OpensOnTheStartPhysicianWhoseNameMatches) {
  TUPINSelectionOptions byNpi;
  byNpi.SortKind = 0;
  byNpi.StartID = "1588667638";
  byNpi.StartLastName = "SMALL";
  byNpi.StartFirstName = "ANNE";
  byNpi.StartMI = "Q";
  list.SetOptions(byNpi);
  list.Position();
  EXPECT_EQ(list.SortTag, "BYNPI");
  EXPECT_FALSE(list.NameSortChecked());  // "Physician ID" is checked for the NPI order too
  EXPECT_EQ(Current("UPIN"), "B200");

  TUPINSelectionOptions byName;
  byName.SortKind = 1;
  // A100 is a SMITH, JOHN too; the ID and its type must single out SM400.
  byName.StartID = "SM400";
  byName.StartIDType = "1G";
  byName.StartLastName = "SMITH";
  byName.StartFirstName = "JOHN";
  PhysicianList named;
  named.SetOptions(byName);
  named.Position();
  EXPECT_TRUE(named.NameSortChecked());
  EXPECT_EQ(reference::lookups::TrimRight(named.DataSet().FieldAsString("UPIN")), "SM400");

  // An ID that is no NPI keeps the ID order; an unknown start opens on the first row.
  TUPINSelectionOptions unknown;
  unknown.StartID = "ZZZ";
  PhysicianList first;
  first.SetOptions(unknown);
  first.Position();
  EXPECT_EQ(first.SortTag, "BYUPIN");
  EXPECT_EQ(reference::lookups::TrimRight(first.DataSet().FieldAsString("UPIN")), "A100");
}

// The filter that typing starts follows the sort order in force, and changing the order drops the
// filter and its text.
TEST_F(PhysicianListTest, TypedLettersFilterByTheShownOrder) {
  list.Position();
  // Sorted by ID: S then M keep the IDs beginning with SM.
  ASSERT_EQ(list.StartTypedSearch(), PhysicianFilter::ID);
  // The text is handed over whole after each key, as an edit holds it: S, then SM.
  list.FilterTextChanged(PhysicianFilter::ID, "S");
  list.FilterTextChanged(PhysicianFilter::ID, "SM");
  EXPECT_EQ(Listed("UPIN"), (std::vector<std::string>{"SM300", "SM400"}));

  // Sorted by name: the last names beginning with SM, in name order.
  list.ClickSort(true);
  // The ID filter must not remain in force, or SMALL with ID B200 would be missing from the name
  // search below.
  EXPECT_EQ(list.Filter(), PhysicianFilter::All);
  EXPECT_EQ(list.IdText(), "");
  ASSERT_EQ(list.StartTypedSearch(), PhysicianFilter::Name);
  list.FilterTextChanged(PhysicianFilter::Name, "SM");
  EXPECT_EQ(Listed("LASTNAME"), (std::vector<std::string>{"SMALL", "SMITH", "SMITH"}));
  EXPECT_TRUE(list.NameSortChecked());

  // Showing all again lists every row in ID order.
  list.ClickFilter(PhysicianFilter::All);
  EXPECT_EQ(Listed("UPIN").size(), 5u);
  EXPECT_FALSE(list.NameSortChecked());
  // Goes from the ID order, which showing all has just restored, to the name order.
  list.SwitchOrder();
  EXPECT_TRUE(list.NameSortChecked());
}

// In ID order the list opens on A100, who has no initial, so neither a blank nor a period may
// follow JOHN.
TEST_F(PhysicianListTest, TheFullNameCarriesTheMiddleInitialOnlyWhenThereIsOne) {
  list.Position();
  TUPINSelection p;
  list.Fill(p);
  EXPECT_EQ(p.FullName, "SMITH, JOHN");
  list.DataSet().Next();  // B200
  list.Fill(p);
  EXPECT_EQ(p.FullName, "SMALL, ANNE Q.");
}

// The empty entry lacks an ID and a name, and the message about the ID shows which is checked
// first. The second has an NPI alone, which satisfies the ID check but not the name check. The
// last two must pass: a tax ID with its type and a ten-character taxonomy code, and an entry with
// neither.
TEST_F(PhysicianListTest, SaveChecksInTheirOrder) {
  struct Case {
    PhysicianEntry entry;
    const char* message;
    PhysicianFocus focus;
  };
  // Sets just the fields these cases vary; the others keep their defaults.
  const auto make = [](const char* id, const char* npi, const char* last, const char* taxId, const char* taxType,
                       const char* taxonomy) {
    PhysicianEntry e;
    e.UPIN = id, e.NPI = npi, e.LastName = last, e.TaxID = taxId, e.TaxType = taxType, e.Taxonomy = taxonomy;
    return e;
  };
  const Case cases[] = {
      {make("", "", "", "", "", ""), "You must specify a Physician ID and/or NPI.", PhysicianFocus::ID},
      {make("", "1588667638", "", "", "", ""), "You must specify the physician's name.", PhysicianFocus::LastName},
      {make("A1", "", "DOE", "741234567", "", ""), "Federal Tax ID requires Tax Type.", PhysicianFocus::TaxType},
      {make("A1", "", "DOE", "", "E", ""), "Federal Tax Type is not allowed without Tax ID.", PhysicianFocus::TaxType},
      {make("A1", "", "DOE", "", "", "207R0000X"), "Taxonomy code must be 10 positions.", PhysicianFocus::Taxonomy},
      {make("A1", "", "DOE", "741234567", "E", "207R00000X"), "", PhysicianFocus::None},
      {make("A1", "", "DOE", "", "", ""), "", PhysicianFocus::None},
  };
  for (const Case& c : cases) {
    const PhysicianCheck r = CheckPhysicianEntry(c.entry);
    EXPECT_EQ(r.Message, c.message);
    EXPECT_EQ(r.Focus, c.focus) << c.message;
  }
}

// RunDialog takes the place of the window: it changes the entry in memory, and returning true
// means the user saved.
TEST_F(PhysicianListTest, NewAndUpdateWriteTheDialogsValues) {
  list.Position();
  list.RunDialog = [](PhysicianEntry& e) {
    EXPECT_EQ(e.UserID, "TESTER");
    EXPECT_FALSE(e.ReadOnly);
    e.UPIN = "N900", e.IDType = "1G", e.LastName = "ZEE", e.FirstName = "AL", e.Phone = "(512) 555-0199";
    e.Zip = "78705-1234";
    return true;
  };
  list.New();
  EXPECT_EQ(ValidRows("UPIN", "BYUPIN"), 6);
  // Phone and ZIP are entered with punctuation but stored as digits: 78705-1234 becomes 787051234.
  EXPECT_EQ(FieldOfRow("UPIN", 6, "PHONE"), "5125550199");
  EXPECT_EQ(FieldOfRow("UPIN", 6, "ZIP"), "787051234");
  EXPECT_EQ(FieldOfRow("UPIN", 6, "USER_ID"), "TESTER");
  EXPECT_NE(FieldOfRow("UPIN", 6, "ADD_DT"), "");

  // The list need not stand on A100 after an add, so the update is aimed at record 1 explicitly.
  list.DataSet().First();  // A100
  list.RunDialog = [](PhysicianEntry& e) {
    EXPECT_EQ(e.Phone, "(512) 555-0500");
    e.City = "AUSTIN";
    return true;
  };
  list.ViewUpdate();
  EXPECT_EQ(FieldOfRow("UPIN", 1, "CITY"), "AUSTIN");
  // The phone was shown to the dialog as (512) 555-0500; an update that leaves it alone must store
  // the bare digits again.
  EXPECT_EQ(FieldOfRow("UPIN", 1, "PHONE"), "5125550500");
  EXPECT_NE(FieldOfRow("UPIN", 1, "CHG_DT"), "");

  // The answer is queued before the call because Delete asks for confirmation while it runs. Of
  // six rows five remain.
  ui.answerNext(ModalResult::ok);
  list.Delete();
  EXPECT_EQ(ValidRows("UPIN", "BYUPIN"), 5);
}

TEST_F(PhysicianListTest, WithoutTheRightOnlyViewAndARefusedLockWritesNothing) {
  list.Position();
  // Taken away after Position, so the buttons must follow the right as it is now and not as it was
  // when the list opened.
  core::core().SessionRights[core::kRightUpdateReferenceFiles] = false;
  const PhysicianButtons b = list.Buttons();
  EXPECT_FALSE(b.New);
  EXPECT_FALSE(b.Delete);
  EXPECT_TRUE(b.Update);
  EXPECT_EQ(b.UpdateCaption, "&View");
  // The entry is changed and reported as saved although it is read-only, so the check below shows
  // that ViewUpdate itself holds back the write.
  list.RunDialog = [](PhysicianEntry& e) {
    EXPECT_TRUE(e.ReadOnly);
    e.City = "CHANGED";
    return true;
  };
  list.ViewUpdate();
  EXPECT_EQ(FieldOfRow("UPIN", 1, "CITY"), "");

  core::core().SessionRights[core::kRightUpdateReferenceFiles] = true;
  // One attempt is enough, since the lock below is held until the test ends and trying again could
  // not succeed.
  core::core().settings.CheckRecordLockAttempts = 1;
  testing::HeldRow held(data, "UPIN", 1);
  // Without the lock the updates below would succeed and prove nothing, so the test stops here.
  ASSERT_TRUE(held.locked);
  list.RunDialog = [](PhysicianEntry& e) {
    e.City = "CHANGED";
    return true;
  };
  list.DataSet().First();
  list.ViewUpdate();
  EXPECT_EQ(FieldOfRow("UPIN", 1, "CITY"), "");
  // The user confirms, yet the locked row must survive: the count stays at five.
  ui.answerNext(ModalResult::ok);
  list.Delete();
  EXPECT_EQ(ValidRows("UPIN", "BYUPIN"), 5);
  EXPECT_FALSE(ui.texts().empty());
}

}  // namespace
}  // namespace reference::parties::physicians
