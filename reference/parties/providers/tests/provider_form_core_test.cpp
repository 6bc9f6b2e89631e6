// The provider forms' rules over real tables: new rows and their record
// sequences, the association number and check, the copies of the new
// provider prompt, the group checks and reference, the display name, the
// type defaults and lock, and the counter failures that end an add or
// refuse a save.
#include "reference/parties/providers/provider_form_core.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/text_util.h"
#include "edits/edit_engine_services.h"
#include "reference/parties/providers/tests/provider_fixture.h"

namespace reference::parties::providers {
namespace {

using platform::ModalResult;

// Keeps one form at a time on one table object. Make builds the form without a row, Load also
// brings a row into it, and the Type, Save and Stored helpers then act as the user and look at the
// result in the table.
class ProviderFormTest : public testing::ProviderDatabase {
 protected:
  void SetUp() override {
    ProviderDatabase::SetUp();
    ASSERT_TRUE(edits::OpenEditEngine(""));
  }
  // Takes things down in the reverse order of their making: the form before its table, the table
  // before the edit engine and the database. The form may be null, as not every test reaches Make.
  void TearDown() override {
    if (form) form->Frame().Release();
    form.reset();
    table.Close();
    edits::CloseEditEngine();
    ProviderDatabase::TearDown();
  }
  // May be called repeatedly within a test. The old form must go and the table must be closed
  // before the same table object is given the alias of the other provider kind.
  ProviderFormCore& Make(bool professional) {
    if (form) form->Frame().Release();
    form.reset();
    table.Close();
    table.DataBaseName = core::kMainDataBaseName;
    table.SetFileAlias(professional ? "BSPROV" : "BCPROV");
    table.Open();
    form = std::make_unique<ProviderFormCore>(table, core::core(), professional);
    return *form;
  }
  // A form on a stored row (ShowProvider) or a new one (AddProvider with 0).
  bool Load(bool professional, std::int32_t recNo) {
    Make(professional);
    form->OpenedOnStoredRow = recNo > 0;
    // A failed load returns before the form is activated; the test of the failing counter relies
    // on this false.
    if (!form->LoadProvider(recNo)) return false;
    form->Frame().Activate();
    form->RefreshProviderAssociations();
    return true;
  }
  // Goes through FieldChanged, so the form learns of the change, whereas SetText is used where
  // only the text matters.
  void Type(const char* field, const std::string& text) { form->Frame().FieldChanged(form->Field(field), text); }
  // Passes false, so findings stop the save; the signature date test calls Save(true) itself to
  // store a row in spite of them.
  frame::SaveOutcome Save() { return form->Frame().Save(false); }
  std::string Stored(const char* alias, std::int32_t recNo, const char* field) {
    return common::Trim(FieldOfRow(alias, recNo, field));
  }

  // Declared before form, which is built on it, so that it is destroyed after the form.
  dbaccess::TCBTable table;
  std::unique_ptr<ProviderFormCore> form;
};

// The counter starts at 0 while the table already holds 7, so the first add gets 8. Cancelling
// deletes that row but does not give the number back, so the second add gets 9.
TEST_F(ProviderFormTest, ACancelledNewProviderLeavesNoRowAndItsNumberIsNeverHandedOutAgain) {
  AddProvider("BCPROV", {{"P_RECSEQ", "7"}, {"P_PROVSEQ", "3"}, {"P_NAME", "HOSPITAL"}, {"P_ID_LOB", "MCA"}});
  ASSERT_TRUE(Load(false, 0));
  // Kept now, because after the cancel the form stands on another row and RecNo would no longer
  // name the cancelled one.
  const std::int32_t row = form->Frame().RecNo();
  EXPECT_EQ(form->RecSeq, 8);  // the counter was raised to the table's highest first
  EXPECT_EQ(Stored("BCPROV", row, "P_ASSIGNED"), "Y");
  {
    // Locked from its append on: another workstation cannot take the new row.
    dbaccess::TCBTable other;
    other.DataBaseName = core::kMainDataBaseName;
    other.SetFileAlias("BCPROV");
    other.Open();
    other.Go(row);
    EXPECT_FALSE(other.RecordLock());
    other.Close();
  }
  Type("P_NAME", "CLINIC");
  // Queued beforehand, since Cancel on a changed row asks its question within the call.
  ui.answerNext(ModalResult::yes);
  ASSERT_TRUE(form->Frame().Cancel());
  EXPECT_TRUE(Deleted("BCPROV", row));
  EXPECT_TRUE(form->Frame().RecordExists);
  ASSERT_TRUE(Load(false, 0));
  EXPECT_EQ(form->RecSeq, 9);
}

// Both numbers follow from the set-up: the association counter at 5 gives 6, and the record number
// becomes 2 because the only row present has 1.
TEST_F(ProviderFormTest, ANewProviderSavedAloneGetsAnAssociationOfItsOwn) {
  AddProvider("BCPROV", {{"P_RECSEQ", "1"}, {"P_PROVSEQ", "5"}, {"P_NAME", "HOSPITAL"}, {"P_ID_LOB", "MCA"}});
  SetCounter("ID_2", "5");
  ASSERT_TRUE(Load(false, 0));
  Type("P_NAME", "CLINIC");
  Type("P_ID_LOB", "MCA");
  const frame::SaveOutcome out = Save();
  ASSERT_TRUE(out.Saved) << out.Messages;
  const std::int32_t row = form->Frame().RecNo();
  EXPECT_EQ(Stored("BCPROV", row, "P_PROVSEQ"), "6");
  EXPECT_EQ(Stored("BCPROV", row, "P_RECSEQ"), "2");
  EXPECT_EQ(Stored("BCPROV", row, "P_USERID"), "TESTER");
  EXPECT_TRUE(form->Associations.empty());
  // A successful add reports the physical record number of the new row; a failed start reports 0,
  // as the counter test expects.
  EXPECT_EQ(form->Frame().AddResult(), row);
}

// Each case starts from two rows of one association, with LOB MCA and BCA and both with payer P1.
// An associated copy may repeat neither pair, so only COM saves; a copy alone leaves the
// association and may therefore use MCA with P1 again.
TEST_F(ProviderFormTest, CopiesOfTheNewProviderPromptAndTheAssociationCheck) {
  struct Case {
    const char* what;
    NewProviderChoice choice;
    const char* lob;
    bool saves;
    bool sameAssociation;
  };
  const Case cases[] = {
      {"copy and associate, another LOB", NewProviderChoice::CopyAndAssociate, "COM", true, true},
      {"copy and associate, the source's LOB and payer", NewProviderChoice::CopyAndAssociate, "MCA", false, true},
      {"copy and associate, another row's LOB", NewProviderChoice::CopyAndAssociate, "BCA", false, true},
      {"copy alone, the source's LOB", NewProviderChoice::Copy, "MCA", true, false},
  };
  int base = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Gives each case rows of its own: associations 40, 50, 60 and 70, with record numbers such as
    // 400 and 401. Rows left by earlier cases then cannot affect the check.
    const std::string seq = std::to_string(40 + 10 * base++);
    if (form) form->Frame().Release();
    form.reset();
    table.Close();
    const std::int32_t source = AddProvider("BCPROV", {{"P_RECSEQ", seq + "0"},
                                                       {"P_PROVSEQ", seq},
                                                       {"P_NAME", "GENERAL HOSPITAL"},
                                                       {"P_CITY", "OMAHA"},
                                                       {"P_ID", "H1"},
                                                       {"P_ID_LOB", "MCA"},
                                                       {"P_ID_PAYER", "P1"}});
    AddProvider("BCPROV", {{"P_RECSEQ", seq + "1"}, {"P_PROVSEQ", seq}, {"P_NAME", "GENERAL HOSPITAL"},
                           {"P_ID_LOB", "BCA"}, {"P_ID_PAYER", "P1"}});
    // Above every association used here, so a newly drawn number cannot happen to equal the
    // source's and the last comparison means something.
    SetCounter("ID_2", "90");
    ASSERT_TRUE(Load(false, source));
    ASSERT_TRUE(form->StartNewProvider(c.choice));
    EXPECT_FALSE(form->Frame().RecordExists);
    EXPECT_EQ(form->Frame().Text("P_CITY"), "OMAHA");
    EXPECT_EQ(form->Frame().Text("P_ID"), "H1");
    EXPECT_EQ(form->Frame().Text("P_ID_LOB"), "");  // LOB and payer are not copied
    // A copy alone has -1 until it is saved and gets a number; an associated copy carries the
    // source's number from the start.
    EXPECT_EQ(form->ProvProvider, c.sameAssociation ? std::stoi(seq) : -1);
    EXPECT_EQ(form->Associations.size(), c.sameAssociation ? 2u : 0u);
    Type("P_ID_LOB", c.lob);
    Type("P_ID_PAYER", "P1");
    const frame::SaveOutcome out = Save();
    EXPECT_EQ(out.Saved, c.saves) << out.Messages;
    if (!c.saves) {
      EXPECT_EQ(out.Messages, "LOB/PayerID Combination Exists In Association");
      // The duplicate is fatal: the form does not offer to save in spite of it and stays in
      // editing.
      EXPECT_FALSE(form->Frame().SaveWithErrorsVisible());
      EXPECT_TRUE(form->Frame().Editing());
      continue;
    }
    const std::string stored = Stored("BCPROV", form->Frame().RecNo(), "P_PROVSEQ");
    if (c.sameAssociation)
      EXPECT_EQ(stored, seq);
    else
      EXPECT_NE(stored, seq);
  }
}

// Both rows have the same LOB and a blank payer in association 9, so the check would refuse the
// second one if it ran. Only the name changes, and the save goes through.
TEST_F(ProviderFormTest, AnUnchangedRowSkipsTheAssociationCheck) {
  AddProvider("BCPROV", {{"P_RECSEQ", "1"}, {"P_PROVSEQ", "9"}, {"P_NAME", "A"}, {"P_ID_LOB", "MCA"}});
  const std::int32_t row =
      AddProvider("BCPROV", {{"P_RECSEQ", "2"}, {"P_PROVSEQ", "9"}, {"P_NAME", "B"}, {"P_ID_LOB", "MCA"}});
  ASSERT_TRUE(Load(false, row));
  Type("P_NAME", "B RENAMED");
  EXPECT_TRUE(Save().Saved);
}

// The prefix depends on the form: BC is cut on the institutional one and BS on the professional
// one, so BCA stays whole on the latter. InhibitBluesTruncation switches the cut off.
TEST_F(ProviderFormTest, BluesLobsAreCutToTheirTwoLettersOnLeaving) {
  struct Case {
    bool professional;
    const char* typed;
    bool inhibit;
    const char* left;
  };
  const Case cases[] = {{false, "BCX", false, "BC"}, {false, "BC", false, "BC"},  {false, "MCA", false, "MCA"},
                        {false, "BCX", true, "BCX"}, {true, "BSA", false, "BS"},  {true, "BCA", false, "BCA"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // No row is loaded, because LobExit is tested on the text of the field alone.
    Make(c.professional);
    form->InhibitBluesTruncation = c.inhibit;
    form->Frame().SetText("P_ID_LOB", c.typed);
    form->LobExit();
    EXPECT_EQ(form->Frame().Text("P_ID_LOB"), c.left);
  }
}

TEST_F(ProviderFormTest, ACounterThatFailsEndsTheAddWithoutOpeningAnotherProvider) {
  AddProvider("BCPROV", {{"P_RECSEQ", "1"}, {"P_NAME", "FIRST"}});
  SetCounter("ID_1", "9999999999");  // the next number does not fit
  EXPECT_FALSE(Load(false, 0));
  EXPECT_TRUE(Shown("Unable to generate a unique Provider ID."));
  // Still the one row added above, so the failed add leaves no valid row behind.
  EXPECT_EQ(ValidRows("BCPROV", "P_RECSEQ"), 1);
  // From the prompt the form closes: the start fails.
  const std::int32_t source = 1;
  // Loading a stored row draws no number and works in spite of the counter. Only the start of a
  // new provider fails.
  ASSERT_TRUE(Load(false, source));
  EXPECT_FALSE(form->StartNewProvider(NewProviderChoice::Copy));
  EXPECT_EQ(form->Frame().AddResult(), 0);
  EXPECT_EQ(ValidRows("BCPROV", "P_RECSEQ"), 1);
}

// Only the association counter is spoiled. The record number comes from another counter, so the
// load succeeds and the failure shows up in the save, where the association number is drawn.
TEST_F(ProviderFormTest, AnAssociationNumberThatCannotBeHadRefusesTheSave) {
  SetCounter("ID_5", "9999999999");
  ASSERT_TRUE(Load(true, 0));
  Type("P_LNAME", "JONES");
  Type("P_TYPE", "S");
  const frame::SaveOutcome out = Save();
  EXPECT_FALSE(out.Saved);
  EXPECT_TRUE(form->Frame().Editing());
  EXPECT_TRUE(Shown("Unable to generate a unique Provider association number."));
  EXPECT_EQ(Stored("BSPROV", form->Frame().RecNo(), "P_PROVSEQ"), "");  // never -1
  // The next try, with a number to be had, saves.
  SetCounter("ID_5", "0");
  // The same form saves on the second try, so the refused save must leave it usable. With the
  // counter at 0 and no stored association, the number is 1.
  EXPECT_TRUE(Save().Saved);
  EXPECT_EQ(Stored("BSPROV", form->Frame().RecNo(), "P_PROVSEQ"), "1");
}

// A group with a label not seen before needs a new reference, and that counter is the spoiled one.
// The save must refuse and must not store the -1 of a failed draw.
TEST_F(ProviderFormTest, AGroupReferenceThatCannotBeHadRefusesTheSave) {
  SetCounter("ID_6", "9999999999");
  ASSERT_TRUE(Load(true, 0));
  form->ProviderTypeSelection("G");
  Type("P_GRPNAME", "NEW GROUP");
  Type("P_GRPNUM", "NEWGRP");
  const frame::SaveOutcome out = Save();
  EXPECT_FALSE(out.Saved);
  EXPECT_TRUE(Shown("Unable to generate a unique Provider group reference."));
  EXPECT_NE(Stored("BSPROV", form->Frame().RecNo(), "P_GROUPREF"), "-1");
}

// Adds a group and its member to the professional table. Tests that need another row use record
// number 3 and up.
class GroupCheckTest : public ProviderFormTest {
 protected:
  void SetUp() override {
    ProviderFormTest::SetUp();
    // Group GRP1 for MCB (association 10, reference 50) with one member.
    groupRow = AddProvider("BSPROV", {{"P_RECSEQ", "1"}, {"P_PROVSEQ", "10"}, {"P_GROUPREF", "50"}, {"P_TYPE", "G"},
                                      {"P_GRPNAME", "CITY CLINIC"}, {"P_G_LNAME", "CITY CLINIC"},
                                      {"P_GRPNUM", "GRP1"}, {"P_ID_LOB", "MCB"}});
    memberRow = AddProvider("BSPROV", {{"P_RECSEQ", "2"}, {"P_PROVSEQ", "11"}, {"P_GROUPREF", "50"},
                                       {"P_TYPE", "I"}, {"P_LNAME", "SMITH"}, {"P_G_LNAME", "SMITH"},
                                       {"P_GRPNUM", "GRP1"}, {"P_ID_LOB", "MCB"}});
    // Brings the counters level with the highest numbers stored above, so the next ones are known:
    // record 3, association 12, group reference 51.
    SetCounter("ID_4", "2");
    SetCounter("ID_5", "11");
    SetCounter("ID_6", "50");
  }
  std::int32_t groupRow = 0, memberRow = 0;
};

// The stored group GRP1 allows MCB, so a member for COM is refused. A new group GRP1 for COM is
// refused as well, because it is not in the association of the stored group.
TEST_F(GroupCheckTest, TheGroupChecksOfTheSave) {
  struct Case {
    const char* what;
    const char* type;
    const char* label;
    const char* lob;
    const char* message;  // "" saves
  };
  const Case cases[] = {
      {"a member needs a label", "I", "", "MCB", "Provider Group Label Is Required"},
      {"a group needs one too", "G", " ", "MCB", "Provider Group Label Is Required"},
      {"no single quotes", "I", "GR'1", "MCB", "Provider Group Label Must Not Contain Single or Double Quotes"},
      {"no double quotes", "G", "GR\"1", "MCB", "Provider Group Label Must Not Contain Single or Double Quotes"},
      {"a member of no group", "I", "NOGROUP", "MCB", "Invalid Provider Group Number"},
      {"a member for another LOB", "I", "GRP1", "COM", "Provider Group Does Not Allow This LOB/Payer"},
      {"a second unassociated group", "G", "GRP1", "COM", "Duplicate Provider Group Label"},
      {"a member of the group", "I", "GRP1", "MCB", ""},
      {"a solo provider needs no label", "S", "", "MCB", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Load(true, 0));
    form->ProviderTypeSelection(c.type);
    // Both kinds of name are typed whatever the type, so the cases differ only in type, label and
    // LOB.
    Type("P_LNAME", "DOE");
    Type("P_GRPNAME", "SOME GROUP");
    Type("P_GRPNUM", c.label);
    Type("P_ID_LOB", c.lob);
    const frame::SaveOutcome out = Save();
    // The LOB edit may add its own finding for a label that names no group.
    EXPECT_NE(out.Messages.find(c.message), std::string::npos) << out.Messages;
    // Carries the cases that save: searching for an empty message succeeds in any text, so the
    // check above says nothing about them.
    EXPECT_EQ(out.Saved, std::string(c.message).empty());
    if (!out.Saved) {
      EXPECT_FALSE(form->Frame().SaveWithErrorsVisible());
    }
  }
}

// The same copy with the same LOB is tried twice. Alone it counts as a second group with a label
// already in use; in association 10 it may share the label and takes over group reference 50.
TEST_F(GroupCheckTest, AnAssociatedGroupMayShareTheLabelAndItsReference) {
  ASSERT_TRUE(Load(true, groupRow));
  ASSERT_TRUE(form->StartNewProvider(NewProviderChoice::Copy));
  EXPECT_EQ(form->Type(), "G");
  Type("P_ID_LOB", "COM");
  EXPECT_EQ(Save().Messages, "Duplicate Provider Group Label");
  ASSERT_TRUE(Load(true, groupRow));
  ASSERT_TRUE(form->StartNewProvider(NewProviderChoice::CopyAndAssociate));
  Type("P_ID_LOB", "COM");
  ASSERT_TRUE(Save().Saved);
  EXPECT_EQ(Stored("BSPROV", form->Frame().RecNo(), "P_GROUPREF"), "50");
  EXPECT_EQ(Stored("BSPROV", form->Frame().RecNo(), "P_PROVSEQ"), "10");
  EXPECT_EQ(Stored("BSPROV", form->Frame().RecNo(), "P_G_LNAME"), "CITY CLINIC");
}

// The signature date is a date: it survives a save and a copy, is stored as
// typed, and gets the form's date checks (not fatal) or, when it is no date,
// the frame's fatal finding.
TEST_F(GroupCheckTest, TheSignatureDateIsKeptAsADateAndChecked) {
  const std::int32_t signedRow = AddProvider("BSPROV", {{"P_RECSEQ", "3"}, {"P_PROVSEQ", "12"}, {"P_TYPE", "S"},
                                                        {"P_LNAME", "JONES"}, {"P_SIGDATE", "20200115"}});
  SetCounter("ID_4", "3");
  SetCounter("ID_5", "12");
  ASSERT_TRUE(Load(true, signedRow));
  // The form shows month, day and year, while the table stores the date as 20200115; the test
  // checks both sides.
  EXPECT_EQ(form->Frame().Text("P_SIGDATE"), "01/15/2020");
  Type("P_LNAME", "JONES JR");
  ASSERT_TRUE(Save().Saved);
  EXPECT_EQ(Stored("BSPROV", signedRow, "P_SIGDATE"), "20200115");

  ASSERT_TRUE(Load(true, signedRow));
  ASSERT_TRUE(form->StartNewProvider(NewProviderChoice::Copy));
  EXPECT_EQ(form->Frame().Text("P_SIGDATE"), "01/15/2020");
  // Read from the table's current row before any save, so the copy must already have put the date
  // into the new row in its stored form.
  EXPECT_EQ(table.FieldAsStringRaw("P_SIGDATE"), "20200115");
  ASSERT_TRUE(Save().Saved);
  EXPECT_EQ(Stored("BSPROV", form->Frame().RecNo(), "P_SIGDATE"), "20200115");

  // Three outcomes are told apart: saved at once, refused but stored by Save With Errors, and
  // refused in both ways. 07/04/1776 is expected to save without a finding although 06/30/1875
  // gets one.
  const struct {
    const char* typed;
    const char* message;  // "" saves at once
    bool withErrors;      // Save With Errors then stores it
    const char* stored;
  } cases[] = {
      {"03/01/2021", "", false, "20210301"},
      {"", "", false, ""},
      {"12/31/2999", "Future Dates Not Allowed", true, "29991231"},
      {"07/04/1776", "", false, "17760704"},
      {"06/30/1875", "Dates Prior To 1/1/1880 Not Allowed", true, "18750630"},
      {"02/30/2020", "'02/30/2020' is not a valid date", false, "20200115"},
      {"01/15/20", "'01/15/20' is not a valid date", false, "20200115"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(Load(true, signedRow));
    // Puts the row back to a known date in each round. A text that is no date must leave 20200115
    // stored, not the date of the case before.
    Type("P_SIGDATE", "01/15/2020");
    ASSERT_TRUE(Save().Saved);
    ASSERT_TRUE(Load(true, signedRow));
    Type("P_SIGDATE", c.typed);
    const frame::SaveOutcome out = Save();
    EXPECT_EQ(out.Messages, c.message);
    if (*c.message) {
      EXPECT_FALSE(out.Saved);
      EXPECT_EQ(form->Frame().SaveWithErrorsVisible(), c.withErrors);
      // For 12/31/2999 the second save stores the row; for 02/30/2020 it is refused again, because
      // that finding is fatal.
      EXPECT_EQ(form->Frame().Save(true).Saved, c.withErrors);
    }
    EXPECT_EQ(Stored("BSPROV", signedRow, "P_SIGDATE"), c.stored);
  }
}

// The row starts with label GRP2 and association 20. At the save both differ from what is stored,
// GRP9 and 10, and that combination is refused.
TEST_F(GroupCheckTest, ChangingLabelAndAssociationAtOnceIsRefused) {
  // Another group GRP2 with its own association 20.
  const std::int32_t other = AddProvider("BSPROV", {{"P_RECSEQ", "3"}, {"P_PROVSEQ", "20"}, {"P_GROUPREF", "60"},
                                                    {"P_TYPE", "G"}, {"P_GRPNUM", "GRP2"}, {"P_ID_LOB", "COM"}});
  ASSERT_TRUE(Load(true, other));
  Type("P_GRPNUM", "GRP9");
  form->SelectAssociation(1);  // joins the GRP1 group's association, takes its label
  EXPECT_EQ(form->ProvProvider, 10);
  EXPECT_EQ(form->Frame().Text("P_GRPNUM"), "GRP1");
  // Typed a second time because joining the association replaced the first GRP9 with GRP1; without
  // this the label would match the joined group.
  Type("P_GRPNUM", "GRP9");
  EXPECT_EQ(Save().Messages, "Concurrent Change to Both Provider Group And Association Is Not Allowed");
}

TEST_F(GroupCheckTest, GroupReferences) {
  // A new member takes its group's reference; a new group a new one.
  ASSERT_TRUE(Load(true, 0));
  Type("P_LNAME", "BROWN");
  Type("P_GRPNUM", "GRP1");
  Type("P_ID_LOB", "MCB");
  // The existing group hands on its reference 50, an empty label gives 0, and an unknown label
  // draws the next number after the counter's 50.
  EXPECT_EQ(form->GetGroupReference("GRP1"), 50);
  EXPECT_EQ(form->GetGroupReference(""), 0);
  EXPECT_EQ(form->GetGroupReference("BRANDNEW"), 51);
  // An unchanged label keeps the row's own reference.
  ASSERT_TRUE(Load(true, memberRow));
  EXPECT_EQ(form->GetGroupReference("GRP1"), 50);
}

// Two things close all three choices: a stored group, or associations, whether the row is stored
// or new. A stored row that is neither keeps two of them.
TEST_F(GroupCheckTest, TypeLockOfStoredAndNewRows) {
  struct Case {
    const char* what;
    bool stored, associated;
    const char* type;
    ProviderTypeChoice expected;
  };
  const Case cases[] = {
      {"a new row keeps all three", false, false, "I", {true, true, true}},
      {"a stored group", true, false, "G", {false, false, false}},
      {"a stored associated individual", true, true, "I", {false, false, false}},
      {"a new row with associations", false, true, "S", {false, false, false}},
      {"a stored unassociated individual", true, false, "I", {false, true, true}},
      {"a stored solo provider", true, false, "S", {false, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Called directly with the three facts it decides on, so no form has to be loaded.
    const ProviderTypeChoice got = LockProviderTypeChoice(c.stored, c.associated, c.type);
    EXPECT_EQ(got.Group, c.expected.Group);
    EXPECT_EQ(got.Individual, c.expected.Individual);
    EXPECT_EQ(got.Solo, c.expected.Solo);
  }
}

// The comma appears only with a first name: SMITH with just the initial Q gives "SMITH Q". A group
// uses its organization name even when a last name is present, and so does a solo provider without
// a last name; blanks at the ends are cut.
TEST(ProviderSortName, PeopleGroupsAndOrganizations) {
  struct Case {
    const char *type, *org, *last, *first, *mi, *expected;
  };
  const Case cases[] = {
      {"I", "ORG", "SMITH", "JOHN", "Q", "SMITH, JOHN Q"}, {"S", "", "SMITH ", "", "Q", "SMITH Q"},
      {"I", "", "SMITH", "JOHN", "", "SMITH, JOHN"},       {"S", " ACME LAB ", "", "JOHN", "Q", "ACME LAB"},
      {"G", "CITY CLINIC", "SMITH", "JOHN", "", "CITY CLINIC"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProviderSortName(c.type, c.org, c.last, c.first, c.mi), c.expected);
}

TEST(ProviderTypeDefaults, WhatEachChoiceSets) {
  struct Case {
    const char* type;
    bool indivOrg;
    ProviderTypeFields expected;
  };
  // Each field starts with a value of its own, and the roles with "?", so a field that a choice
  // should set or clear but leaves alone shows up in the comparison.
  const ProviderTypeFields start{"", "ORG", "LAST", "FIRST", "M", "?", "?", "GRP", "BI"};
  const Case cases[] = {
      {"G", false, {"G", "ORG", "", "", "", "Y", "N", "", ""}},
      {"I", false, {"I", "", "LAST", "FIRST", "M", "N", "Y", "", ""}},
      {"I", true, {"I", "ORG", "LAST", "FIRST", "M", "N", "Y", "", ""}},
      {"S", false, {"S", "ORG", "LAST", "FIRST", "M", "Y", "N", "", "BI"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + (c.indivOrg ? " with organization" : ""));
    ProviderTypeFields f = start;
    ApplyProviderTypeDefaults(c.type, c.indivOrg, f);
    EXPECT_EQ(f.Type, c.expected.Type);
    EXPECT_EQ(f.Organization, c.expected.Organization);
    // The three name parts are compared as one string, which is enough because each choice either
    // keeps all of them or clears all of them.
    EXPECT_EQ(f.LastName + f.FirstName + f.MI, c.expected.LastName + c.expected.FirstName + c.expected.MI);
    EXPECT_EQ(f.RoleBill + f.RoleRender, c.expected.RoleBill + c.expected.RoleRender);
    EXPECT_EQ(f.GroupNo, c.expected.GroupNo);
    EXPECT_EQ(f.TaxonomyType, c.expected.TaxonomyType);
  }
}

// The stored solo row has "N" as its billing role, whereas the defaults of a solo provider would
// set "Y". Finding "N" after the load proves that the defaults were not applied.
TEST_F(ProviderFormTest, ATypeClickAppliesItsDefaultsButALoadDoesNot) {
  AddProvider("BSPROV", {{"P_RECSEQ", "1"}, {"P_TYPE", "S"}, {"P_LNAME", "KEEP"}, {"P_ROLEBILL", "N"}});
  ASSERT_TRUE(Load(true, 1));
  EXPECT_EQ(form->Frame().Text("P_ROLEBILL"), "N");  // loading a solo row changes nothing
  {
    // While this object lives the form counts as loading, and the selection must change nothing.
    // The block ends its life before the same call is repeated as a real click.
    frame::UpdateFormCore::Loading loading(form->Frame());
    form->ProviderTypeSelection("G");
  }
  EXPECT_EQ(form->Type(), "S");
  form->ProviderTypeSelection("G");
  EXPECT_EQ(form->Type(), "G");
  EXPECT_EQ(form->Frame().Text("P_LNAME"), "");
  EXPECT_EQ(form->Frame().Text("P_ROLEBILL"), "Y");
  EXPECT_TRUE(form->Frame().Editing());
}

}  // namespace
}  // namespace reference::parties::providers

namespace reference::parties::providers {
namespace {

// Checks the list of controls to copy against the list of the form's controls, for both provider
// kinds. A name misspelled or dropped on one side fails here instead of being left out of a copy.
TEST(ProviderControls, EveryCopiedControlIsAnEditOfItsFormButLobPayerAndRemarks) {
  struct Case {
    const std::vector<const char*>& copied;
    const std::vector<ProviderControl>& controls;
    std::size_t count;
    const char* first;
  };
  const Case cases[] = {{CopiedProviderControlsUB92(), ProviderControlsUB92(), 28 + 4 + 16 + 6, "ProvName"},
                        {CopiedProviderControls1500(), ProviderControls1500(), 41 + 4 + 20 + 6, "ProvType"}};
  for (const Case& c : cases) {
    // The exact number makes an added or removed control fail until the expectation is changed on
    // purpose.
    EXPECT_EQ(c.copied.size(), c.count);
    EXPECT_STREQ(c.copied.front(), c.first);
    for (const char* name : c.copied) {
      SCOPED_TRACE(name);
      const std::string n = name;
      EXPECT_TRUE(n != "ProvLOB" && n != "ProvPayer" && n != "ProvRemarks");
      // Copied although it is not looked for among the edits, so it is exempt from the search
      // below.
      if (n == "ProvProvider") continue;
      // The name alone is not enough: the matching control must also be tied to a field.
      EXPECT_TRUE(std::any_of(c.controls.begin(), c.controls.end(),
                              [&](const ProviderControl& p) { return n == p.Name && p.Field; }));
    }
  }
}

}  // namespace
}  // namespace reference::parties::providers
