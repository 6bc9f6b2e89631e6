// Every criterion of the advanced filter, as it stands and inverted, in each
// sort order of the list: the query dataset over either claim table with its
// real tags gives the rows, in order both ways, that the plain evaluation
// (each row tested, the rows sorted once) gives; where the tags hold the
// rows of a criterion, the list knows their count at its first row, and it
// counts them exactly where the tags do not, keeping its place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "claims/operations/list/list_filter.h"
#include "core/sharedtables/main_database_fixture.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/datasets/ww_sets.h"
#include "platform/delphi/date_time.h"

namespace claims::operations::list {
namespace {

using platform::delphi::EncodeDate;

class ListCriteriaRows : public core::testing::MainDatabase {
protected:
    void SetUp() override {
        MainDatabase::SetUp();
        CreateTables({"Institutional Claims", "Professional Claims"});
        for (const char* alias : {"BCCLAIM", "BSCLAIM"}) Fill(alias);
    }

    // The same claims in either claim table (the professional ones with a
    // billing provider's record sequence).
    static void Fill(const char* alias) {
        const bool professional = std::string(alias) == "BSCLAIM";
        dbaccess::TCBTable t;
        t.DataBaseName = core::kMainDataBaseName;
        t.SetFileAlias(alias);
        t.Open();
        const char* locations[] = {"CL", "TR", "PD", "TR", "CL"};
        const char* statuses[] = {"UNP", "CLN", "ERR", "DEL", "CLN", "HLD"};
        const char* names[] = {"ADAMS", "BAKER", "CLARK", "DAVIS"};
        for (int i = 0; i < 900; ++i) {
            t.AppendStart();
            t.ReplaceInteger("CLAIM", i % 37 == 0 ? -1 - i : i + 1);  // backup copies among them
            t.ReplaceString("LOCATION", locations[i % 5]);
            t.ReplaceString("STATUS", statuses[(i / 5) % 6]);
            t.ReplaceString("C_PATLNAME", names[(i * 7) % 4]);
            t.ReplaceString("C_PATFNAME", i % 3 == 0 ? "ANN" : "BOB");
            t.ReplaceString("C_PCN", "PCN" + std::to_string(i % 11));
            t.ReplaceString("C_LOB", i % 7 == 0 ? "MCD" : "MCA");
            t.ReplaceString("C_PAYER_I", "P" + std::to_string((i / 2) % 3));  // a third each
            t.ReplaceString("C_BILLPROV", i % 9 == 0 ? "" : "PROV" + std::to_string(i % 4));
            if (professional && i % 9 != 0) t.ReplaceInteger("C_BILLSEQ", i % 4 + 1);
            // Frozen or held here and there, one of them with a blank first.
            t.ReplaceString("STATUS2", i % 13 == 0 ? "FRZ" : i % 17 == 0 ? "HLD" : i == 50 ? " FR" : "");
            t.ReplaceDate("C_SERVFROM", EncodeDate(2026, 1, 1) + (i * 13) % 60);
            t.ReplaceDate("DT_ENTERED", EncodeDate(2026, 3, 1) + (i * 5) % 30);
            if (locations[i % 5][0] != 'C') {
                t.ReplaceDate("C_PROCDATE", EncodeDate(2026, 4, 1) + (i * 3) % 40);
                t.ReplaceString("C_SERIAL", "0000" + std::to_string(10 + (i * 3) % 40));
                t.ReplaceInteger("C_BATCH", 100 + (i * 11) % 50);
            }
            const char* tobs[] = {"111", "131", "711", "132"};
            if (!professional) t.ReplaceString("C_TOB", tobs[(i / 3) % 4]);
            t.ReplaceString("SOURCE", i % 6 == 0 ? "I" : "K");
            t.ReplaceString("MEDIA", i % 8 == 0 ? "P" : "E");
            t.ReplaceString("CLERK", "USER" + std::to_string(i % 3));
            // Paid claims have paid dates, a few transmitted ones too.
            if (locations[i % 5][0] == 'P' || i % 11 == 1)
                t.ReplaceDate("C_PAIDDATE", EncodeDate(2026, 5, 1) + (i * 7) % 30);
            ASSERT_TRUE(t.AppendEnd());
        }
        // Deleted rows among them, which no list shows.
        for (int rec : {4, 5, 300, 301, 302, 899, 900}) {
            t.GoBookMark(rec);
            ASSERT_TRUE(t.RecordLock());
            t.Delete();
            t.Unlock();
        }
        t.Close();
    }

    // The query dataset over the claim table, on its first row.
    static void OpenOnFirstRow(dbaccess::TwwCBQSet& ds, const char* alias, const std::string& filter,
                               const std::string& sort) {
        ds.SetDataBaseName(core::kMainDataBaseName);
        ds.SetFileAlias(alias);
        ds.Open();
        ds.SetExpressions(filter, sort);
        ds.First();
    }

    // The claim numbers the query dataset gives, forward, or from the end
    // back (then put in forward order); the count it knows at its first row
    // (-1: learned on the way).
    static std::vector<int> Rows(const char* alias, const std::string& filter, const std::string& sort, bool fromEnd,
                                 int* counted = nullptr) {
        dbaccess::TwwCBQSet ds;
        OpenOnFirstRow(ds, alias, filter, sort);
        if (counted) *counted = ds.Query().ResultCount();
        std::vector<int> out;
        if (fromEnd && !ds.Eof()) {
            // As the End key goes: on the last row, then back until the first.
            for (ds.Last(); out.size() <= 1000; ds.Prior()) {
                if (!out.empty() && ds.Bof()) break;
                out.insert(out.begin(), ds.FieldAsInteger("CLAIM"));
            }
        } else if (!fromEnd) {
            for (; !ds.Eof(); ds.Next()) out.push_back(ds.FieldAsInteger("CLAIM"));
        }
        ds.Close();
        return out;
    }

    // As the grid counts a list the index does not count, past its first
    // screen: the count, and the claim numbers of the first rows with the
    // rows that follow them once counted.
    static std::vector<int> CountPastFirstRows(const char* alias, const std::string& filter, const std::string& sort,
                                               int* counted) {
        dbaccess::TwwCBQSet ds;
        OpenOnFirstRow(ds, alias, filter, sort);
        std::vector<int> out;
        for (int i = 0; i < 10 && !ds.Eof(); ++i, ds.Next()) out.push_back(ds.FieldAsInteger("CLAIM"));
        *counted = ds.Query().CountRows();
        for (; !ds.Eof(); ds.Next()) out.push_back(ds.FieldAsInteger("CLAIM"));
        ds.Close();
        return out;
    }
};

TEST_F(ListCriteriaRows, EveryCriterionAsItStandsAndInvertedInEachOrder) {
    struct Case {
        const char* location;
        const char* status;
        void (*set)(ClaimListAdvancedCriteria&);
        bool professional = false;
        const char* lob = kAllItem;
    };
    using A = ClaimListAdvancedCriteria;
    const Case cases[] = {
        {kLocationCL, kAllItem, [](A& a) { a.payerId = "P1"; }},
        {kLocationTRPD, kAllItem, [](A& a) { a.payerId = "P2"; }},
        {kLocationTR, kAllItem, [](A& a) { a.payerId = "P0"; }},
        {kLocationPD, "CLN -- clean/ready", [](A& a) { a.payerId = "P0"; }},
        {kLocationTRPD, kAllItem, [](A& a) { a.payerId = "P9"; }},  // no claim
        {kLocationCL, kAllItem, [](A& a) { a.provider = "PROV2"; }},
        {kLocationTRPD, kAllItem, [](A& a) { a.provider = "PROV1"; }},
        {kLocationCL, kAllItem, [](A& a) { a.payerId = "P1", a.provider = "PROV3"; }},
        {kLocationTRPD, kAllItem,
         [](A& a) {
             a.serviceFrom = EncodeDate(2026, 1, 10);
             a.serviceThru = EncodeDate(2026, 2, 10);
         }},
        {kLocationCL, kAllItem, [](A& a) { a.fromName = "BAKER", a.thruName = "CLARK"; }},
        {kLocationCL, kAllItem, [](A& a) { a.patientPcn = "PCN1"; }},
        {kLocationTR, kAllItem, [](A& a) { a.unpaidAgeDays = 20; }},
        // The alternate status: the claims that have one are tagged.
        {kLocationCL, kAllItem, [](A& a) { a.alternateStatus = "FRZ"; }},
        {kLocationTRPD, kAllItem, [](A& a) { a.alternateStatus = "HLD"; }},
        {kLocationTR, kAllItem, [](A& a) { a.alternateStatus = "FR"; }},  // no claim
        {kLocationCL, kAllItem, [](A& a) { a.alternateStatus = " FR"; }},  // a blank first
        {kLocationTRPD, kAllItem, [](A& a) { a.alternateStatus = "FRZ"; }, true},
        // Paid dates: from a date the claims without one are left out; a
        // thru date alone keeps them.
        {kLocationPD, kAllItem, [](A& a) { a.paidFrom = EncodeDate(2026, 5, 5), a.paidThru = EncodeDate(2026, 5, 20); }},
        {kLocationTRPD, kAllItem, [](A& a) { a.paidFrom = EncodeDate(2026, 5, 10); }},
        {kLocationTRPD, kAllItem, [](A& a) { a.paidThru = EncodeDate(2026, 5, 10); }},
        {kLocationTR, kAllItem, [](A& a) { a.paidFrom = EncodeDate(2026, 5, 1); }},
        {kLocationPD, kAllItem, [](A& a) { a.paidFrom = EncodeDate(2026, 5, 5), a.paidThru = EncodeDate(2026, 5, 20); },
         true},
        // The professional billing provider, by its record sequence.
        {kLocationCL, kAllItem, [](A& a) { a.provider = "PROV2", a.billingProviderRecordSequence = 3; }, true},
        {kLocationTRPD, kAllItem, [](A& a) { a.provider = "PROV1", a.billingProviderRecordSequence = 2; }, true},
        {kLocationTR, kAllItem, [](A& a) { a.provider = "PROV9", a.billingProviderRecordSequence = 9; }, true},  // none
        // A payer or provider with a status or a line of business.
        {kLocationCL, "UNP -- unprocessed", [](A& a) { a.payerId = "P1"; }},
        {kLocationCL, "HLD -- held", [](A& a) { a.provider = "PROV2"; }, false, "MCD -- Medicaid"},
        {kLocationTRPD, "CLN -- clean/ready", [](A& a) { a.payerId = "P2"; }, false, "MCA -- Medicare"},
        {kLocationCL, "UNP -- unprocessed", [](A& a) { a.provider = "PROV1", a.billingProviderRecordSequence = 2; },
         true, "MCA -- Medicare"},
        // No tag holds these fields: the rows are tested.
        {kLocationTRPD, kAllItem, [](A& a) { a.transmitSerialFrom = "000020", a.transmitSerialThru = "000035"; }},
        {kLocationTR, kAllItem, [](A& a) { a.transmitBatchFrom = "110", a.transmitBatchThru = "130"; }},
        {kLocationTRPD, kAllItem, [](A& a) { a.typeOfBill = "131"; }},
        {kLocationCL, kAllItem, [](A& a) { a.typeOfBill = "13"; }},
        {kLocationCL, kAllItem, [](A& a) { a.source = "I"; }},
        {kLocationTRPD, kAllItem, [](A& a) { a.media = "P"; }},
        {kLocationCL, "UNP -- unprocessed", [](A& a) { a.userId = "USER1"; }},
    };
    const ClaimListSort sorts[] = {ClaimListSort::PatientName, ClaimListSort::Pcn, ClaimListSort::EntryDate,
                                   ClaimListSort::ServiceDate, ClaimListSort::TransmitDate};
    for (const Case& c : cases) {
        for (const bool invert : {false, true}) {
            ClaimListFilterInput in;
            in.location = c.location;
            in.status = c.status;
            in.lob = c.lob;
            in.professional = c.professional;
            in.today = EncodeDate(2026, 5, 30);
            c.set(in.advanced);
            in.advanced.invert = invert;
            const std::string filter = ClaimListFilterExpression(in);
            for (const ClaimListSort sort : sorts) {
                const std::string order = ClaimListSortExpression(sort, c.location);
                const char* alias = c.professional ? "BSCLAIM" : "BCCLAIM";
                const std::string what = std::string(alias) + ": " + filter + " by " + order;
                // No tag leads "''+" the sort: every row is tested and the rows sorted once.
                const std::vector<int> plain = Rows(alias, filter, "''+" + order, false);
                int counted = 0;
                EXPECT_EQ(Rows(alias, filter, order, false, &counted), plain) << what;
                EXPECT_EQ(Rows(alias, filter, order, true), plain) << what;
                if (counted != -1) EXPECT_EQ(counted, static_cast<int>(plain.size())) << what;
                EXPECT_EQ(CountPastFirstRows(alias, filter, order, &counted), plain) << what;
                EXPECT_EQ(counted, static_cast<int>(plain.size())) << what;
            }
        }
    }
}

// The alternate status, a paid date range and the professional billing
// provider are held by tags: as they stand and inverted, the list counts
// their rows from the index before it reads them.
TEST_F(ListCriteriaRows, TaggedCriteriaAreCountedFromTheIndex) {
    struct Case {
        const char* location;
        bool professional;
        void (*set)(ClaimListAdvancedCriteria&);
    };
    using A = ClaimListAdvancedCriteria;
    const Case cases[] = {
        {kLocationCL, false, [](A& a) { a.alternateStatus = "FRZ"; }},
        {kLocationTRPD, true, [](A& a) { a.alternateStatus = "HLD"; }},
        {kLocationPD, false, [](A& a) { a.paidFrom = EncodeDate(2026, 5, 5), a.paidThru = EncodeDate(2026, 5, 20); }},
        {kLocationTRPD, true, [](A& a) { a.paidFrom = EncodeDate(2026, 5, 10); }},
        {kLocationCL, true, [](A& a) { a.provider = "PROV2", a.billingProviderRecordSequence = 3; }},
        {kLocationTRPD, true, [](A& a) { a.provider = "PROV1", a.billingProviderRecordSequence = 2; }},
    };
    for (const Case& c : cases) {
        for (const bool invert : {false, true}) {
            ClaimListFilterInput in;
            in.location = c.location;
            in.professional = c.professional;
            c.set(in.advanced);
            in.advanced.invert = invert;
            const std::string filter = ClaimListFilterExpression(in);
            const char* alias = c.professional ? "BSCLAIM" : "BCCLAIM";
            const std::string order = ClaimListSortExpression(ClaimListSort::PatientName, c.location);
            const std::vector<int> plain = Rows(alias, filter, "''+" + order, false);
            ASSERT_FALSE(plain.empty()) << alias << ": " << filter;
            int counted = -1;
            EXPECT_EQ(Rows(alias, filter, order, false, &counted), plain) << alias << ": " << filter;
            EXPECT_EQ(counted, static_cast<int>(plain.size())) << alias << ": " << filter;
        }
    }
}

}  // namespace
}  // namespace claims::operations::list
