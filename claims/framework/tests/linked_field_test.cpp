#include "claims/framework/linked_field.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <thread>

#include "claims/framework/control_table.h"
#include "common/rwt_ini_file.h"
#include "core/core_state.h"
#include "edits/program_exit.h"
#include "platform/interaction/recording_interaction.h"

namespace claims::framework {
namespace {

// Page tops as a professional form keeps them, each a different number so
// that a wrong choice shows.
int ProfessionalTops(LinkedBinding& b) {
  if (b.prefix == "L") return 6;
  if (b.prefix == "LC") return 60;
  if (b.prefix == "CO") {
    if (b.cobType == "CP") return 10;
    if (b.cobType == "MP") return 20;
    if (b.cobType == "CS") return 30;
    if (b.cobType == "MS") return 40;
    if (b.cobType == "CL") return 50;
    return 0;
  }
  if (b.prefix == "RE") {
    if (b.recurringType == "PWC") return 1;
    if (b.recurringType == "PWL") return 2;
    if (b.recurringType == "NKC") return 3;
    return 0;
  }
  if (b.prefix == "ID") {
    if (b.refIdType == "MSCP") return 100 + b.groupIndex;
    if (b.refIdType == "MSCL") {
      b.groupIndex = 4;  // the current line
      return 200;
    }
    if (b.refIdType == "REFC") return 7;
  }
  return 0;
}

// The institutional form: lines by the first visible line, recurring rows
// by their group's first row; payers, codes and names take none.
int InstitutionalTops(LinkedBinding& b) {
  if (b.prefix == "L") return 8;
  if (b.prefix == "RE" && b.recurringType == "PWC") return 3;
  return 0;
}

struct Case {
  const char* text;
  int tableCode;
  const char* field;
  bool hasRow;
  int group, row;
  const char* type;  // the kind's type code
};

void Expect(LinkedPrefixTable prefixes, const PageTopHook& tops, const Case& c) {
  SCOPED_TRACE(c.text);
  LinkedBinding b;
  ASSERT_TRUE(TryResolveLinkedField(prefixes, c.text, tops, b));
  EXPECT_EQ(b.tableCode, c.tableCode);
  EXPECT_EQ(b.fieldName, c.field);
  EXPECT_EQ(b.hasRow, c.hasRow);
  EXPECT_EQ(b.groupIndex, c.group);
  EXPECT_EQ(b.rowIndex, c.row);
  EXPECT_EQ(b.typeCode(), c.type);
}

TEST(LinkedFieldParser, InstitutionalBindings) {
  const Case cases[] = {
      {"CD_CODE(1),C", 4, "CD_CODE", true, 0, 0, "C"},
      {"CD_DATE(2),O", 4, "CD_DATE", true, 0, 1, "O"},
      {"CP_PAYID(3)", 2, "CP_PAYID", true, 0, 2, ""},
      {"L_REVCD(5)", 3, "L_REVCD", true, 0, 12, ""},  // first visible line 8 + row 5 - 1
      {"RE_NRTVA(1),PWC", 7, "RE_NRTVA", true, 0, 3, "PWC"},
      {"NM_LNAME,OOPC", 8, "NM_LNAME", false, 0, 0, "OOPC"},
      {"ID_ID(1),ATTC", 9, "ID_ID", true, 0, 0, "ATTC"},
      {"C_PCN", 1, "C_PCN", false, 0, 0, ""},
      {"C_CCCSZ", 1, "C_CCCSZ", false, 0, 0, ""},  // a group anchor resolves as a header field
      // Types are cut to their kind's width.
      {"CD_CODE(4),CX", 4, "CD_CODE", true, 0, 3, "C"},
      {"CO_AMT(2),CPQ", 5, "CO_AMT", true, 0, 1, "CP"},
      {"RE_NRTVA(1),PWCX", 7, "RE_NRTVA", true, 0, 3, "PWC"},
      {"NM_LNAME,OOPCX", 8, "NM_LNAME", false, 0, 0, "OOPC"},
      {"cp_payid(1)", 2, "cp_payid", true, 0, 0, ""},  // the prefix is compared in upper case
  };
  for (const Case& c : cases) Expect(InstitutionalPrefixes(), InstitutionalTops, c);
}

TEST(LinkedFieldParser, ProfessionalBindings) {
  const Case cases[] = {
      {"C_LOB", 1, "C_LOB", false, 0, 0, ""},
      {"CP_PAYID(2)", 2, "CP_PAYID", true, 0, 1, ""},  // the payer index, whatever page is shown
      {"L_HCPCS(3)", 3, "L_HCPCS", true, 0, 8, ""},    // lines 7..12 shown: line 9
      {"LA_MOD3", 4, "LA_MOD3", false, 0, 0, ""},
      {"A_AMBWT", 5, "A_AMBWT", false, 0, 0, ""},
      {"D_RAL01N01(05)", 6, "D_RAL01N01", false, 0, 0, ""},
      {"CO_AMOUNT(1),CP", 7, "CO_AMOUNT", true, 0, 10, "CP"},
      {"CO_AMOUNT(2),MS", 7, "CO_AMOUNT", true, 0, 41, "MS"},
      {"CO_AMOUNT(3),CL", 7, "CO_AMOUNT", true, 0, 52, "CL"},
      {"LC_PAIDAMT(2)", 8, "LC_PAIDAMT", true, 0, 61, ""},
      {"RE_NRTVA(2),NKC", 9, "RE_NRTVA", true, 0, 4, "NKC"},
      {"NM_LNAME,REFC", 10, "NM_LNAME", false, 0, 0, "REFC"},
      {"ID_ID(1,1),MSCP", 11, "ID_ID", true, 0, 100, "MSCP"},
      {"ID_ID(2,3),MSCP", 11, "ID_ID", true, 1, 103, "MSCP"},
      {"ID_ID(2),MSCL", 11, "ID_ID", true, 4, 201, "MSCL"},
      {"ID_ID(1),REFC", 11, "ID_ID", true, 0, 7, "REFC"},
      {"ID_ID(3),XXXX", 11, "ID_ID", true, 0, 2, "XXXX"},  // an unknown type adds nothing
  };
  for (const Case& c : cases) Expect(ProfessionalPrefixes(), ProfessionalTops, c);
}

TEST(LinkedFieldParser, TypeCodesAreKeptApartPerKind) {
  LinkedBinding b;
  ASSERT_TRUE(TryResolveLinkedField(ProfessionalPrefixes(), "CO_AMOUNT(1),CS", nullptr, b));
  ASSERT_TRUE(TryResolveLinkedField(ProfessionalPrefixes(), "NM_LNAME,REFC", nullptr, b));
  EXPECT_EQ(b.cobType, "CS");
  EXPECT_EQ(b.typeCode(), "REFC");
  ASSERT_TRUE(TryResolveLinkedField(ProfessionalPrefixes(), "CO_GROUP(2)", nullptr, b));
  EXPECT_EQ(b.typeCode(), "CS");  // no type part: the kind's code stays
  EXPECT_EQ(b.rowIndex, 1);
}

// A text read again from the same place may have changed there since (a
// table freed and another made where it was, a control rebound): what it
// says now is what binds.
TEST(LinkedFieldParser, ATextChangedInPlaceBindsAsItNowReads) {
  std::string text = "L_HCPCS(3)";
  LinkedBinding b;
  for (int pass = 0; pass < 2; ++pass) ASSERT_TRUE(TryResolveLinkedField(ProfessionalPrefixes(), text, nullptr, b));
  const char* const place = text.data();
  text = "C_PCNUM(2)";
  ASSERT_EQ(text.data(), place);
  ASSERT_TRUE(TryResolveLinkedField(ProfessionalPrefixes(), text, nullptr, b));
  EXPECT_EQ(b.tableCode, 1);
  EXPECT_EQ(b.fieldName, "C_PCNUM");
  EXPECT_EQ(b.rowIndex, 1);
  text = "ZZ_PCNUM(2)";
  EXPECT_FALSE(TryResolveLinkedField(ProfessionalPrefixes(), text, nullptr, b));
}

// A form binds a control from its text parsed once: the same parse
// wherever the text is kept, the page top as it stands at each bind, and
// only while the control's text still reads as parsed.
TEST(LinkedFieldParser, AParsedTextBindsWithThePageTopOfEachBind) {
  std::string text = "L_HCPCS(3)";
  const ParsedLinkedField* parsed = ParsedLinkedFieldOf(ProfessionalPrefixes(), text);
  ASSERT_NE(parsed, nullptr);
  EXPECT_EQ(ParsedLinkedFieldOf(ProfessionalPrefixes(), std::string("L_HCPCS(3)")), parsed);
  EXPECT_TRUE(ParsedFrom(*parsed, text));
  int top = 0;
  const PageTopHook tops = [&top](LinkedBinding&) { return top; };
  LinkedBinding b;
  for (const int t : {0, 6, 0}) {
    top = t;
    ResolveLinkedField(*parsed, tops, b);
    EXPECT_EQ(b.rowIndex, 2 + t);
  }
  EXPECT_EQ(b.fieldName, "L_HCPCS");
  EXPECT_EQ(b.table, "BSLINES");
  text = "C_PCNUM(2)";
  EXPECT_FALSE(ParsedFrom(*parsed, text));
  EXPECT_EQ(ParsedLinkedFieldOf(ProfessionalPrefixes(), "ZZ_FIELD"), nullptr);
  EXPECT_EQ(ParsedLinkedFieldOf(InstitutionalPrefixes(), "LA_MOD3"), nullptr);
}

// A binding's names, and a parse a form holds on to, stay readable
// wherever they go: after the text they were made from is gone and after
// the thread that made them has ended.
TEST(LinkedFieldParser, ABindingKeepsItsNamesAfterItsTextAndItsThreadAreGone) {
  LinkedBinding b;
  const ParsedLinkedField* parsed = nullptr;
  std::thread([&b, &parsed] {
    const std::string text = std::string("CO_AMOUNT(2)") + ",MS";
    ASSERT_TRUE(TryResolveLinkedField(ProfessionalPrefixes(), text, nullptr, b));
    parsed = ParsedLinkedFieldOf(ProfessionalPrefixes(), std::string("CO_AMOUNT(3)") + ",MS");
  }).join();
  ASSERT_NE(parsed, nullptr);
  EXPECT_TRUE(ParsedFrom(*parsed, "CO_AMOUNT(3),MS"));
  LinkedBinding fromParse;
  ResolveLinkedField(*parsed, nullptr, fromParse);
  EXPECT_EQ(fromParse.rowIndex, 2);
  EXPECT_EQ(fromParse.cobType, "MS");
  EXPECT_EQ(b.fieldName, "CO_AMOUNT");
  EXPECT_EQ(b.table, "BSCOB");
  EXPECT_EQ(b.prefix, "CO");
  EXPECT_EQ(b.typeCode(), "MS");
  const LinkedBinding copy = b;
  EXPECT_EQ(copy.fieldName + "(1)," + copy.cobType, "CO_AMOUNT(1),MS");
  BindingName same;
  same = std::string("CO_") + "AMOUNT";
  EXPECT_TRUE(same == b.fieldName);
  same = "";
  EXPECT_TRUE(same.empty());
  EXPECT_FALSE(same == b.fieldName);
}

TEST(LinkedFieldParser, MemoBindsThroughItsFieldNameWhenItHasNoLinkedField) {
  ControlSpec memo{.name = "memRemarks", .cls = ControlClass::Memo, .fieldName = "C_REMARKS"};
  EXPECT_EQ(BindingText(memo), "C_REMARKS");
  memo.linkedField = "RE_NRTVA(1),NKC";
  EXPECT_EQ(BindingText(memo), "RE_NRTVA(1),NKC");
  ControlSpec edit{.name = "edtPcn", .cls = ControlClass::Edit, .fieldName = "C_PCN"};
  EXPECT_EQ(BindingText(edit), "");
}

TEST(LinkedFieldParser, RowThatIsNoNumberThrows) {
  LinkedBinding b;
  EXPECT_THROW(TryResolveLinkedField(ProfessionalPrefixes(), "L_HCPCS(x)", nullptr, b), std::invalid_argument);
  EXPECT_THROW(TryResolveLinkedField(ProfessionalPrefixes(), "L_HCPCS()", nullptr, b), std::invalid_argument);
}

TEST(LinkedFieldParser, UnknownPrefixesAreRefusedPerForm) {
  for (const char* text : {"X_FIELD", "LA_MOD3", "A_AMBWT", "NOPREFIX", "_FIELD"}) {
    LinkedBinding b;
    EXPECT_FALSE(TryResolveLinkedField(InstitutionalPrefixes(), text, nullptr, b)) << text;
  }
  LinkedBinding b;
  EXPECT_FALSE(TryResolveLinkedField(ProfessionalPrefixes(), "CD_CODE(1),C", nullptr, b));
}

struct ExitCalled {
  int code;
};

class LinkedFieldStop : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kestr-linkedfield-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = std::string(pattern) + "/";
    saved = core::core().folders;
    savedForced = core::core().settings.EnableForcedReindexOnError;
    core::core().folders.ServerDir = root;
    core::core().settings.EnableForcedReindexOnError = true;
    edits::ProgramExitHandler() = [](int code) { throw ExitCalled{code}; };
  }
  void TearDown() override {
    edits::ProgramExitHandler() = nullptr;
    BeforeBindingStop() = nullptr;
    core::core().folders = saved;
    core::core().settings.EnableForcedReindexOnError = savedForced;
    std::filesystem::remove_all(root);
  }
  std::string root;
  core::Folders saved;
  bool savedForced = false;
};

TEST_F(LinkedFieldStop, UnknownPrefixShowsTheBoxMarksReindexAndEndsWith500) {
  platform::RecordingInteraction ui;
  platform::ScopedInteraction scope(ui);
  std::vector<std::string> order;
  BeforeBindingStop() = [&] {
    order.push_back(common::TRwtIniFile(root + "KESTR32.INI").ReadBool("General", "ForceReindexOnError", false)
                        ? "marked"
                        : "unmarked");
  };
  LinkedBinding b;
  try {
    ResolveLinkedField(InstitutionalPrefixes(), "edtBad", "X_FIELD", nullptr, b);
    FAIL() << "returned";
  } catch (const ExitCalled& e) {
    EXPECT_EQ(e.code, 500);
  }
  ASSERT_EQ(ui.texts().size(), 1u);
  EXPECT_EQ(ui.texts()[0].rfind("Invalid Linked Field: [Control = 'edtBad' ; LinkedField = 'X_FIELD']. ", 0), 0u)
      << ui.texts()[0];
  EXPECT_EQ(order, std::vector<std::string>{"marked"});  // the mark is written before the program ends
}

TEST_F(LinkedFieldStop, KnownPrefixGoesOn) {
  platform::RecordingInteraction ui;
  platform::ScopedInteraction scope(ui);
  LinkedBinding b;
  ResolveLinkedField(ProfessionalPrefixes(), "edtLob", "C_LOB", nullptr, b);
  EXPECT_TRUE(ui.texts().empty());
  EXPECT_EQ(b.fieldName, "C_LOB");
}

}  // namespace
}  // namespace claims::framework
