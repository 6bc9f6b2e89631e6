// Files written here open in independent dBASE tools and the other way round.
// Perl's XBase and Python's dbfread serve as oracles when installed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine4.h"
#include "platform/engine/tests/test_support.h"

using namespace enginetest;

namespace {

struct Row {
  const char* name;
  double amount;
  const char* born;
  const char* ok;  // "T", "F"
  std::string note;
};

std::vector<Row> sampleRows() {
  return {
      {"Alpha", 12.5, "20240131", "T", "short memo"},
      {"B\xe9ta", -3, "19991231", "F", std::string(1500, 'x') + "END"},
      {"Gamma", 0, "20000229", "T", ""},
      {"Delta", 1234567.89, "18991230", "F", "two\r\nlines"},
  };
}

std::string writeWithEngine(const TempDir& dir) {
  Context c4;
  DATA4 d = createSample(c4, dir.file("ours"), true);
  EXPECT_NE(d, 0u);
  for (const Row& r : sampleRows()) {
    d4appendStart(d, 0);
    d4blank(d);
    EXPECT_EQ(f4assign(d4field(d, "NAME"), r.name), 0);
    EXPECT_EQ(f4assignDouble(d4field(d, "AMOUNT"), r.amount), 0);
    EXPECT_EQ(f4assign(d4field(d, "BORN"), r.born), 0);
    EXPECT_EQ(f4assign(d4field(d, "OK"), r.ok), 0);
    EXPECT_EQ(f4memoAssignN(d4field(d, "NOTE"), r.note.data(), static_cast<unsigned>(r.note.size())), 0);
    EXPECT_EQ(d4append(d), 0);
  }
  // Rewritten memos, in blocks freed by earlier rewrites (a whole free run
  // and a part of one) and past the end, must read the same elsewhere.
  d4go(d, 2);
  f4memoAssign(d4field(d, "NOTE"), std::string(3000, 't').c_str());
  d4flush(d);
  f4memoAssign(d4field(d, "NOTE"), sampleRows()[1].note.c_str());
  d4flush(d);
  d4go(d, 1);
  f4memoAssign(d4field(d, "NOTE"), "short memo");
  d4flush(d);
  d4close(d);
  return dir.file("OURS.DBF");
}

std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// name|amount|born|ok|note, one line per record, the way each oracle prints it.
std::string expectedLines() {
  std::string out;
  for (const Row& r : sampleRows())
    out += std::string(r.name) + "|" + number(r.amount) + "|" + r.born + "|" + r.ok + "|" + r.note + "\n";
  return out;
}

}  // namespace

TEST(Interop, PerlXBaseReadsOurTables) {
  if (!havePerlXBase()) GTEST_SKIP() << "perl XBase not installed";
  TempDir dir;
  const std::string path = writeWithEngine(dir);
  const std::string script =
      "perl -MXBase -e 'my $t = XBase->new(shift) or die XBase->errstr; binmode STDOUT;"
      " for my $i (0 .. $t->last_record) { my @r = $t->get_record($i);"
      " printf(\"%s|%.2f|%s|%s|%s\\n\", $r[1], $r[2], $r[3], ($r[4] ? \"T\" : \"F\"), $r[5]); }' ";
  int status = 0;
  const std::string out = run(script + path, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(out, expectedLines());
}

TEST(Interop, DbfreadReadsOurTables) {
  const std::string python = pythonForDbfread();
  if (python.empty()) GTEST_SKIP() << "python3-dbfread not installed";
  TempDir dir;
  const std::string path = writeWithEngine(dir);
  // dbfread reads a dBASE IV memo's 8 header bytes as data too: they come
  // back as the zero padding that follows the text, so it is stripped.
  const std::string script = python +
                             " -c 'import sys, dbfread\n"
                             "t = dbfread.DBF(sys.argv[1], encoding=\"cp1252\")\n"
                             "out = sys.stdout.buffer\n"
                             "for r in t:\n"
                             "  v = list(r.values())\n"
                             "  line = \"%s|%.2f|%s|%s|%s\\n\" % (v[0], v[1], v[2].strftime(\"%Y%m%d\"), "
                             "\"T\" if v[3] else \"F\", (v[4] or \"\").rstrip(\"\\x00\"))\n"
                             "  out.write(line.encode(\"cp1252\"))\n' ";
  int status = 0;
  const std::string out = run(script + path, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(out, expectedLines());
}

TEST(Interop, TablesWrittenByPerlXBaseReadHere) {
  if (!havePerlXBase()) GTEST_SKIP() << "perl XBase not installed";
  // dBASE IV memos (0x8B, and 0x84 as version 4 writes it) and dBASE III
  // memos ended by 0x1A 0x1A (0x83).
  // version 4 writes the byte 0x84, read as a dBASE IV memo table.
  for (const char* version : {"0x8B", "3", "4"}) {
    SCOPED_TRACE(version);
    TempDir dir;
    const std::string script =
        "cd " + dir.path() + " && perl -MXBase -e 'my $t = XBase->create(name => \"xbase.dbf\", version => " +
        version +
        ","
        " field_names => [qw(NAME AMOUNT BORN OK NOTE)], field_types => [qw(C N D L M)],"
        " field_lengths => [10, 10, 8, 1, 10], field_decimals => [0, 2, 0, 0, 0]) or die XBase->errstr;"
        " $t->set_record(0, \"Alpha\", 12.5, \"20240131\", 1, \"short memo\") or die;"
        " $t->set_record(1, \"Beta\", -3, \"19991231\", 0, \"x\" x 1500) or die;"
        " $t->set_record(2, \"Gamma\", 0, \"20000229\", 1, \"\") or die;"
        " $t->delete_record(2); $t->close;'";
    int status = 0;
    run(script, &status);
    ASSERT_EQ(status, 0);
    const bool version4 = std::string(version) == "4";
    if (version4) {
      ASSERT_EQ(static_cast<unsigned char>(readFile(dir.file("xbase.dbf"))[0]), 0x84);
    }
    Context c4;
    DATA4 d = d4open(c4, dir.file("XBASE").c_str());  // found whatever its case
    ASSERT_NE(d, 0u);
    ASSERT_EQ(d4recCount(d), 3);
    std::string out;
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) {
      out += std::string(f4str(d4field(d, "NAME"))) + "|" + f4str(d4field(d, "AMOUNT")) + "|" +
             f4str(d4field(d, "BORN")) + "|" + (f4true(d4field(d, "OK")) ? "T" : "F") + "|" +
             std::to_string(f4memoLen(d4field(d, "NOTE"))) + "|" + (d4deleted(d) ? "*" : " ") + "\n";
    }
    EXPECT_EQ(out,
              "Alpha     |     12.50|20240131|T|10| \n"
              "Beta      |     -3.00|19991231|F|1500| \n"
              "Gamma     |      0.00|20000229|T|0|*\n");
    ASSERT_EQ(d4top(d), 0);
    EXPECT_STREQ(f4memoStr(d4field(d, "NOTE")), "short memo");
    // Our writes into their file read back in their tool.
    ASSERT_EQ(f4memoAssign(d4field(d, "NOTE"), std::string(900, 'y').c_str()), 0);
    ASSERT_EQ(d4appendStart(d, 1), 0);
    ASSERT_EQ(d4append(d), 0);
    d4close(d);
    const std::string reread =
        run("perl -MXBase -e 'my $t = XBase->new(shift) or die; for my $i (0 .. $t->last_record)"
            " { my @r = $t->get_record($i); print length($r[5] // \"\"), \"\\n\"; }' " +
                dir.file("xbase.dbf"),
            &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(reread, "900\n1500\n0\n900\n");
  }
}
