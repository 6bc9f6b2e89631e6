#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_util.h"
#include "libs/prepcore/bound_table.h"
#include "libs/prepcore/testing/table_fixture.h"

namespace profprepare {
namespace {

// The writers read fields by literal name, and some build names in one
// reused buffer: the cache in front of the binding map must give each
// name its own field whatever lies at the name's address, and a table
// whose names crowd the cache still reads every field.
TEST(BoundTableNames, EachNameReadsItsOwnFieldWhereverItsTextLies) {
  prepcore::testing::ScratchFolder folder;
  const CODE4 session = code4initP();
  const DATA4 header = prepcore::testing::CreateDictionaryTable(session, folder.path(), "BSCLAIM");
  ASSERT_NE(header, 0u);
  d4appendStart(header, 0);
  d4blank(header);
  std::vector<std::string> names;
  for (int i = 1; i <= 12; ++i) {
    names.push_back("C_DIAG" + std::to_string(i));
    f4assign(d4field(header, names.back().c_str()), ("D" + std::to_string(i)).c_str());
  }
  f4assign(d4field(header, "C_PATLNAME"), "DOE");
  ASSERT_EQ(d4append(header), 0);
  ASSERT_EQ(d4go(header, 1), 0);

  const prepcore::BoundTable table(session, header);
  for (int pass = 0; pass < 2; ++pass) {
    // One buffer, twelve names: the same address with other text each time.
    char name[24] = {};
    for (int i = 1; i <= 12; ++i) {
      std::snprintf(name, sizeof name, "C_DIAG%d", i);
      EXPECT_EQ(table.Text(name), "D" + std::to_string(i)) << name << " pass " << pass;
    }
    // Stored names at their own addresses, read among many other fields.
    for (int i = 0; i < d4numFields(header); ++i) table.TextView(f4name(d4fieldJ(header, i + 1)));
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(table.Text(names[i]), "D" + std::to_string(i + 1));
    EXPECT_EQ(table.Text("C_PATLNAME"), "DOE");
    EXPECT_EQ(table.Text("NO_SUCH_FIELD_AT_ALL"), "");
    EXPECT_FALSE(table.Has("C_NOFIELD"));
    // An empty name meets empty cache slots: it must read as no field.
    EXPECT_EQ(table.Text(""), "");
    EXPECT_FALSE(table.Has(""));
  }
  d4close(header);
  code4initUndo(session);
}

// A bound field reads the row the table stands on, with the same text as
// a read by name: the stored bytes up to a NUL, trimmed; a memo's text; a
// field the site's structure lacks (or a table not open) reads empty and 0.
TEST(BoundTableFields, ReadTheCurrentRowLikeAReadByName) {
  prepcore::testing::ScratchFolder folder;
  const CODE4 session = code4initP();
  const DATA4 header = prepcore::testing::CreateDictionaryTable(session, folder.path(), "BSCLAIM",
                                                                {{"C_NOTE", 'M', 10, 0}}, {"C_PCN"});
  ASSERT_NE(header, 0u);
  struct Row {
    std::string last;  // C_PATLNAME, may hold a NUL
    const char* total;
    const char* note;
    std::string lastText;
    double totalNumber;
    std::string flag;  // C_COBIND, one byte
    const char* flagText;
  } rows[] = {
      {"  DOE  ", "12.5", "first note ", "DOE", 12.5, "Y", "Y"},
      {std::string("AB\0CD", 5), "", "", "AB", 0, std::string(1, '\0'), ""},
      {"", "-3", " x", "", -3, " ", ""},
      {std::string(50, 'X') + "\t Y\t", "1", "", std::string(50, 'X') + "\t Y", 1, "\t", ""},
      {std::string(59, 'Z') + std::string(1, '\0'), "2", "", std::string(59, 'Z'), 2, "!", "!"},
  };
  for (const Row& r : rows) {
    ASSERT_EQ(d4appendStart(header, 0), 0);
    ASSERT_EQ(d4blank(header), 0);
    ASSERT_EQ(f4assignN(d4field(header, "C_PATLNAME"), r.last.data(), static_cast<unsigned>(r.last.size())), 0);
    ASSERT_EQ(f4assign(d4field(header, "C_TOTCHGS"), r.total), 0);
    ASSERT_EQ(f4memoAssign(d4field(header, "C_NOTE"), r.note), 0);
    ASSERT_EQ(f4assignN(d4field(header, "C_COBIND"), r.flag.data(), static_cast<unsigned>(r.flag.size())), 0);
    ASSERT_EQ(d4append(header), 0);
  }

  const prepcore::BoundTable table(session, header);
  const prepcore::BoundField last = table.Bind("C_PATLNAME");
  const prepcore::BoundField total = table.Bind("C_TOTCHGS");
  const prepcore::BoundField note = table.Bind("C_NOTE");
  const prepcore::BoundField pcn = table.Bind("C_PCN");
  const prepcore::BoundField flag = table.Bind("C_COBIND");
  ASSERT_EQ(flag.Width(), 1);
  EXPECT_TRUE(last.Has());
  EXPECT_EQ(last.Width(), 60);
  EXPECT_FALSE(pcn.Has()) << "the site's table lacks it";
  EXPECT_EQ(pcn.Width(), 0);
  // Bound before the table moves, read after each move: the row it stands on.
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < std::size(rows); ++i) {
      const Row& r = rows[i];
      ASSERT_EQ(d4go(header, static_cast<long>(i + 1)), 0);
      EXPECT_EQ(last.TextView(), r.lastText) << i;
      EXPECT_EQ(last.Text(), table.Text("C_PATLNAME")) << i;
      EXPECT_EQ(flag.TextView(), r.flagText) << i;
      EXPECT_EQ(flag.TextView(), prepcore::StoredText(f4ptr(flag.field()), 1)) << i;
      // A flag read on its own path: the text every read gives.
      EXPECT_EQ(flag.FlagView(), r.flagText) << i;
      EXPECT_EQ(last.FlagView(), last.TextView()) << i;
      EXPECT_EQ(pcn.FlagView(), "") << i;
      EXPECT_DOUBLE_EQ(total.Number(), r.totalNumber) << i;
      EXPECT_EQ(total.Whole(), static_cast<long>(r.totalNumber)) << i;
      EXPECT_EQ(note.Text(), common::Trim(r.note)) << i;
      EXPECT_EQ(note.TextView(), table.TextView("C_NOTE")) << i;
      EXPECT_EQ(pcn.TextView(), "") << i;
      EXPECT_EQ(pcn.Number(), 0) << i;
      EXPECT_EQ(table.Text("C_PCN"), "") << i;
    }
  }
  // A copy reads the same fields; a table not open binds fields that read empty.
  prepcore::BoundTable copy = table;
  ASSERT_EQ(d4go(header, 1), 0);
  EXPECT_EQ(copy.Text("C_PATLNAME"), "DOE");
  EXPECT_EQ(copy.Bind("C_TOTCHGS").field(), total.field());
  copy = prepcore::BoundTable();
  EXPECT_EQ(copy.Text("C_PATLNAME"), "");
  const prepcore::BoundField none = copy.Bind("C_PATLNAME");
  EXPECT_FALSE(none.Has());
  EXPECT_EQ(none.TextView(), "");
  EXPECT_EQ(prepcore::BoundField().Number(), 0);
  d4close(header);
  code4initUndo(session);
}

// A numeric field's number is read from its stored text in place when
// that is a plain decimal: every stored text, plain or not, reads as the
// engine's own number of it.
TEST(BoundTableFields, NumbersReadInPlaceAreTheEnginesNumbers) {
  prepcore::testing::ScratchFolder folder;
  const CODE4 session = code4initP();
  const DATA4 header = prepcore::testing::CreateDictionaryTable(session, folder.path(), "BSCLAIM");
  ASSERT_NE(header, 0u);
  const FIELD4 total = d4field(header, "C_TOTCHGS");
  ASSERT_NE(total, 0u);
  const char* const texts[] = {"12.5",  "-3",    "",      "0",     "-0",     ".5",    "5.",    "+7",
                               "0.1",   "0.3",   "-.25",  "99999.99", "1234567.89", "1e3", "12abc", "1.2.3",
                               "-",     ".",     "12 34", "*****", "0.0000001", "123456789"};
  for (const char* text : texts) {
    ASSERT_EQ(d4appendStart(header, 0), 0);
    ASSERT_EQ(d4blank(header), 0);
    ASSERT_EQ(f4assignN(total, text, static_cast<unsigned>(std::string_view(text).size())), 0) << text;
    ASSERT_EQ(d4append(header), 0);
  }
  const prepcore::BoundTable table(session, header);
  const prepcore::BoundField bound = table.Bind("C_TOTCHGS");
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    ASSERT_EQ(d4go(header, static_cast<long>(i + 1)), 0);
    const double engine = f4double(total);
    const double read = bound.Number();
    EXPECT_EQ(std::memcmp(&engine, &read, sizeof read), 0) << texts[i] << ": " << engine << " " << read;
  }
  d4close(header);
  code4initUndo(session);
}

// A field bound once reads the bytes of the table's record buffer in
// place: on a shared table, what another process rewrote, appended, packed
// away or zapped shows once the table catches up, as it does through f4str.
TEST(BoundTableFields, ReadWhatAnotherProcessChanged) {
  enum class Change { Rewrite, Append, Pack, Zap };
  struct Case {
    Change change;
    long go;              // the row gone to after the change
    const char* expected;  // what the row's name reads then; null: no such row
  } cases[] = {{Change::Rewrite, 2, "CHANGED"},
               {Change::Append, 4, "NEW"},
               {Change::Pack, 1, "SECOND"},
               {Change::Zap, 1, nullptr}};
  for (const Case& c : cases) {
    prepcore::testing::ScratchFolder folder;
    {
      const CODE4 maker = code4initP();
      code4accessMode(maker, 1);
      const DATA4 d = prepcore::testing::CreateDictionaryTable(maker, folder.path(), "BSCLAIM");
      ASSERT_NE(d, 0u);
      for (const char* last : {"FIRST", "SECOND", "THIRD"}) {
        d4appendStart(d, 0);
        d4blank(d);
        f4assign(d4field(d, "C_PATLNAME"), last);
        ASSERT_EQ(d4append(d), 0);
      }
      d4close(d);
      code4initUndo(maker);
    }
    const std::string path = folder.path() + "BSCLAIM.DBF";
    const CODE4 session = code4initP();
    code4accessMode(session, 0);
    const DATA4 header = d4open(session, path.c_str());
    ASSERT_NE(header, 0u);
    const prepcore::BoundTable table(session, header);
    const prepcore::BoundField last = table.Bind("C_PATLNAME");
    for (long row = 1; row <= 3; ++row) {
      ASSERT_EQ(d4go(header, row), 0);
      ASSERT_EQ(last.Text(), row == 1 ? "FIRST" : row == 2 ? "SECOND" : "THIRD");
    }

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const CODE4 other = code4initP();
      code4accessMode(other, 0);
      code4lockAttempts(other, -1);
      const DATA4 d = d4open(other, path.c_str());
      const FIELD4 name = d != 0 ? d4field(d, "C_PATLNAME") : 0;
      bool ok = name != 0 && d4lockAll(d) == 0;
      switch (c.change) {
        case Change::Rewrite: ok = ok && d4go(d, 2) == 0 && f4assign(name, "CHANGED") == 0 && d4flush(d) == 0; break;
        case Change::Append:
          ok = ok && d4appendStart(d, 0) == 0 && d4blank(d) == 0 && f4assign(name, "NEW") == 0 && d4append(d) == 0;
          break;
        case Change::Pack: ok = ok && d4go(d, 1) == 0 && d4delete(d) == 0 && d4pack(d) == 0; break;
        case Change::Zap: ok = ok && d4zap(d, 1, 1000000) == 0; break;
      }
      ok = ok && d4unlock(d) == 0;
      code4initUndo(other);
      _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // The walk's read-ahead catches up as the engine has it: at a refresh.
    ASSERT_EQ(d4refresh(header), 0);
    const int rc = d4go(header, c.go);
    if (c.expected == nullptr) {
      EXPECT_NE(rc, 0) << "the zapped table has no rows";
    } else {
      ASSERT_EQ(rc, 0) << c.expected;
      EXPECT_EQ(last.Text(), c.expected);
      EXPECT_EQ(last.TextView(), common::TrimView(f4str(d4field(header, "C_PATLNAME")))) << c.expected;
    }
    d4close(header);
    code4initUndo(session);
  }
}

constexpr auto kSetNames = std::to_array<std::string_view>({"C_PATLNAME", "C_PCN"});

// A set binds again when it meets another table (a run's tables opened
// anew), so a slot never reads a field of a table closed since.
TEST(BoundTableFields, ASetFollowsTheTableItIsBoundTo) {
  prepcore::testing::ScratchFolder folder;
  const CODE4 session = code4initP();
  const auto make = [&](const std::string& sub, std::vector<std::string> without, const char* last) {
    std::filesystem::create_directory(folder.path() + sub);
    const DATA4 d =
        prepcore::testing::CreateDictionaryTable(session, folder.path() + sub + "/", "BSCLAIM", {}, std::move(without));
    d4appendStart(d, 0);
    d4blank(d);
    f4assign(d4field(d, "C_PATLNAME"), last);
    if (d4field(d, "C_PCN") != 0) f4assign(d4field(d, "C_PCN"), "PCN1");
    d4append(d);
    d4go(d, 1);
    return d;
  };
  const DATA4 older = make("a", {"C_PCN"}, "OLD"), newer = make("b", {}, "NEW");
  ASSERT_NE(older, 0u);
  ASSERT_NE(newer, 0u);
  prepcore::BoundFieldSet<kSetNames> set;
  struct Step {
    DATA4 table;
    const char* last;
    const char* pcn;
  } steps[] = {{older, "OLD", ""}, {newer, "NEW", "PCN1"}, {newer, "NEW", "PCN1"}, {older, "OLD", ""}, {0, "", ""}};
  for (const Step& step : steps) {
    set.BindTo(prepcore::BoundTable(session, step.table));
    EXPECT_EQ(set.Get<"C_PATLNAME">().TextView(), step.last);
    EXPECT_EQ(set.Get<"C_PCN">().TextView(), step.pcn);
  }
  d4close(older);
  d4close(newer);
  code4initUndo(session);
}

}  // namespace
}  // namespace profprepare
