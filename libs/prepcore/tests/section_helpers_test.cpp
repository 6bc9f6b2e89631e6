/*
 * Tests three sets of helpers that do not depend on each other. BuildEdiContactList arranges
 * stored contacts and the separate e-mail, telephone and fax into places of number and qualifier;
 * it may also change the vendor and contacts of its input, so some tests look there afterwards.
 * The fixed entry helpers spread entries over records of equal length, and the key helpers add
 * entries to a map under five-digit text keys without replacing one.
 */
#include <gtest/gtest.h>

#include "libs/prepcore/derived_entry_keys.h"
#include "libs/prepcore/edi_contact_list.h"
#include "libs/prepcore/fixed_entry_records.h"

namespace prepcore {
namespace {

EdiContactInput submitter(std::array<TEdiContactInfo, 3> contacts, std::string email, std::string phone,
                          std::string fax = "") {
  EdiContactInput in;
  in.Contacts = std::move(contacts);
  in.Email = std::move(email);
  in.Phone = std::move(phone);
  in.Fax = std::move(fax);
  return in;
}

TEST(EdiContactList, EmailPhoneAndAnExtensionFollowEachOther) {
  // The extension is stored ahead of the separate telephone, but must come out right after it, as
  // it belongs to that number. The e-mail is trimmed.
  auto in = submitter({{{"123", "EX"}, {}, {}}}, " a@b.com ", "5551234567");
  const EdiContactList list = BuildEdiContactList(in);
  EXPECT_EQ(list[0], (TEdiContactInfo{"a@b.com", "EM"}));
  EXPECT_EQ(list[1], (TEdiContactInfo{"5551234567", "TE"}));
  EXPECT_EQ(list[2], (TEdiContactInfo{"123", "EX"}));
  EXPECT_EQ(list[3], TEdiContactInfo{});
}

TEST(EdiContactList, ATelephoneOnTheThirdPlaceMovesWithItsExtensionToTheSecondRecord) {
  auto in = submitter({{{"EDI1", "ED"}, {"77", "EX"}, {}}}, "a@b.com", "5551234567", "5559999999");
  const EdiContactList list = BuildEdiContactList(in);
  EXPECT_EQ(list[0].Qualifier, "EM");
  EXPECT_EQ(list[1], (TEdiContactInfo{"EDI1", "ED"}));
  // Three places make a record. After the e-mail and EDI1 only this one is left, too few for the
  // telephone and its extension together, so it stays empty and the pair opens the second record
  // at place 3.
  EXPECT_EQ(list[2], TEdiContactInfo{});
  EXPECT_EQ(list[3], (TEdiContactInfo{"5551234567", "TE"}));
  EXPECT_EQ(list[4], (TEdiContactInfo{"77", "EX"}));
  EXPECT_EQ(list[5], (TEdiContactInfo{"5559999999", "FX"}));
}

TEST(EdiContactList, StoredEmailSuppressesTheDiscreteOneAndEdiAccessIsLeftOutFrom5010) {
  auto in = submitter({{{"x@y.com", "EM"}, {"EDI1", "ED"}, {"FAX2", "FX"}}}, "a@b.com", "");
  in.AnsiVersionOrdinal = 2;
  const EdiContactList list = BuildEdiContactList(in);
  EXPECT_EQ(list[0], (TEdiContactInfo{"x@y.com", "EM"}));
  // EDI1 is left out at ordinal 2, and the fax moves up to leave no hole.
  EXPECT_EQ(list[1], (TEdiContactInfo{"FAX2", "FX"}));
  in.AnsiVersionOrdinal = 0;
  in.SuppressDiscreteEmail = true;
  in.Contacts[0] = {};
  EXPECT_EQ(BuildEdiContactList(in)[0], (TEdiContactInfo{"EDI1", "ED"}));
}

TEST(EdiContactList, ClearingReceiverGetsThePlaceholderBeforeItsVendorContact) {
  auto in = submitter({{{"old", "ED"}, {}, {}}}, "", "");
  in.AnsiVersionOrdinal = 1;
  in.PrepareContacts = in.ClearSpecialContacts = in.ReceiverOrder = true;
  const EdiContactList list = BuildEdiContactList(in);
  EXPECT_EQ(in.Vendor, "V08888");
  EXPECT_EQ(list[0], (TEdiContactInfo{"PLACEHOLDER", "EM"}));
  EXPECT_EQ(list[1], (TEdiContactInfo{"V08888", "ED"}));
  EXPECT_EQ(list[2], TEdiContactInfo{});
}

TEST(EdiContactList, ReceiverOrderPutsTheTelephoneFirstAndFrom5010NeedsNoPlaceholder) {
  auto in = submitter({{{"ab@c.com", "EM"}, {}, {}}}, "", "5551234567");
  in.AnsiVersionOrdinal = 2;
  in.PrepareContacts = in.ReceiverOrder = true;
  in.SpecialIsEmailBefore5010 = true;
  in.Vendor = "V1";
  EdiContactList list = BuildEdiContactList(in);
  EXPECT_EQ(list[0], (TEdiContactInfo{"5551234567", "TE"}));
  EXPECT_EQ(list[1], (TEdiContactInfo{"ab@c.com", "EM"}));
  EXPECT_EQ(in.Vendor, "V1");  // only the clearing receivers change it

  // The same flags as for the clearing receiver above, but at ordinal 2: neither the vendor nor
  // the placeholder is put in.
  auto none = submitter({{}}, "", "");
  none.AnsiVersionOrdinal = 2;
  none.PrepareContacts = none.ClearSpecialContacts = none.ReceiverOrder = true;
  list = BuildEdiContactList(none);
  EXPECT_EQ(none.Vendor, "");
  EXPECT_EQ(list[0], TEdiContactInfo{});
}

TEST(EdiContactList, AReceiverWithoutTheSpecialContactGetsTheVendorInFront) {
  auto in = submitter({{{"T1", "TE"}, {"F1", "FX"}, {}}}, "", "");
  in.PrepareContacts = true;
  in.Vendor = "V123";
  // The result is not needed here: the shift shows in the contacts of the input, which the call
  // changes.
  BuildEdiContactList(in);
  EXPECT_EQ(in.Contacts[0], (TEdiContactInfo{"V123", "ED"}));
  EXPECT_EQ(in.Contacts[1].Qualifier, "TE");
  // The telephone moved back one place, and its number grew from the two characters of T1 to 254.
  EXPECT_EQ(in.Contacts[1].Number.size(), 254u);
  EXPECT_EQ(in.Contacts[2].Qualifier, "FX");
}

TEST(FixedEntryRecords, EntriesSpreadOverRecordsAndTheLastIsPaddedWithBlankEntries) {
  EXPECT_EQ(FixedEntryRecordCount(0, 10), 0u);
  EXPECT_EQ(FixedEntryRecordCount(10, 10), 1u);
  EXPECT_EQ(FixedEntryRecordCount(11, 10), 2u);
  const auto write = [](FlatRecord& r, std::size_t i) { r.Text(std::to_string(i), 3); };
  FlatRecord second("DC1");
  // Record two of 11 entries starts at index 10. That entry gives "10 ", and the nine places left
  // are 9 * 3 = 27 blanks.
  WriteFixedEntries(second, 11, 10, 10, 3, write);
  EXPECT_EQ(second.text(), "DC110 " + std::string(27, ' '));
  FlatRecord zeros("DC2");
  WriteFixedEntries(zeros, 1, 0, 2, 3, write, [](FlatRecord& r) { r.Text("000", 3); });
  EXPECT_EQ(zeros.text(), "DC20  000");
  FlatRecord wrong("DC1");
  // The writer gives two characters for an entry declared as three wide, which would shift the
  // entries after it, so it must throw.
  EXPECT_THROW(WriteFixedEntries(wrong, 1, 0, 2, 3, [](FlatRecord& r, std::size_t) { r.Text("x", 2); }),
               std::logic_error);
}

TEST(DerivedEntryKeys, ADerivedEntryNeverReplacesALoadedOne) {
  CasList list;
  EXPECT_EQ(NextDerivedEntryKey(list), "00001");
  list["00001"] = {"CO", "45", 10, 0};
  // Key 00002 is left free on purpose: the entry added after the last takes 00004 and does not
  // fill the gap.
  list["00003"] = {"CO", "96", 5, 0};
  CasList counted = list;
  EXPECT_EQ(AddEntryAfterLast(list, TCasInfoRecord{"PR", "1", 25, 0}), "00004");
  // The size is checked before the subscripts, which would themselves add a missing key.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list["00003"].ReasonCode, "96");
  EXPECT_EQ(list.rbegin()->second.ReasonCode, "1");
  // The count key "00003" is taken: nothing is added.
  EXPECT_FALSE(AddEntryUnderCountKey(counted, TCasInfoRecord{"PR", "1", 25, 0}));
  ASSERT_EQ(counted.size(), 2u);
  EXPECT_EQ(counted["00003"].ReasonCode, "96");
  // One entry is left, so the count key is now 00002, which is free.
  counted.erase("00003");
  EXPECT_TRUE(AddEntryUnderCountKey(counted, TCasInfoRecord{"PR", "1", 25, 0}));
  EXPECT_EQ(counted["00002"].ReasonCode, "1");
}

}  // namespace
}  // namespace prepcore
