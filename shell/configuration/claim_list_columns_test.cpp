/*
 * Checks the catalogue, the column editor and the page that switches between layouts, with layouts
 * built in memory and no dialog. Small helpers reduce the editor's lists to descriptions, field
 * names or an index, so that a test can compare them in one line. The expected counts and widths
 * come from the catalogue table, so a change to its columns may need a change here.
 */
#include "shell/configuration/claim_list_columns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "common/text_util.h"

namespace shell::configuration {
namespace {

std::vector<std::string> descriptions(const ClaimListColumnEditor& e) {
  std::vector<std::string> out;
  for (const auto* c : e.available()) out.emplace_back(c->Description);
  return out;
}

std::vector<std::string> fields(const TClaimFieldList& list) {
  std::vector<std::string> out;
  for (const auto& c : list) out.push_back(c.FieldName);
  return out;
}

// Comparing with a string_view compares the text, not the pointers. A field that the view does not
// offer gives -1, which becomes a huge index once cast for Add, and Add then changes nothing.
int availableIndexOf(const ClaimListColumnEditor& e, std::string_view field) {
  for (std::size_t i = 0; i < e.available().size(); ++i) {
    if (e.available()[i]->FieldName == field) return static_cast<int>(i);
  }
  return -1;
}

TEST(ShellConfigurationClaimListColumns, CatalogueOfEachKind) {
  for (bool inst : {true, false}) {
    const auto& cat = ClaimListColumnCatalogue(inst);
    EXPECT_EQ(cat.size(), 58u);
    // The set drops repeats, so 58 names in it prove that no field name occurs twice within a
    // kind.
    std::set<std::string> names;
    for (const auto& c : cat) {
      names.insert(c.FieldName);
      EXPECT_TRUE(c.ViewMask == 15 || c.ViewMask == 13 || c.ViewMask == 9 || c.ViewMask == 0) << c.FieldName;
    }
    EXPECT_EQ(names.size(), 58u);
  }
  // Returns a copy of the entry. The field must exist in that kind, since the search result is
  // dereferenced directly.
  auto find = [](bool inst, std::string_view f) {
    const auto& cat = ClaimListColumnCatalogue(inst);
    return *std::find_if(cat.begin(), cat.end(), [&](const ClaimListColumn& c) { return c.FieldName == f; });
  };
  // C_BILLPROV has professional values of its own, so it shows both sides of the merge: width 14
  // here and 15 for institutional claims.
  EXPECT_STREQ(find(false, "C_BILLPROV").Description, "Billing Provider");
  EXPECT_EQ(find(false, "C_BILLPROV").Width, 14);
  EXPECT_EQ(find(true, "C_BILLPROV").Width, 15);
  EXPECT_EQ(find(false, "C_TOTUNITS").Width, 10);
  EXPECT_STREQ(find(true, "C_BILLNPI").Heading, "Provider NPI");
}

TEST(ShellConfigurationClaimListColumns, ViewsOfferTheirColumns) {
  ClaimListColumnEditor e;
  e.Load(true, kPreTransmitView, {});
  auto pre = descriptions(e);
  EXPECT_TRUE(std::is_sorted(pre.begin(), pre.end(), [](const std::string& a, const std::string& b) {
    return common::CompareTextAscii(a, b) < 0;
  }));
  EXPECT_EQ(std::count(pre.begin(), pre.end(), "Transmit Date"), 0);
  // State Code has mask 0, so no view offers it although the institutional catalogue holds it.
  EXPECT_EQ(std::count(pre.begin(), pre.end(), "State Code"), 0);
  EXPECT_EQ(std::count(pre.begin(), pre.end(), "Paid Date"), 0);
  e.Load(true, kTransmittedView, {});
  auto sent = descriptions(e);
  EXPECT_EQ(sent.size(), pre.size() + 6);  // the six columns of mask 13
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "Transmit Serial No"), 1);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "State Code"), 0);
  e.Load(true, kPaidView, {});
  // Paid Date and Paid Amount, the two columns of mask 9, come on top of the Transmitted ones: 57
  // against 55.
  EXPECT_EQ(e.available().size(), sent.size() + 2);
  EXPECT_EQ(ClaimListGroupCaption(kTransmittedView),
            " Claims List Field Selection && Order (Transmitted Claims View) ");
}

TEST(ShellConfigurationClaimListColumns, EditorOperations) {
  TClaimFieldList layout = {{"C_PCN", "PCN", 13, "PCN", 0},
                            {"STATUS", "Status", 6, "Status", 0},
                            {"STATUS_X", "Status", 9, "dup", 0},  // same description: skipped
                            {"C_LOB", "LOB", 5, "LOB", 0}};
  ClaimListColumnEditor e;
  e.Load(true, kPreTransmitView, layout);
  EXPECT_EQ(fields(e.selected()), (std::vector<std::string>{"C_PCN", "STATUS", "C_LOB"}));
  EXPECT_EQ(e.current(), ClaimListColumnEditor::kNone);
  EXPECT_FALSE(e.CanRemove());

  // Adding an existing field selects its line.
  EXPECT_EQ(e.Add(static_cast<std::size_t>(availableIndexOf(e, "STATUS"))), 1);
  EXPECT_EQ(e.selected().size(), 3u);
  // A new one is appended as a copy of its catalogue entry.
  EXPECT_EQ(e.Add(static_cast<std::size_t>(availableIndexOf(e, "C_PATDOB"))), 3);
  EXPECT_EQ(e.selected().back().Width, 11);
  EXPECT_EQ(e.selected().back().Heading, "DOB");
  // The new line is the last of four, at index 3, so it can move up but not down.
  EXPECT_FALSE(e.CanMoveDown());
  e.MoveUp();
  EXPECT_EQ(fields(e.selected()), (std::vector<std::string>{"C_PCN", "STATUS", "C_PATDOB", "C_LOB"}));
  EXPECT_EQ(e.current(), 2);
  e.Select(0);
  EXPECT_FALSE(e.CanMoveUp());
  e.MoveDown();
  EXPECT_EQ(fields(e.selected()), (std::vector<std::string>{"STATUS", "C_PCN", "C_PATDOB", "C_LOB"}));
  e.Select(3);
  e.Remove();
  EXPECT_EQ(e.current(), 2);
  EXPECT_EQ(fields(e.Save()), (std::vector<std::string>{"STATUS", "C_PCN", "C_PATDOB"}));
}

TEST(ShellConfigurationClaimListColumns, WidthAndHeadingEdits) {
  // C_PATDOB starts at 20 while its catalogue width is 11, so the cases show that a bad width goes
  // back to the catalogue value and not to the previous one. ZZ_LOCAL is in no catalogue and gets
  // 10.
  TClaimFieldList layout = {{"C_PATDOB", "Patient DOB", 20, "Born", 0}, {"ZZ_LOCAL", "Local Field", 7, "Loc", 0}};
  ClaimListColumnEditor e;
  e.Load(true, kPreTransmitView, layout);
  struct Case {
    int line;
    const char* typed;
    int expected;
  };
  const std::vector<Case> cases = {
      {0, "0", 0},   {0, "400", 400}, {0, " 25 ", 25}, {0, "401", 11}, {0, "abc", 11},
      {0, "-1", 11}, {0, "", 11},     {1, "abc", 10},  {1, "12x", 10},
  };
  for (const auto& c : cases) {
    e.Select(c.line);
    e.StoreWidthAndHeading(c.typed, "New Heading");
    EXPECT_EQ(e.selected()[static_cast<std::size_t>(c.line)].Width, c.expected) << c.typed;
    EXPECT_EQ(e.CurrentHeading(), "New Heading");
  }
}

TEST(ShellConfigurationClaimListColumns, PageKeepsEachViewWhenSwitching) {
  ClaimListLayouts layouts;
  layouts[0][kPreTransmitView] = {{"C_PCN", "PCN", 13, "PCN", 0}};
  layouts[1][kTransmittedView] = {{"C_LOB", "LOB", 5, "LOB", 0}};
  ClaimListPage page(layouts);
  page.ChangeView(kPaidView);  // before the first activation: nothing
  EXPECT_EQ(page.view(), kPreTransmitView);
  page.Activate();
  EXPECT_EQ(page.editor().current(), 0);
  // A width typed and then the view switched: the width is kept.
  page.editor().StoreWidthAndHeading("30", "P.C.N.");
  page.ChangeView(kTransmittedView);
  EXPECT_EQ(layouts[0][kPreTransmitView][0].Width, 30);
  EXPECT_EQ(layouts[0][kPreTransmitView][0].Heading, "P.C.N.");
  // The institutional Transmitted layout starts empty, so this column becomes its single line,
  // which ChangeKind must store before it loads the professional layout.
  page.editor().Add(0);
  page.ChangeKind(false);
  EXPECT_EQ(layouts[0][kTransmittedView].size(), 1u);
  EXPECT_EQ(page.view(), kTransmittedView);
  EXPECT_EQ(fields(page.editor().selected()), (std::vector<std::string>{"C_LOB"}));
  page.editor().Select(0);
  page.editor().Remove();
  // Until this call the removal exists in the editor alone, and the layout still holds C_LOB.
  page.SaveShown();
  EXPECT_TRUE(layouts[1][kTransmittedView].empty());
}

}  // namespace
}  // namespace shell::configuration
