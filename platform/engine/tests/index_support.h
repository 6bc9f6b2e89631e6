// Helpers of the index tests: a claim-like table with tags of every key
// type, walks in tag order, and the reindex oracle.
#pragma once

#include <string>
#include <vector>

#include "engine4.h"

namespace enginetest {

// CLAIMS(KEY C10, NAME C20, AMOUNT N10.2, BORN D, OK L, NOTE M) with tags
// BY_KEY (KEY), BY_NAME (UPPER(NAME)+KEY), BY_AMT (AMOUNT), BY_BORN (BORN),
// BY_OK (OK), LIVE (KEY FOR .NOT. DELETED()), BIG (NAME FOR AMOUNT > 500),
// DESC_KEY (KEY, descending).
DATA4 createClaims(CODE4 c4, const std::string& path, int unique = 0);
// Those tags, ended by the entry of nullptr names.
std::vector<TAG4INFO> claimsTags(int unique = 0);
void appendClaim(DATA4 d, const std::string& key, const std::string& name, double amount,
                 const std::string& born, bool ok);
// Record numbers in the order of the tag (record order for nullptr), forward.
std::vector<long> walk(DATA4 d, const char* tag);
std::vector<long> walkBack(DATA4 d, const char* tag);
// Every tag's forward walk, in tag order, as one list of lists.
std::vector<std::vector<long>> walkAll(DATA4 d);
// prefix and n in four digits: "K0007".
std::string numbered(const char* prefix, int n);
std::string field(DATA4 d, const char* name);
// The field's text without its trailing blanks.
std::string trimmedField(DATA4 d, const char* name);
// Perl's XBase with its index modules (libdbd-xbase-perl) is installed.
bool havePerlXBaseIndex();
// Record numbers of one tag as Perl's XBase walks it; the script is written
// into folder. A failing run is a test failure.
std::vector<long> perlTagWalk(const std::string& folder, const std::string& dbf, const std::string& mdx,
                              const std::string& tag);

}  // namespace enginetest
