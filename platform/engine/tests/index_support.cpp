/*
 * Builds and fills the claims table of the index tests and reads its tags back as lists of record
 * numbers, so that two orders can be compared with a plain ==. The walks select a tag on the
 * shared table handle and move its current record, so callers must position the table again
 * afterwards. walkAll alone returns to record order at its end. perlTagWalk reads the files
 * themselves through Perl's XBase, so changes must be flushed or the table closed before it runs.
 */
#include "platform/engine/tests/index_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/engine/tests/test_support.h"

namespace enginetest {

DATA4 createClaims(CODE4 c4, const std::string& path, int unique) {
  const FIELD4INFO fields[] = {{"KEY", 'C', 10, 0},  {"NAME", 'C', 20, 0}, {"AMOUNT", 'N', 10, 2},
                               {"BORN", 'D', 8, 0},  {"OK", 'L', 1, 0},    {"NOTE", 'M', 10, 0},
                               {nullptr, 0, 0, 0}};
  // The temporary vector lives until d4create returns, so the pointer from data() holds for the
  // whole call.
  return d4create(c4, path.c_str(), fields, claimsTags(unique).data());
}

std::vector<TAG4INFO> claimsTags(int unique) {
  // The unique setting reaches BY_KEY alone. LIVE and BIG carry filters, so they can list fewer
  // rows than the table has. The entry with null names ends the list.
  return {{"BY_KEY", "KEY", nullptr, unique, 0},
          {"BY_NAME", "UPPER(NAME)+KEY", nullptr, 0, 0},
          {"BY_AMT", "AMOUNT", nullptr, 0, 0},
          {"BY_BORN", "BORN", nullptr, 0, 0},
          {"BY_OK", "OK", nullptr, 0, 0},
          {"LIVE", "KEY", ".NOT. DELETED()", 0, 0},
          {"BIG", "NAME", "AMOUNT > 500", 0, 0},
          {"DESC_KEY", "KEY", nullptr, 0, 1},
          {nullptr, nullptr, nullptr, 0, 0}};
}

void appendClaim(DATA4 d, const std::string& key, const std::string& name, double amount,
                 const std::string& born, bool ok) {
  d4appendStart(d, 0);
  // NOTE is never assigned here, so its blank value comes from this call.
  d4blank(d);
  f4assign(d4field(d, "KEY"), key.c_str());
  f4assign(d4field(d, "NAME"), name.c_str());
  f4assignDouble(d4field(d, "AMOUNT"), amount);
  f4assign(d4field(d, "BORN"), born.c_str());
  f4assign(d4field(d, "OK"), ok ? "T" : "F");
  d4append(d);
}

std::vector<long> walk(DATA4 d, const char* tag) {
  // A null tag selects 0, which is record order.
  d4tagSelect(d, tag ? d4tag(d, tag) : 0);
  std::vector<long> out;
  // Any nonzero result ends the walk, so an error shows up as a list that is too short.
  for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) out.push_back(d4recNo(d));
  return out;
}

std::vector<long> walkBack(DATA4 d, const char* tag) {
  d4tagSelect(d, tag ? d4tag(d, tag) : 0);
  std::vector<long> out;
  for (int rc = d4bottom(d); rc == 0; rc = d4skip(d, -1)) out.push_back(d4recNo(d));
  // Turned round, the list must equal that of walk() for the same tag.
  std::reverse(out.begin(), out.end());
  return out;
}

std::vector<std::vector<long>> walkAll(DATA4 d) {
  std::vector<std::vector<long>> out;
  // The loop steps from t and not from the selected tag, so the selection made by walk() does not
  // disturb it.
  for (TAG4 t = d4tagNext(d, 0); t; t = d4tagNext(d, t)) out.push_back(walk(d, t4alias(t)));
  d4tagSelect(d, 0);
  return out;
}

std::string numbered(const char* prefix, int n) {
  char text[16];
  // Padding to four digits makes text order match number order up to 9999: 42 becomes 0042.
  std::snprintf(text, sizeof text, "%s%04d", prefix, n);
  return text;
}

std::string field(DATA4 d, const char* name) { return f4str(d4field(d, name)); }

std::string trimmedField(DATA4 d, const char* name) {
  std::string s = field(d, name);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

bool havePerlXBaseIndex() {
  int status = 0;
  // Perl exits with 0 only if both modules load.
  run("perl -MXBase -MXBase::Index -e 1 2>/dev/null", &status);
  return status == 0;
}

std::vector<long> perlTagWalk(const std::string& folder, const std::string& dbf, const std::string& mdx,
                              const std::string& tag) {
  const std::string script = folder + "/walk.pl";
  // The unnamed stream is destroyed at the end of this statement, so the script is complete on
  // disk before perl starts.
  std::ofstream(script) << "use strict; use XBase;\n"
                           "my ($dbf, $mdx, $tag) = @ARGV;\n"
                           "my $t = XBase->new($dbf) or die XBase->errstr;\n"
                           "my $c = $t->prepare_select_with_index([$mdx, $tag]) or die $t->errstr;\n"
                           "while (my @f = $c->fetch) { print $c->last_fetched + 1, \"\\n\" }\n";
  int status = 0;
  // Error output is merged into out so that the failure message below can show it.
  const std::string out = run("perl " + script + " " + dbf + " " + mdx + " " + tag + " 2>&1", &status);
  std::vector<long> recs;
  std::istringstream lines(out);
  // Reading stops at the first text that is not a number, such as a Perl message.
  for (long r = 0; lines >> r;) recs.push_back(r);
  if (status != 0) ADD_FAILURE() << tag << ": " << out;
  return recs;
}

}  // namespace enginetest
