/*
 * Exercises the in-memory dataset through its public interface: definitions, indexes, editing,
 * filtering, searching, navigation and null ordering. Tests built on the fixture share five posted
 * records whose RECNO values serve as identities, so an expected order is written as a list of
 * those numbers. A walk from First to Eof turns the current view into such a list. That walk moves
 * the dataset, so a check that depends on position has to place it again first. Tests that need
 * other field types build their own dataset.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include <string>
#include <vector>

#include "dbaccess/memdataset/mem_dataset.h"

namespace dbaccess::memdataset {
namespace {

using F = TMemFieldType;
using O = TMemDatasetOption;

// The provider-association list of the professional provider update form.
void DefineProviders(TMemDataSet& ds) {
    // RECNO is an ordinary integer field that identifies a record for life. It is not RecNo(),
    // which is the place in the current view and changes with the order.
    ds.FieldsDefinition = {{"P_ID_LOB", F::ftString, 3, false}, {"P_ID", F::ftString, 15, false},
                           {"P_G_LNAME", F::ftString, 60, false}, {"P_TYPE", F::ftString, 1, false},
                           {"P_FNAME", F::ftString, 35, false},  {"P_MI", F::ftString, 25, false},
                           {"RECNO", F::ftInteger, 0, false}};
}

// Appends and posts one record, leaving P_TYPE, P_FNAME and P_MI null. The dataset must be open.
// Post also files the record in the existing indexes, so the call order here is the insertion
// order that breaks ties later.
void Add(TMemDataSet& ds, const std::string& lob, const std::string& id, const std::string& name, int recno) {
    ds.Append();
    ds.SetValue("P_ID_LOB", lob);
    ds.SetValue("P_ID", id);
    ds.SetValue("P_G_LNAME", name);
    ds.SetValue("RECNO", recno);
    ds.Post();
}

// Returns the RECNO values in view order and leaves the dataset at Eof. Each record in the view
// needs a non-null RECNO, because std::get throws on any other alternative. An empty view gives an
// empty list, as First then leaves Eof set.
std::vector<int> Order(TMemDataSet& ds) {
    std::vector<int> out;
    for (ds.First(); !ds.Eof(); ds.Next()) out.push_back(std::get<std::int32_t>(ds.GetValue("RECNO")));
    return out;
}

class MemDataSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        DefineProviders(ds);
        ds.Options.Set(O::EmptyTableOnClose);
        // The fields must be defined by now, since an unknown name is refused. Ordering before
        // Open also creates the automatic index @ORDERBY_P_G_LNAME, which later tests count on
        // finding.
        ds.SetOrderBy("P_G_LNAME");
        ds.Open();
        Add(ds, "MCR", "100", "SMITH", 1);
        Add(ds, "BCB", "200", "adams", 2);
        Add(ds, "MCR", "300", "JONES", 3);
        Add(ds, "BCB", "400", "SMITH", 4);
        Add(ds, "MCD", "500", "BAKER", 5);
    }
    TMemDataSet ds;
};

TEST(MemDataSetDefinitions, StoredItemsRoundTripWithDefaults) {
    TMemDataSet ds;
    EXPECT_TRUE(ds.Options.Has(O::UseFieldMappingOnLoadDataset));
    EXPECT_FALSE(ds.Options.Has(O::EmptyTableOnClose));
    DefineProviders(ds);
    ds.FieldsDefinition[1].Required = true;
    const auto items = ds.FieldsDefinitionItems();
    // The second part is the ordinal of the field type: ftString is 1 and ftInteger is 3.
    // Reordering the enumeration would change the meaning of stored items.
    EXPECT_EQ(items[0], "P_ID_LOB;1;3;0");
    EXPECT_EQ(items[1], "P_ID;1;15;1");
    EXPECT_EQ(items[6], "RECNO;3;0;0");
    TMemDataSet back;
    back.SetFieldsDefinitionItems(items);
    EXPECT_EQ(back.FieldsDefinitionItems(), items);
    // An item with only a name takes the defaults of TMemFieldDef for the parts left out. Setting
    // items replaces the old list, so one definition remains of the former seven.
    back.SetFieldsDefinitionItems({"ONLY"});
    ASSERT_EQ(back.FieldsDefinition.size(), 1u);
    EXPECT_EQ(back.FieldsDefinition[0].DataType, F::ftString);
    EXPECT_EQ(back.FieldsDefinition[0].Size, 1);
}

TEST(MemDataSetDefinitions, UnsupportedTypeRefusesOpen) {
    TMemDataSet ds;
    ds.FieldsDefinition = {{"V", F::ftVarBytes, 4, false}};
    try {
        ds.Open();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Field 'V' is of an unsupported type");
    }
    // The refusal has to come before the state changes, so a failed Open leaves the dataset
    // inactive.
    EXPECT_FALSE(ds.Active());
}

TEST_F(MemDataSetTest, OrderByKeepsInsertionOrderForEqualKeys) {
    // Byte-wise: upper case before lower case.
    EXPECT_EQ(Order(ds), (std::vector<int>{5, 3, 1, 4, 2}));
    EXPECT_EQ(ds.RecordCount(), 5);
}

// Runs each index over the same five records. Descending reverses the key comparison, not the
// finished list: the two SMITH records stay 1, 4 in both directions, where a reversed list would
// give 4, 1.
TEST_F(MemDataSetTest, IndexOrdersAsTable) {
    struct Case {
        const char* fields;
        unsigned flags;
        std::vector<int> order;
    } cases[] = {
        {"P_G_LNAME", ixCaseInsensitive, {2, 5, 3, 1, 4}},
        {"P_G_LNAME", ixDescending, {2, 1, 4, 3, 5}},  // equal keys keep insertion order
        {"P_ID_LOB;P_ID", 0, {2, 4, 5, 1, 3}},
        {"P_ID_LOB;P_ID", ixDescending, {3, 1, 5, 4, 2}},
        {"RECNO", ixDescending, {5, 4, 3, 2, 1}},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case needs a fresh name, because adding an index under an existing name raises an
        // error.
        const std::string name = "IX" + std::to_string(n++);
        ds.AddIndex(name, c.fields, c.flags);
        ds.SetIndexName(name);
        // Selecting an index by name also makes OrderBy report that index's field list.
        EXPECT_EQ(ds.OrderBy(), c.fields);
        EXPECT_EQ(Order(ds), c.order) << c.fields << " " << c.flags;
    }
    // An empty name selects no index, which brings back insertion order.
    ds.SetIndexName("");
    EXPECT_EQ(Order(ds), (std::vector<int>{1, 2, 3, 4, 5}));
}

// Each call must fail with its exact message and leave the dataset usable for the next one. The
// duplicate name is the automatic index that the fixture's ordering created.
TEST_F(MemDataSetTest, IndexErrors) {
    struct Case {
        std::function<void()> run;
        const char* message;
    } cases[] = {
        {[&] { ds.SetIndexName("@FILTER_INDEX"); }, "System index: Internal use only"},
        {[&] { ds.SetIndexName("@RANGE_INDEX"); }, "System index: Internal use only"},
        {[&] { ds.SetIndexName("NOPE"); }, "Index does not exist"},
        {[&] { ds.AddIndex("@ORDERBY_P_G_LNAME", "P_ID"); }, "Duplicate index name '@ORDERBY_P_G_LNAME'"},
        {[&] { ds.AddIndex("X", "P_ID;NOFIELD"); }, "Field to index not found"},
        {[&] { ds.SetOrderBy("NOFIELD"); }, "Field to index not found"},
    };
    for (const auto& c : cases) {
        try {
            c.run();
            // ADD_FAILURE records the miss and goes on, so the remaining cases still run; FAIL
            // would return from the test here.
            ADD_FAILURE() << c.message;
        } catch (const EDatabaseError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // The failed OrderBy left the previous one in effect.
    EXPECT_EQ(ds.OrderBy(), "P_G_LNAME");
    EXPECT_EQ(Order(ds), (std::vector<int>{5, 3, 1, 4, 2}));
}

TEST_F(MemDataSetTest, OrderByOptionsAndReleaseAutoIndexes) {
    // The option applies to orderings set from now on; the automatic index already built for
    // P_G_LNAME stays ascending.
    ds.Options.Set(O::SetOrderByDescending);
    ds.SetOrderBy("RECNO");
    EXPECT_EQ(Order(ds), (std::vector<int>{5, 4, 3, 2, 1}));
    // Without ReleaseAutoIndexes, changing the order keeps the earlier automatic index.
    EXPECT_TRUE(ds.HasIndex("@ORDERBY_P_G_LNAME"));
    ds.Options.Set(O::ReleaseAutoIndexes);
    ds.SetOrderBy("P_ID_LOB;RECNO");
    // The new ordering dropped both earlier automatic indexes. The semicolon between fields
    // becomes an underscore in the generated name.
    EXPECT_EQ(ds.IndexNames(), (std::vector<std::string>{"@ORDERBY_P_ID_LOB_RECNO"}));
    // Descending applies to both keys: MCR gives 3, 1, then MCD gives 5, then BCB gives 4, 2.
    EXPECT_EQ(Order(ds), (std::vector<int>{3, 1, 5, 4, 2}));
    ds.SetOrderBy("");
    EXPECT_EQ(Order(ds), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(MemDataSetTest, EditingKeyMovesRecordAndStaysOnIt) {
    ASSERT_TRUE(ds.Locate("RECNO", {5}));
    EXPECT_EQ(ds.RecNo(), 1);
    ds.Edit();
    ds.SetValue("P_G_LNAME", "ZULU");
    ds.Post();
    EXPECT_EQ(ds.AsString("RECNO"), "5");
    // BAKER was first. As ZULU it sorts after the two SMITH records and before adams, because
    // upper case precedes lower case, so the place goes from 1 to 4 while the same record stays
    // current.
    EXPECT_EQ(ds.RecNo(), 4);
    EXPECT_EQ(Order(ds), (std::vector<int>{3, 1, 4, 5, 2}));
    // A non-key change leaves the order alone.
    ds.First();
    ds.Edit();
    ds.SetValue("P_ID", "999");
    ds.Post();
    EXPECT_EQ(Order(ds), (std::vector<int>{3, 1, 4, 5, 2}));
}

TEST_F(MemDataSetTest, NamedIndexAndEditsSurviveEmptyingAndReopen) {
    ds.AddIndex("BYLOB", "P_ID_LOB;RECNO");
    ds.SetIndexName("BYLOB");
    // The fixture turned this option on; with it left on, Close would discard the records that the
    // reopened index is checked against.
    ds.Options.Set(O::EmptyTableOnClose, false);
    ds.Close();
    ds.Open();
    EXPECT_EQ(ds.IndexName(), "BYLOB");
    EXPECT_EQ(Order(ds), (std::vector<int>{2, 4, 5, 1, 3}));
    ds.First();
    ds.Edit();
    ds.EmptyTable();  // leaves the edit first
    EXPECT_EQ(ds.State(), TMemState::dsBrowse);
    EXPECT_EQ(ds.RecordCount(), 0);
    // With no current record, reading a field gives null and does not raise an error.
    EXPECT_EQ(ds.GetValue("RECNO"), TMemValue{});
}

TEST_F(MemDataSetTest, CloseEmptiesOnlyWithOption) {
    ds.Close();
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_TRUE(ds.Eof());
    Add(ds, "MCR", "1", "ONE", 1);
    ds.Options.Set(O::EmptyTableOnClose, false);
    ds.Close();
    // A closed dataset counts no records even when it keeps them; reopening below shows the record
    // was still held.
    EXPECT_EQ(ds.RecordCount(), 0);
    ds.Open();
    EXPECT_EQ(Order(ds), (std::vector<int>{1}));
}

TEST_F(MemDataSetTest, StatesAndFieldValues) {
    try {
        ds.SetValue("P_ID", "X");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Dataset not in edit or insert mode");
    }
    ds.Append();
    EXPECT_EQ(ds.GetValue("P_ID"), TMemValue{});
    ds.SetValue("P_ID_LOB", "ABCDEF");  // cut to the size
    // Text is converted to the field's type on assignment, and the whole text must be a number:
    // "42" is accepted, "4x" throws.
    ds.SetValue("RECNO", "42");
    EXPECT_EQ(ds.AsString("P_ID_LOB"), "ABC");
    EXPECT_THROW(ds.SetValue("RECNO", "4x"), EDatabaseError);
    // The rejected value did not end the insert, so Cancel is still needed; it discards the new
    // record and the count stays at 5.
    ds.Cancel();
    EXPECT_EQ(ds.RecordCount(), 5);
    // Insert goes before the current record in insertion order.
    ds.SetOrderBy("");
    // Place 2 holds record 2, so the insert lands between records 1 and 2 and becomes place 2
    // itself.
    ds.SetRecNo(2);
    ds.Insert();
    ds.SetValue("RECNO", 9);
    ds.Post();
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(Order(ds), (std::vector<int>{1, 9, 2, 3, 4, 5}));
    // Place 6 is the last record. Deleting it leaves nothing after it, so the dataset falls back
    // to the new last place, 5.
    ds.SetRecNo(6);
    ds.Delete();
    EXPECT_EQ(ds.RecNo(), 5);
    EXPECT_EQ(Order(ds), (std::vector<int>{1, 9, 2, 3, 4}));
}

TEST(MemDataSetRecords, AutoIncrementAndRequired) {
    TMemDataSet ds;
    ds.FieldsDefinition = {{"ID", F::ftAutoInc, 0, false}, {"NAME", F::ftString, 10, true}};
    ds.Open();
    ds.Append();
    // The number is assigned at Append, so it can be read before the record is posted.
    EXPECT_EQ(ds.GetValue("ID"), TMemValue{std::int32_t{1}});
    ds.Cancel();
    ds.Append();
    EXPECT_EQ(ds.GetValue("ID"), TMemValue{std::int32_t{1}});  // the cancelled value is given back
    ds.SetValue("ID", 77);                                     // never written
    EXPECT_EQ(ds.GetValue("ID"), TMemValue{std::int32_t{1}});
    try {
        ds.Post();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Field 'NAME' must have a value");
    }
    // The failed Post left the record in insert state, so it can be completed and posted again
    // with the same number, 1.
    ds.SetValue("NAME", "A");
    ds.Post();
    ds.Append();
    ds.SetValue("NAME", "B");
    ds.Post();
    EXPECT_EQ(ds.GetValue("ID"), TMemValue{std::int32_t{2}});
}

// Checks that a filter keeps the order of the index beneath it and follows later changes to
// records, index and handler. Inside the handler, field reads return the record being offered, not
// the one the dataset stands on.
TEST_F(MemDataSetTest, FilterAsTable) {
    struct Case {
        const char* lob;
        const char* orderBy;
        std::vector<int> order;
    } cases[] = {
        {"MCR", "P_G_LNAME", {3, 1}},
        {"BCB", "P_G_LNAME", {4, 2}},
        {"BCB", "", {2, 4}},
        {"XXX", "P_G_LNAME", {}},
    };
    for (const auto& c : cases) {
        ds.SetFiltered(false);
        ds.SetOrderBy(c.orderBy);
        std::string lob = c.lob;
        // The handler is kept and called after this statement, on rebuilds and new records, so it
        // captures its own copy of the text.
        ds.SetOnFilterRecord([lob](TMemDataSet& d, bool& accept) { accept = d.AsString("P_ID_LOB") == lob; });
        ds.SetFiltered(true);
        EXPECT_EQ(Order(ds), c.order) << c.lob << " " << c.orderBy;
        EXPECT_EQ(ds.RecordCount(), static_cast<int>(c.order.size()));
    }
    // A new record enters the filter only when accepted; switching the
    // index rebuilds the filter on it.
    ds.SetFiltered(false);
    ds.SetOrderBy("P_G_LNAME");
    ds.SetOnFilterRecord([](TMemDataSet& d, bool& accept) { accept = d.AsString("P_ID_LOB") == "MCR"; });
    ds.SetFiltered(true);
    // ALLEN is accepted and sorts first; AARON, added next, would sort before it but is rejected,
    // giving 6, 3, 1.
    Add(ds, "MCR", "600", "ALLEN", 6);
    Add(ds, "BCB", "700", "AARON", 7);
    EXPECT_EQ(Order(ds), (std::vector<int>{6, 3, 1}));
    ds.SetOrderBy("RECNO");
    EXPECT_EQ(Order(ds), (std::vector<int>{1, 3, 6}));
    // Filtered stays on, but without a handler nothing is narrowed and all seven records show.
    ds.SetOnFilterRecord(nullptr);
    EXPECT_EQ(ds.RecordCount(), 7);
    // A throwing handler: reported, record accepted.
    int reported = 0;
    ds.OnFilterException = [&](const std::exception&) { ++reported; };
    // Filtering is still on, so setting the handler rebuilds the filter at once. The handler runs
    // once for each of the seven records, and asking for RecordCount does not run it again.
    ds.SetOnFilterRecord([](TMemDataSet&, bool&) { throw std::runtime_error("boom"); });
    EXPECT_EQ(ds.RecordCount(), 7);
    EXPECT_EQ(reported, 7);
}

// Covers the ways Locate can find a record, all of which must agree on the result. BeforeScroll
// fires once even when the search fails; AfterScroll fires only when a record is found.
TEST_F(MemDataSetTest, LocateAsTable) {
    struct Case {
        const char* orderBy;
        const char* fields;
        std::vector<TMemValue> values;
        unsigned options;
        int found;  // RECNO, 0 = not found
    } cases[] = {
        // Binary search in the current index: the first in its order.
        {"P_G_LNAME", "P_G_LNAME", {"SMITH"}, 0, 1},
        {"P_G_LNAME", "P_G_LNAME", {"smith"}, 0, 0},
        {"P_G_LNAME", "P_G_LNAME", {"smith"}, loCaseInsensitive, 1},
        {"P_G_LNAME", "P_G_LNAME", {"SM"}, loPartialKey, 1},
        {"P_G_LNAME", "P_G_LNAME", {"ad"}, loPartialKey | loCaseInsensitive, 2},
        {"P_G_LNAME", "P_G_LNAME", {"SMITHX"}, 0, 0},
        // Another index with exactly these fields.
        {"RECNO", "P_G_LNAME", {"JONES"}, 0, 3},
        // Scan of the view.
        {"RECNO", "P_ID_LOB;P_G_LNAME", {"BCB", "SMITH"}, 0, 4},
        {"RECNO", "P_ID_LOB;P_G_LNAME", {"BCB", "JONES"}, 0, 0},
        {"", "RECNO", {std::int32_t{5}}, 0, 5},
        {"", "RECNO", {"3"}, 0, 3},
        {"RECNO", "P_ID", {"30"}, loPartialKey, 3},
    };
    for (const auto& c : cases) {
        ds.SetOrderBy(c.orderBy);
        // Starts at place 1, so a failed search can be shown to have stayed there. The counters
        // are attached after this move and count only what Locate fires.
        ds.First();
        int before = 0, after = 0;
        ds.BeforeScroll = [&](TMemDataSet&) { ++before; };
        ds.AfterScroll = [&](TMemDataSet&) { ++after; };
        const bool ok = ds.Locate(c.fields, c.values, c.options);
        // The handlers refer to counters local to this pass, so they must be detached before the
        // next pass scrolls.
        ds.BeforeScroll = nullptr;
        ds.AfterScroll = nullptr;
        EXPECT_EQ(ok, c.found != 0) << c.orderBy << " / " << c.fields;
        EXPECT_EQ(before, 1);
        EXPECT_EQ(after, ok ? 1 : 0);
        if (ok) {
            EXPECT_EQ(ds.AsString("RECNO"), std::to_string(c.found)) << c.orderBy << " / " << c.fields;
        } else {
            EXPECT_EQ(ds.RecNo(), 1);  // did not move
        }
    }
}

TEST_F(MemDataSetTest, LocateInCaseInsensitiveIndexHonoursCase) {
    ds.Options.Set(O::SetOrderByCaseInsensitive);
    ds.SetOrderBy("P_ID_LOB");
    ds.First();
    Add(ds, "bcb", "800", "LOWER", 8);
    // The index groups bcb with BCB; an exact search must still find only bcb.
    ASSERT_TRUE(ds.Locate("P_ID_LOB", {"bcb"}));
    EXPECT_EQ(ds.AsString("RECNO"), "8");
    ASSERT_TRUE(ds.Locate("P_ID_LOB", {"bcb"}, loCaseInsensitive));
    EXPECT_EQ(ds.AsString("RECNO"), "2");
}

TEST_F(MemDataSetTest, LocateAddsIndexAndLookupDoesNotMove) {
    ds.Options.Set(O::AddIndexOnLocate);
    ASSERT_TRUE(ds.Locate("P_ID_LOB;P_ID", {"MCD", "500"}));
    // An index added by Locate keeps the semicolon in its name, unlike one made by SetOrderBy.
    EXPECT_TRUE(ds.HasIndex("@ORDERBY_P_ID_LOB;P_ID"));
    ds.First();
    // Result values come back in the order of the requested fields; a key that is not found gives
    // an empty list.
    auto r = ds.Lookup("P_ID", {"300"}, "P_G_LNAME;RECNO");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], TMemValue{std::string("JONES")});
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_TRUE(ds.Lookup("P_ID", {"301"}, "RECNO").empty());
}

TEST_F(MemDataSetTest, NavigationAndBookmarks) {
    ds.Last();
    // Last sets Eof at once, while still standing on the final record; Next then changes neither.
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 5);
    ds.Next();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 5);
    // The bookmark is the place, 5, so it leads back to adams only while the view keeps its order
    // and contents.
    const auto mark = ds.GetBookmark();
    ds.First();
    EXPECT_TRUE(ds.Bof());
    ds.Prior();
    EXPECT_TRUE(ds.Bof());
    // Returns the distance really moved: from place 1 of 5 a request for 10 stops after 4.
    EXPECT_EQ(ds.MoveBy(10), 4);
    EXPECT_TRUE(ds.BookmarkValid(mark));
    EXPECT_FALSE(ds.BookmarkValid(6));
    ds.First();
    ds.GotoBookmark(mark);
    EXPECT_EQ(ds.AsString("RECNO"), "2");
    // Zero stands for no bookmark and compares below any real place.
    EXPECT_LT(TMemDataSet::CompareBookmarks(0, mark), 0);
}

// Checks that keys compare by type and not as text: 10.0 sorts after 2.5, although the text "10"
// would come first, and -300 sorts before -5.
TEST(MemDataSetRecords, TypedComparison) {
    TMemDataSet ds;
    ds.FieldsDefinition = {{"S", F::ftSmallint, 0, false},
                           {"D", F::ftFloat, 0, false},
                           {"B", F::ftBoolean, 0, false},
                           {"N", F::ftInteger, 0, false}};
    ds.Open();
    struct Row {
        int s;
        double d;
        bool b;
    } rows[] = {{-5, 2.5, true}, {300, -1.0, false}, {0, 10.0, true}, {-300, 0.5, false}};
    int n = 0;
    for (const auto& r : rows) {
        ds.Append();
        ds.SetValue("S", r.s);
        ds.SetValue("D", r.d);
        ds.SetValue("B", r.b);
        ds.SetValue("N", ++n);
        ds.Post();
    }
    ds.Append();
    ds.SetValue("N", 5);  // nulls compare as zero and False
    ds.Post();
    auto order = [&](const char* by) {
        ds.SetOrderBy(by);
        std::vector<std::string> out;
        for (ds.First(); !ds.Eof(); ds.Next()) out.push_back(ds.AsString("N"));
        return out;
    };
    EXPECT_EQ(order("S"), (std::vector<std::string>{"4", "1", "3", "5", "2"}));
    EXPECT_EQ(order("D"), (std::vector<std::string>{"2", "5", "4", "1", "3"}));
    EXPECT_EQ(order("B;N"), (std::vector<std::string>{"2", "4", "5", "1", "3"}));
    ds.Edit();
    // 40000 exceeds 32767, the largest 16-bit signed value, so the assignment throws. The dataset
    // remains in edit state until Cancel.
    EXPECT_THROW(ds.SetValue("S", 40000), EDatabaseError);
    ds.Cancel();
}

// A null sorts and is found as the type's empty value (blank text, zero,
// False), tied with it in insertion order, in both directions. Each field
// holds: a value, an empty value, a null, a value between, an empty value.
TEST(MemDataSetRecords, NullsCompareAsTheEmptyValue) {
    const TMemValue null;
    const struct {
        const char* name;
        F type;
        TMemValue big, empty, middle;
        std::vector<int> ascending, descending;
    } cases[] = {
        {"text", F::ftString, std::string("B"), std::string(""), std::string("A"), {2, 3, 5, 4, 1}, {1, 4, 2, 3, 5}},
        {"integer", F::ftInteger, 5, 0, -7, {4, 2, 3, 5, 1}, {1, 2, 3, 5, 4}},
        {"float", F::ftFloat, 2.5, 0.0, -0.5, {4, 2, 3, 5, 1}, {1, 2, 3, 5, 4}},
        {"date", F::ftDate, 45000, 0, 36526, {2, 3, 5, 4, 1}, {1, 4, 2, 3, 5}},
        {"date-time", F::ftDateTime, 45000.5, 0.0, 36526.25, {2, 3, 5, 4, 1}, {1, 4, 2, 3, 5}},
        {"logical", F::ftBoolean, true, false, true, {2, 3, 5, 1, 4}, {1, 4, 2, 3, 5}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        TMemDataSet ds;
        ds.FieldsDefinition = {{"K", k.type, 10, false}, {"RECNO", F::ftInteger, 0, false}};
        ds.Open();
        // Both indexes exist before any record does, so each Post must insert into the right place
        // among equal keys; nothing is sorted afterwards.
        ds.AddIndex("UP", "K");
        ds.AddIndex("DOWN", "K", ixDescending);
        int n = 0;
        for (const TMemValue* v : {&k.big, &k.empty, &null, &k.middle, &k.empty}) {
            ds.Append();
            ds.SetValue("K", *v);
            ds.SetValue("RECNO", ++n);
            ds.Post();
        }
        ds.SetIndexName("UP");
        EXPECT_EQ(Order(ds), k.ascending);
        ds.SetIndexName("DOWN");
        EXPECT_EQ(Order(ds), k.descending);
        // With the index selected or not, a null key and an empty key both
        // find the first empty value.
        for (const char* index : {"UP", ""}) {
            ds.SetIndexName(index);
            for (const TMemValue* key : {&null, &k.empty}) {
                ASSERT_TRUE(ds.Locate("K", {*key}));
                // Even the null key finds record 2, the first of the tied records 2, 3 and 5, not
                // record 3, which actually holds the null.
                EXPECT_EQ(ds.AsString("RECNO"), "2");
            }
        }
    }
}

}  // namespace
}  // namespace dbaccess::memdataset
