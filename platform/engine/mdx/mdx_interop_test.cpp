// Files we write must read in an independent dBASE reader: Perl's XBase
// (Debian libdbd-xbase-perl) walks each tag of our MDX and must list the
// records in the same order as our own walk.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "platform/engine/mdx/mdx.h"
#include "platform/engine/mdx/mdx_test_support.h"

namespace {

using namespace platform::mdx;
using mdxtest::def;
using mdxtest::TempDir;

// Each row feeds both sides of the test: writeDbf prints it into the table, and keysOf turns the
// same values into index keys.
struct Row {
  std::string name;  // C(10)
  double amount;     // N(10,2)
  int year, month, day;
};

// The low byte goes first, as in put32: a header length of 129 is stored as 0x81 0x00. Bits above
// the sixteenth are lost, so v must stay below 65536.
void put16(std::string& s, std::size_t at, unsigned v) {
  s[at] = static_cast<char>(v & 0xff);
  s[at + 1] = static_cast<char>(v >> 8);
}
void put32(std::string& s, std::size_t at, unsigned v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

// A minimal dBASE IV table: NAME C(10), AMOUNT N(10,2), BORN D, with the
// production-index flag set.
void writeDbf(const std::string& path, const std::vector<Row>& rows) {
  struct Field {
    const char* name;
    char type;
    int len, dec;
  };
  const Field fields[] = {{"NAME", 'C', 10, 0}, {"AMOUNT", 'N', 10, 2}, {"BORN", 'D', 8, 0}};
  // The header is 32 bytes, three 32-byte field descriptors and a terminator, 129 in all. A record
  // is a deletion flag plus the field widths, 29 in all. A new field has to change both sums, the
  // loop bound below and the snprintf format together.
  const unsigned headerLen = 32 + 32 * 3 + 1, recordLen = 1 + 10 + 10 + 8;
  std::string out(headerLen, '\0');
  out[0] = 0x03;
  out[1] = 126;
  out[2] = 12;
  out[3] = 15;
  put32(out, 4, static_cast<unsigned>(rows.size()));
  put16(out, 8, headerLen);
  put16(out, 10, recordLen);
  out[28] = 1;  // production MDX
  out[29] = 0x57;
  for (int i = 0; i < 3; ++i) {
    const std::size_t at = 32 + 32 * static_cast<std::size_t>(i);
    // The name is copied without a terminator because out is already zero-filled. It must stay
    // short enough not to reach the type byte at offset 11.
    std::memcpy(&out[at], fields[i].name, std::strlen(fields[i].name));
    out[at + 11] = fields[i].type;
    out[at + 16] = static_cast<char>(fields[i].len);
    out[at + 17] = static_cast<char>(fields[i].dec);
    out[at + 31] = 1;  // field has a tag in the production index
  }
  out[headerLen - 1] = 0x0D;
  for (const Row& r : rows) {
    char rec[64];
    // The leading blank marks the record as not deleted. Widths in the format are minimums, so an
    // amount longer than 10 characters would push the date along; the test's amounts need at most
    // 8, as in -1000.00. The append below takes exactly recordLen bytes and so leaves out the
    // terminating NUL.
    std::snprintf(rec, sizeof rec, " %-10.10s%10.2f%04d%02d%02d", r.name.c_str(), r.amount, r.year, r.month, r.day);
    out.append(rec, recordLen);
  }
  out.push_back(0x1A);
  // The temporary stream closes at the end of this statement, so the table is complete before
  // another process opens it.
  std::ofstream(path, std::ios::binary) << out;
}

// A missing perl and a missing module both give a nonzero status, which the test turns into a skip
// rather than a failure.
bool perlXBaseAvailable() { return std::system("perl -MXBase -MXBase::Index -e 1 >/dev/null 2>&1") == 0; }

// tag -> record numbers in XBase's walk order.
std::map<std::string, std::vector<std::uint32_t>> perlWalk(const TempDir& dir, const std::string& dbf,
                                                           const std::string& mdx,
                                                           const std::vector<std::string>& tags) {
  const std::string script = dir.file("walk.pl");
  // The script prints one line per tag, the tag name and then its record numbers. It adds 1 to
  // last_fetched so that the numbers match the i + 1 the test stores with its keys.
  std::ofstream(script) << "use strict; use XBase;\n"
                           "my ($dbf, $mdx, @tags) = @ARGV;\n"
                           "my $t = XBase->new($dbf) or die XBase->errstr;\n"
                           "for my $tag (@tags) {\n"
                           "  my $c = $t->prepare_select_with_index([$mdx, $tag]) or die $t->errstr;\n"
                           "  my @r; while (my @f = $c->fetch) { push @r, $c->last_fetched + 1 }\n"
                           "  print \"$tag @r\\n\";\n"
                           "}\n";
  // The words are joined without quoting, so paths and tag names must hold no blanks or shell
  // characters.
  std::string cmd = "perl " + script + " " + dbf + " " + mdx;
  for (const auto& t : tags) cmd += " " + t;
  cmd += " 2>&1";
  std::map<std::string, std::vector<std::uint32_t>> result;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return result;
  std::string text;
  // A tag's line is longer than this buffer: the numbers 1 to 5000 with their blanks take about
  // 23,900 characters. The output is therefore gathered whole before it is split into lines.
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) text.append(buf, n);
  ::pclose(p);
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string tag;
    words >> tag;
    std::uint32_t r;
    while (words >> r) result[tag].push_back(r);
    // The empty entry lets the caller tell a tag that was walked and had no rows from one that was
    // never printed.
    if (result.find(tag) == result.end()) result[tag];  // a tag with no rows, or an error line
  }
  if (result.empty()) ADD_FAILURE() << "XBase said: " << text;
  return result;
}

std::vector<std::uint32_t> ourWalk(Tag& tag) {
  std::vector<std::uint32_t> out;
  for (const auto& e : mdxtest::walkForward(tag)) out.push_back(e.second);
  return out;
}

// Both passes index the same rows, so each way of building the tree is held against Perl's walk.
// With at most 400 different names for 5000 rows there are many equal keys, and comparing record
// numbers also checks the order within such runs.
TEST(MdxInterop, PerlXBaseWalksEveryTagInOurOrder) {
  if (!perlXBaseAvailable()) GTEST_SKIP() << "Perl XBase (libdbd-xbase-perl) not installed";
  TempDir dir;
  // The fixed seed and plain remainders give the same rows on each run, so a failure can be
  // repeated.
  std::mt19937 rng(5);
  std::vector<Row> rows;
  const char* names[] = {"ADAMS", "BAKER", "CLARK", "DAVIS", "EVANS", "FOSTER", "GREEN", "HILL", "SMITH", "SMITHSON"};
  for (int i = 0; i < 5000; ++i) {  // enough for three tree levels
    Row r;
    r.name = std::string(names[rng() % 10]) + std::to_string(rng() % 40);
    // The cast to int comes before the subtraction, since rng() is unsigned and would wrap below
    // zero. Amounts run from -1000.00 to 1000.00.
    r.amount = static_cast<double>(static_cast<int>(rng() % 200001) - 100000) / 100.0;
    r.year = 1930 + static_cast<int>(rng() % 80);
    r.month = 1 + static_cast<int>(rng() % 12);
    r.day = 1 + static_cast<int>(rng() % 28);
    rows.push_back(r);
  }
  // The order here is shared: keysOf returns its keys in it, and the loops below use one index t
  // for the key, the batch and the tag.
  const std::vector<TagDefinition> defs = {
      def("NAME", KeyType::character, 10), def("NAMED", KeyType::character, 10, false, true),
      def("AMOUNT", KeyType::numeric, 12), def("AMOUNTD", KeyType::numeric, 12, false, true),
      def("BORN", KeyType::date, 8),       def("UNAME", KeyType::character, 10, true),
  };
  auto keysOf = [](const Row& r) {
    // Julian day of the date, as the engine's date helpers compute it.
    const int a = (14 - r.month) / 12, y = r.year + 4800 - a, m = r.month + 12 * a - 3;
    // Integer division throughout, with the year counted from March. For 1 January 2000, a = 1, y
    // = 6799 and m = 10, so the sum is 1 + 306 + 2481635 + 1699 - 67 + 16 - 32045 = 2451545.
    const double jd = r.day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
    const std::string name = encodeCharacterKey(r.name, 10), amount = encodeNumericKey(r.amount);
    return std::vector<std::string>{name, name, amount, amount, encodeDateKey(jd), name};
  };
  std::vector<std::string> tagNames;
  for (const auto& d : defs) tagNames.push_back(d.name);

  for (const bool bulk : {true, false}) {
    SCOPED_TRACE(bulk ? "bulk build" : "one-by-one inserts");
    const std::string base = bulk ? "BULK" : "SINGLE";
    writeDbf(dir.file(base + ".DBF"), rows);
    std::unique_ptr<MdxFile> f;
    ASSERT_EQ(MdxFile::create(dir.file(base + ".MDX"), base, defs, f), Status::ok);
    if (bulk) {
      std::vector<KeyBatch> batches;
      // The lengths must match those in defs, because KeyBatch::add cuts or blank-pads each key to
      // its batch's length.
      for (const auto& d : defs) batches.emplace_back(d.type == KeyType::character ? 10 : d.type == KeyType::date ? 8 : 12);
      for (std::uint32_t i = 0; i < rows.size(); ++i) {
        const auto keys = keysOf(rows[i]);
        for (std::size_t t = 0; t < keys.size(); ++t) batches[t].add(keys[t], i + 1);
      }
      ASSERT_EQ(f->reindex(batches), Status::ok);
    } else {
      // Every record goes in twice with a wrong key first, so the file also
      // holds the traces of removals and replacements.
      for (std::uint32_t i = 0; i < rows.size(); ++i) {
        // 17 shares no factor with 5000, so each row lends its keys to exactly one record: record
        // 2 gets those of rows[17]. Where i is a multiple of 625 the row is the record's own, and
        // the replacement later swaps a key for itself.
        const auto keys = keysOf(rows[(i * 17) % rows.size()]);
        for (std::size_t t = 0; t < keys.size(); ++t) {
          const Status st = f->tag(static_cast<int>(t))->insert(keys[t], i + 1);
          ASSERT_TRUE(st == Status::ok || st == Status::duplicate);
        }
      }
      for (std::uint32_t i = 0; i < rows.size(); ++i) {
        // Must be the same formula as in the first loop, since replace and remove look for the key
        // stored there.
        const auto wrong = keysOf(rows[(i * 17) % rows.size()]);
        const auto keys = keysOf(rows[i]);
        for (std::size_t t = 0; t < keys.size(); ++t) {
          Tag& tag = *f->tag(static_cast<int>(t));
          const Status st = tag.replace(wrong[t], keys[t], i + 1);
          if (st == Status::notFound || st == Status::duplicate) {  // unique tag: skipped before, or taken
            tag.remove(wrong[t], i + 1);
            tag.insert(keys[t], i + 1);
          } else {
            ASSERT_EQ(st, Status::ok);
          }
        }
      }
    }
    // Perl reads the file from its own process, so it has to be closed first. Reopening it makes
    // our walk start from the file as well.
    ASSERT_EQ(f->close(), Status::ok);
    ASSERT_EQ(MdxFile::open(dir.file(base + ".MDX"), f, true), Status::ok);
    const auto perl = perlWalk(dir, dir.file(base + ".DBF"), dir.file(base + ".MDX"), tagNames);
    for (const auto& name : tagNames) {
      Tag* tag = f->findTag(name);
      ASSERT_NE(tag, nullptr);
      const auto ours = ourWalk(*tag);
      // UNAME is compared with itself because the number of entries a unique tag keeps depends on
      // which inserts were refused along the way. Its order is still checked against Perl's below.
      EXPECT_EQ(ours.size(), name == "UNAME" ? ours.size() : rows.size()) << name;
      auto it = perl.find(name);
      ASSERT_NE(it, perl.end()) << name;
      EXPECT_EQ(it->second, ours) << name;
    }
  }
}

}  // namespace
