// Test rows of a claim header table, written through one handle.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "platform/delphi/date_time.h"

namespace claims::operations::list::testing {

// A test sets just the fields it cares about; an empty payer or a zero date counts as not given.
struct ClaimRow {
    int claim = 0;
    std::string location = "CL", status = "UNP", lastName, lob = "MCA", payer;
    platform::delphi::TDateTime served = 0, transmitted = 0;
};

// A failed append returns from this helper but not from the calling test, and the remaining rows
// are skipped.
inline void AppendClaims(const char* alias, std::initializer_list<ClaimRow> rows) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(alias);
    t.Open();
    for (const ClaimRow& r : rows) {
        t.AppendStart();
        t.ReplaceInteger("CLAIM", r.claim);
        t.ReplaceString("LOCATION", r.location);
        t.ReplaceString("STATUS", r.status);
        t.ReplaceString("C_PATLNAME", r.lastName);
        t.ReplaceString("C_LOB", r.lob);
        // Without a payer the claim number supplies one, so claim 2 gets P2 and claims with
        // different numbers don't share a payer by default.
        t.ReplaceString("C_PAYER_I", r.payer.empty() ? "P" + std::to_string(r.claim) : r.payer);
        if (r.served > 0) t.ReplaceDate("C_SERVFROM", r.served);
        if (r.transmitted > 0) t.ReplaceDate("C_PROCDATE", r.transmitted);
        ASSERT_TRUE(t.AppendEnd());
    }
    t.Close();
}

// Changes one field of the claim through a handle of its own.
inline void ChangeClaim(const char* alias, int claim, const char* field, const std::string& value, bool remove = false) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(alias);
    t.Open();
    // The loop goes on after a match, so every record with this claim number is changed; when none
    // has it, nothing changes and no assertion fails.
    for (t.GoTop(); !t.Eof(); t.Skip(1)) {
        if (t.FieldAsInteger("CLAIM") != claim) continue;
        ASSERT_TRUE(t.RecordLock());
        if (remove)
            t.Delete();
        else
            t.ReplaceString(field, value);
        // Flushed while the lock is still held, before other handles can lock the record.
        t.Flush();
        t.Unlock();
    }
    t.Close();
}

}  // namespace claims::operations::list::testing
