#include "claims/framework/headless_form_view.h"

#include <gtest/gtest.h>

#include "claims/framework/tests/sample_forms.h"

namespace claims::framework {
namespace {

class HeadlessFocus : public ::testing::Test {
 protected:
  HeadlessFocus() : view(testing::SampleClaimForm()) {
    for (const char* name : {"edtPcn", "edtTob", "edtPaidDate", "edtRevCd1"}) {
      const std::string n = name;
      view.setHandlers(n, [this, n] { log.push_back("enter " + n); },
                       [this, n] {
                         log.push_back("exit " + n);
                         if (exitHook) exitHook(n);
                       });
    }
  }
  HeadlessFormView view;
  std::vector<std::string> log;
  std::function<void(const std::string&)> exitHook;
};

// Clearing goes by the table's own controls, and by name for a control of
// another table (a copy of one of them, or one the view has not got).
TEST(HeadlessValues, ClearingEmptiesTheTextsAndTheSelectionOfTheControlsGiven) {
  const ControlTable& table = testing::SampleClaimForm();
  HeadlessFormView view(table);
  const ControlTable copy = table;
  ControlSpec stranger;
  stranger.name = "edtNotOnTheForm";
  for (const char* name : {"edtPcn", "edtTob", "edtPaidDate"}) view.setValue(name, "X");
  view.selectAll("edtTob");
  const ControlSpec* cleared[] = {table.find("edtPcn"), copy.find("edtTob"), &stranger};
  view.clearValues(cleared);
  EXPECT_EQ(view.shownText("edtPcn"), "");
  EXPECT_EQ(view.shownText("edtTob"), "");
  EXPECT_EQ(view.shownText("edtPaidDate"), "X");
  EXPECT_EQ(view.selectedAll(), "");
}

// Read by its spec, a control gives what its name gives: through the mask
// it has now, the first of a name for a copy, "" for one the view has not.
TEST(HeadlessValues, AControlReadByItsSpecGivesWhatItsNameGives) {
  ControlTable table;
  table.add({.name = "edtPhone", .cls = ControlClass::PhoneEdit});
  table.add({.name = "edtPcn", .cls = ControlClass::Edit});
  table.add({.name = "edtPcn", .cls = ControlClass::Edit, .caption = "second of the name"});
  HeadlessFormView view(table);
  const ControlTable copy = table;
  ControlSpec stranger;
  stranger.name = "edtNotOnTheForm";
  view.setValue("edtPhone", "(555) 123-4567");
  view.setValue("edtPcn", "PCN1");
  for (const ControlSpec* c : {&table.controls()[0], &table.controls()[1], &table.controls()[2],
                               &copy.controls()[1], static_cast<const ControlSpec*>(&stranger)})
    EXPECT_EQ(view.valueOf(*c), view.value(c->name)) << c->name;
  EXPECT_EQ(view.valueOf(table.controls()[1]), "PCN1");
  EXPECT_EQ(view.valueOf(stranger), "");
}

// Set by its spec a control takes what setting its name gives it (the first
// of a name for a copy, nothing for one the view has not), and a name read
// from a place that held another name a moment ago finds its own control.
TEST(HeadlessValues, AControlSetByItsSpecOrByANameReusedInPlaceGetsItsOwnText) {
  const ControlTable& table = testing::SampleClaimForm();
  HeadlessFormView view(table);
  const ControlTable copy = table;
  ControlSpec stranger;
  stranger.name = "edtNotOnTheForm";
  view.setValueOf(*table.find("edtPcn"), "P1");
  view.setValueOf(*copy.find("edtTob"), "131");
  view.setValueOf(stranger, "lost");
  EXPECT_EQ(view.value("edtPcn"), "P1");
  EXPECT_EQ(view.value("edtTob"), "131");
  EXPECT_FALSE(view.hasControl(stranger.name));
  std::string name = "edtPcn";
  view.setValue(name, "P2");
  const char* const place = name.data();
  name = "edtTob";
  ASSERT_EQ(name.data(), place);
  view.setValue(name, "111");
  EXPECT_EQ(view.value("edtPcn"), "P2");
  EXPECT_EQ(view.value("edtTob"), "111");
  name = "edtNone";
  EXPECT_FALSE(view.hasControl(name));
}

TEST_F(HeadlessFocus, ExitBeforeEnterAndNoEnterForAPulledBackFocus) {
  ASSERT_TRUE(view.setFocus("edtPcn"));
  ASSERT_TRUE(view.setFocus("edtTob"));
  ASSERT_TRUE(view.setFocus("edtTob"));  // no move, no events
  EXPECT_EQ(log, (std::vector<std::string>{"enter edtPcn", "exit edtPcn", "enter edtTob"}));
  log.clear();
  exitHook = [this](const std::string& n) {
    if (n == "edtTob") view.setFocus("edtTob");
  };
  view.setFocus("edtPaidDate");
  EXPECT_EQ(log, std::vector<std::string>{"exit edtTob"});
  EXPECT_EQ(view.activeControl(), "edtTob");
  log.clear();
  exitHook = [this](const std::string& n) {
    if (n == "edtTob") view.setFocus("edtPcn");  // the exit sends the focus elsewhere
  };
  view.setFocus("edtPaidDate");
  EXPECT_EQ(log, (std::vector<std::string>{"exit edtTob", "enter edtPcn"}));
  EXPECT_EQ(view.activeControl(), "edtPcn");
}

TEST_F(HeadlessFocus, PagesAndStatesDecideWhatTakesTheFocus) {
  EXPECT_EQ(view.currentPage("PageControl1"), "tabPatient");
  EXPECT_FALSE(view.setFocus("edtRevCd1"));
  view.showPage("tabLines");
  EXPECT_EQ(view.currentPage("PageControl1"), "tabLines");
  EXPECT_TRUE(view.setFocus("edtRevCd1"));
  view.setEnabled("edtRevCd2", false);
  EXPECT_FALSE(view.setFocus("edtRevCd2"));
  EXPECT_FALSE(view.visible("ancCondFirst"));  // anchors never show
  EXPECT_FALSE(view.setFocus("ancCondFirst"));
  EXPECT_FALSE(view.setFocus("noSuchControl"));
  EXPECT_EQ(view.value("lblLine2"), "2");
  EXPECT_EQ(view.colour("edtPcn"), kClWindow);
}

}  // namespace
}  // namespace claims::framework
