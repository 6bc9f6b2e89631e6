// The reference tables as the structure dictionary defines them: every table
// of the dictionary is created with all its tags, the code keys refuse a
// second row, and the provider sequence tags find a row however callers
// write the number.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "reference/tests/reference_fixture.h"
#include "dbaccess/cb_errors.h"
#include "reference/codes/lookups/code_keys.h"

namespace reference {
namespace {

// Adds one step to the base fixture: building the whole dictionary instead of a chosen list of
// tables. The result is kept in files, so a test can compare each created table with its
// dictionary entry.
class ReferenceTables : public testing::ReferenceDatabase {
 protected:
  // The fatal assertion inside returns from this helper alone, not from the test, so the caller
  // wraps the call in ASSERT_NO_FATAL_FAILURE. Without the wrapper a test would go on with an
  // empty files list.
  void CreateEveryTable() {
    dbaccess::TCBDataDictionary dict("cbdReferenceTables");
    dict.SetDataBaseName(core::kMainDataBaseName);
    std::string failure;
    // Messages are gathered into one string, so the assertion below prints each reported failure
    // rather than a bare flag.
    dict.OnFileException = [&](const std::exception& e) { failure += std::string(e.what()) + "\n"; };
    dict.LoadDictionary();
    for (int i = 0; i < static_cast<int>(dict.Items().size()); ++i) dict.SetSelected(i, true);
    dict.UpdateStructures();
    ASSERT_EQ(failure, "");
    files = dict.FileList();
  }

  std::vector<dbaccess::TFileNode> files;
};

TEST_F(ReferenceTables, EveryTableOfTheDictionaryIsCreatedWithAllItsFieldsAndTags) {
  ASSERT_NO_FATAL_FAILURE(CreateEveryTable());
  int referenceTables = 0;
  for (const dbaccess::TFileNode& file : files) {
    SCOPED_TRACE(file.Name);
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(file.Name);
    ASSERT_NO_THROW(t.Open());
    // The loop below walks the dictionary's fields and would not notice an extra column in the
    // table; the count does.
    ASSERT_EQ(t.FieldCount(), static_cast<int>(file.Fields.size()));
    for (const dbaccess::TFieldNode& f : file.Fields) {
      EXPECT_EQ(t.FieldType(f.Name), f.FieldType) << f.Name;
      // Widths are compared for character and numeric fields; for the other types the type letter
      // alone is checked.
      if (f.FieldType == 'C' || f.FieldType == 'N') {
        EXPECT_EQ(t.FieldLength(f.Name), f.Len) << f.Name;
      }
    }
    for (const dbaccess::TTagNode& tag : file.Tags) {
      // Fatal, because the steps after it select the tag and read its properties.
      ASSERT_TRUE(t.TagExists(tag.Name)) << tag.Name;
      t.SetTag(tag.Name);
      EXPECT_EQ(t.IsTagUnique(), tag.Unique) << tag.Name;
      std::string expression;
      t.GetTagExpression(expression);
      EXPECT_EQ(expression, tag.Expression) << tag.Name;
    }
    t.Close();
    // An empty or shortened dictionary would pass the loop above without a complaint. Counting six
    // known names makes such a dictionary fail.
    for (const char* name : {"PATIENT", "PAYER", "BSPROV", "RESPCODE", "STATDATA", "ICDGEM"}) {
      if (file.Name == name) ++referenceTables;
    }
  }
  EXPECT_EQ(referenceTables, 6);
}

// The code keys the lists rely on, with a row's fields; the code comes last.
struct CodeKeyCase {
  const char* alias;
  const char* tag;
  // The order matters: the test overwrites the last field to make a different code, so the code
  // must stay last, as SRC_CODE does after SRC_TYPE and SRC_DESC.
  std::vector<std::pair<const char*, std::string>> fields;
};

TEST_F(ReferenceTables, CodeKeysRefuseASecondRowAndWriteNothing) {
  CreateTables({"Claim Adjustment Reason Codes", "Remittance Remark Codes", "Eligibility Service Types",
                "Provider Taxonomy Codes", "Provider Specialties", "Claim Status Response Codes"});
  const CodeKeyCase cases[] = {
      {"CAREASON", "BY_CODE", {{"CARC_DESC", "CHARGE EXCEEDS FEE SCHEDULE"}, {"CARC_CODE", "45"}}},
      {"REMITREM", "BY_CODE", {{"RARC_DESC", "CONSULT PLAN BENEFIT DOCUMENTS"}, {"RARC_CODE", "N130"}}},
      {"ELSRVTP", "BY_CODE", {{"ELSV_DESC", "MEDICAL CARE"}, {"ELSV_CODE", " 1"}}},
      {"TAXONOMY", "BY_CODE", {{"TX_CLASS", "Family Medicine"}, {"TX_CODE", "207Q00000X"}}},
      {"BSPRSPEC", "BY_CODE", {{"SP_DESC", "FAMILY PRACTICE"}, {"SP_CODE", "08"}}},
      {"RESPCODE", "BY_TYPECD", {{"SRC_TYPE", "C"}, {"SRC_DESC", "ACKNOWLEDGED"}, {"SRC_CODE", "A1"}}},
  };
  for (const CodeKeyCase& k : cases) {
    SCOPED_TRACE(k.alias);
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(k.alias);
    // Set before Open. The same table object is reopened further down without a second call.
    codes::RefuseDuplicateCodes(t);
    t.Open();
    t.SetTag(k.tag);
    EXPECT_TRUE(t.IsTagUnique());
    t.AppendStart();
    for (const auto& [field, value] : k.fields) t.ReplaceString(field, value);
    ASSERT_TRUE(t.AppendEnd());
    // The first row must be on disk before the size is taken, or its late write would look like
    // growth caused by the refused row.
    t.Flush();
    const auto sizeBefore = std::filesystem::file_size(t.GetDataFileName());

    t.AppendStart();
    for (const auto& [field, value] : k.fields) t.ReplaceString(field, value);
    EXPECT_THROW(t.AppendEnd(), dbaccess::ECBUniqueTagViolation);
    // Dropping the refused row must not throw, one row must remain, and the size after Close shows
    // that closing wrote nothing more either.
    EXPECT_NO_THROW(t.AbandonEdits());
    EXPECT_EQ(t.RecCount(), 1);
    EXPECT_NO_THROW(t.Close());
    EXPECT_EQ(std::filesystem::file_size(t.GetDataFileName()), sizeBefore);

    // Another code of the same table is welcome.
    t.Open();
    t.AppendStart();
    for (const auto& [field, value] : k.fields) t.ReplaceString(field, value);
    // Only the code changes: the RESPCODE row keeps type C and goes from A1 to OTHER.
    t.ReplaceString(k.fields.back().first, "OTHER");
    EXPECT_TRUE(t.AppendEnd());
    EXPECT_EQ(t.RecCount(), 2);
    t.Close();
  }
}

TEST_F(ReferenceTables, ProviderSequenceTagsFindARowByAnyDecimalImage) {
  CreateTables({"Institutional Providers", "Professional Providers"});
  AddTypedRow("BCPROV", {{"P_RECSEQ", "123"}, {"P_PROVSEQ", "123"}, {"P_ID", "A"}, {"P_ID_LOB", "MCA"}});
  AddTypedRow("BSPROV", {{"P_RECSEQ", "123"}, {"P_PROVSEQ", "123"}, {"P_GROUPREF", "123"}, {"P_TYPE", "S"},
                    {"P_ID", "B"}, {"P_ID_LOB", "MCB"}});
  const std::pair<const char*, const char*> tags[] = {
      {"BCPROV", "P_RECSEQ"}, {"BCPROV", "P_PROVSEQ"}, {"BSPROV", "P_RECSEQ"},
      {"BSPROV", "P_PROVSEQ"}, {"BSPROV", "P_GROUPREF"}};
  for (const auto& [alias, tag] : tags) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(alias);
    t.OpenMode = dbaccess::TOpenMode::omReadOnly;
    t.Open();
    t.SetTag(tag);
    // The bare number, then the same number filled to eight places with blanks and with zeros.
    for (const char* key : {"123", "     123", "00000123"}) {
      EXPECT_TRUE(t.Seek(key)) << alias << " " << tag << " '" << key << "'";
    }
    // "12" is the beginning of "123", so a partial match would wrongly find the row.
    EXPECT_FALSE(t.Seek("12")) << alias << " " << tag;
    t.Close();
  }
  dbaccess::TCBTable t;
  t.DataBaseName = core::kMainDataBaseName;
  t.SetFileAlias("BSPROV");
  t.Open();
  t.SetTag("BY_PSQLOPY");
  // This tag joins two values: the number blank-filled to eight places, followed by the line of
  // business.
  EXPECT_TRUE(t.Seek("     123MCB"));
  t.Close();
}

}  // namespace
}  // namespace reference
