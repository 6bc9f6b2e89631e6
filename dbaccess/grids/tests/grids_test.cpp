/*
 * Drives the grids and the dictionary panel as a user would, by triggering scroll bar actions and
 * selecting list rows, and checks what the handlers, models and files show afterwards. GridsScroll
 * covers the message grid over 200 records in memory, and a separate test repeats the scroll over
 * a table set with 300 records. The remaining tests cover the grid without scroll bars and the
 * panel's path from loading a dictionary to updating one table. The test application has to exist
 * before a widget is made, so each test or its fixture calls testApp first.
 */
#include <gtest/gtest.h>

#include <QListWidget>
#include <QLabel>
#include <QScrollBar>

#include <stdexcept>
#include <string>
#include <vector>

#include "dbaccess/datasets/cb_tableset.h"
#include "dbaccess/gridmodel/cb_grid_model.h"
#include "dbaccess/grids/cb_dictionary_panel.h"
#include "dbaccess/grids/mem_dataset_model.h"
#include "dbaccess/grids/rwt_grid.h"
#include "dbaccess/memdataset/mem_dataset.h"
#include "dbaccess/tests/fixture.h"
#include "platform/paths/paths.h"
#include "platform/qtgui/test_app.h"

namespace dbaccess::grids {
namespace {

using memdataset::TMemDataSet;
using memdataset::TMemFieldType;

// A message grid over a memory dataset of 200 records, shown with row 0 current. Tests that need a
// log of the handler calls turn it on with Record.
class GridsScroll : public ::testing::Test {
protected:
    void SetUp() override {
        platform::testing::testApp();
        ds.FieldsDefinition = {{"N", TMemFieldType::ftInteger, 0, false}, {"NAME", TMemFieldType::ftString, 10, false}};
        ds.SetOrderBy("NAME");
        ds.Open();
        for (int i = 0; i < 200; ++i) {
            ds.Append();
            ds.SetValue("N", i);
            // Starting at 1000 keeps the numbers four digits wide, so text order equals number
            // order and row i holds N = i. With bare numbers R10 would sort before R2.
            ds.SetValue("NAME", "R" + std::to_string(1000 + i));
            ds.Post();
        }
        model.Reset();
        grid.setModel(&model);
        grid.resize(300, 200);
        grid.show();
        // VScroll counts from the current row, and without one the before handler would record -1
        // as the old row.
        grid.setCurrentIndex(model.index(0, 0));
    }
    // One handler call: which of the two handlers ran, the scroll code it got, and the row that
    // was current at that moment.
    struct Seen {
        bool before;
        int code, row;
    };
    void Record() {
        grid.OnBeforeVScroll = [this](TwwDBMessageGrid* g, const TWMScroll& m) {
            seen.push_back({true, m.ScrollCode, g->CurrentRow()});
        };
        grid.OnAfterVScroll = [this](TwwDBMessageGrid* g, const TWMScroll& m) {
            seen.push_back({false, m.ScrollCode, g->CurrentRow()});
        };
    }

    // Members are initialised in declaration order, so this must stay above grid; SetUp runs only
    // after all members exist.
    bool app_ = (platform::testing::testApp(), true);  // before any widget
    platform::RecordingInteraction ui;
    platform::ScopedInteraction scope{ui};
    TMemDataSet ds;
    // The order matters here too: the model takes the address of ds, and the grid, declared after
    // both, is destroyed before the model it shows.
    TMemDataSetModel model{&ds};
    TwwDBMessageGrid grid;
    std::vector<Seen> seen;
};

TEST_F(GridsScroll, BeforeOnOldRowAfterOnNewRow) {
    Record();
    struct Case {
        QAbstractSlider::SliderAction action;
        int code;
        int from, to;  // -1 = a page away, -2 = the last row
    } cases[] = {
        {QAbstractSlider::SliderSingleStepAdd, SB_LINEDOWN, 0, 1},
        {QAbstractSlider::SliderSingleStepSub, SB_LINEUP, 1, 0},
        {QAbstractSlider::SliderSingleStepSub, SB_LINEUP, 0, 0},
        {QAbstractSlider::SliderPageStepAdd, SB_PAGEDOWN, 0, -1},
        {QAbstractSlider::SliderToMaximum, SB_BOTTOM, -1, -2},
        {QAbstractSlider::SliderToMinimum, SB_TOP, -2, 0},
    };
    // Each case starts on the row where the one before ended, so the order of the table matters.
    // The rows run 0 to 1, back to 0, 0 again because the move to -1 is clamped, a page down, the
    // last row and then the first.
    int prevTo = 0;
    for (const auto& c : cases) {
        seen.clear();
        grid.verticalScrollBar()->triggerAction(c.action);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_TRUE(seen[0].before);
        EXPECT_EQ(seen[0].code, c.code);
        EXPECT_EQ(seen[0].row, prevTo);
        EXPECT_FALSE(seen[1].before);
        // The page length depends on the row height in use, so for -1 the row reached is taken as
        // the target and only has to lie beyond 1. For -2 the target is 199, the last of 200 rows.
        const int to = c.to == -2 ? 199 : (c.to == -1 ? seen[1].row : c.to);
        if (c.to == -1) {
            EXPECT_GT(to, 1);
        }
        EXPECT_EQ(seen[1].row, to) << c.code;
        prevTo = to;
    }
    // The bar follows the grid's row.
    grid.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(grid.verticalScrollBar()->value(), grid.verticalScrollBar()->maximum());
}

// A throwing before handler must leave row 0 current, the bar at its old value and the after
// handler uncalled, with the exception's text shown once.
TEST_F(GridsScroll, AFailingBeforeHandlerStopsTheScroll) {
    int after = 0;
    grid.OnBeforeVScroll = [](TwwDBMessageGrid*, const TWMScroll&) { throw std::runtime_error("No scrolling now"); };
    grid.OnAfterVScroll = [&](TwwDBMessageGrid*, const TWMScroll&) { ++after; };
    const int value = grid.verticalScrollBar()->value();
    grid.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(grid.CurrentRow(), 0);
    EXPECT_EQ(grid.verticalScrollBar()->value(), value);
    EXPECT_EQ(after, 0);
    ASSERT_EQ(ui.texts().size(), 1u);
    // The exception's text has no full stop; the one expected here is added on the way to the
    // message.
    EXPECT_EQ(ui.texts()[0], "No scrolling now.");
}

TEST_F(GridsScroll, WithoutHandlersTheGridScrollsTheSame) {
    grid.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    grid.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(grid.CurrentRow(), 2);
    // The current column is still 0, which is N, so row 2 reads 2.
    EXPECT_EQ(model.data(grid.currentIndex()).toString(), QStringLiteral("2"));
    // Called directly, without the scroll bar. Pos is the target row itself and not a distance, so
    // the grid goes from row 2 to row 150.
    grid.VScroll({SB_THUMBPOSITION, 150});
    EXPECT_EQ(grid.CurrentRow(), 150);
}

TEST(GridsRwt, HasNoScrollBarsAndShowsTheDatasetView) {
    platform::testing::testApp();
    TMemDataSet ds;
    ds.FieldsDefinition = {{"P_G_LNAME", TMemFieldType::ftString, 60, false}, {"RECNO", TMemFieldType::ftInteger, 0, false}};
    ds.SetOrderBy("P_G_LNAME");
    ds.Open();
    for (const char* n : {"SMITH", "ADAMS"}) {
        ds.Append();
        ds.SetValue("P_G_LNAME", std::string(n));
        ds.SetValue("RECNO", 1);
        ds.Post();
    }
    TMemDataSetModel model(&ds);
    TRwtDBGrid grid;
    grid.setModel(&model);
    EXPECT_EQ(grid.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(grid.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("P_G_LNAME"));
    // SMITH was appended first, so ADAMS in row 0 shows that the model follows the dataset's order
    // and not the order of appending.
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("ADAMS"));
}

class GridsOverTableSet : public testing::DbFixture {};

// Repeats the scroll with a model over a table set, where the jump to the bottom has to reach the
// last record however many rows were loaded before.
TEST_F(GridsOverTableSet, ScrollsThroughTheLazyModel) {
    platform::testing::testApp();
    CreateTables({"Claims"});
    {
        // The claims are written and the table closed before the table set opens the same alias.
        auto t = MakeTable("CLAIMS");
        t->Open();
        for (int i = 1; i <= 300; ++i) AddClaim(*t, i, "N" + std::to_string(i));
        t->Close();
    }
    TCBTableSet ds;
    ds.SetDataBaseName("cdbTest");
    ds.SetFileAlias("CLAIMS");
    ds.Open();
    gridmodel::TCBGridModel model(&ds);
    model.SetColumns({"CLAIM", "NAME"});
    TwwDBMessageGrid grid;
    grid.setModel(&model);
    grid.resize(300, 200);
    grid.show();
    grid.setCurrentIndex(model.index(0, 0));
    std::vector<int> rows;
    grid.OnBeforeVScroll = [&](TwwDBMessageGrid* g, const TWMScroll&) { rows.push_back(g->CurrentRow()); };
    grid.OnAfterVScroll = [&](TwwDBMessageGrid* g, const TWMScroll&) { rows.push_back(g->CurrentRow()); };
    grid.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    grid.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    // The rows come in before and after pairs: a line down goes from 0 to 1, and the jump to the
    // end from 1 to 299.
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 1, 299}));
    // Claims are numbered from 1, so row 299 holds claim 300.
    EXPECT_EQ(model.data(grid.currentIndex()).toString(), QStringLiteral("300"));
    ds.Close();
}

class GridsDictionaryPanel : public testing::DbFixture {};

TEST_F(GridsDictionaryPanel, SelectAndUpdateFromThePanel) {
    platform::testing::testApp();
    // PEOPLE is defined first and the descriptions differ in case, so neither file order nor a
    // case-sensitive sort would put animals on top.
    WriteFile("Stru.txt", "DEFINEFILE('PEOPLE')\nDESCRIPTION('People')\nDEFINEFIELD('NAME','C',10,0)\n"
                          "DEFINEFILE('ANIMALS')\nDESCRIPTION('animals')\nDEFINEFIELD('KIND','C',5,0)\n");
    TCBDataDictionary dict("CBDataDictionary1");
    dict.SetDataBaseName("cdbTest");
    std::vector<std::string> errors;
    dict.OnFileException = [&](const std::exception& e) { errors.push_back(e.what()); };
    TCBDataDictionaryPanel panel(dict);
    EXPECT_EQ(panel.Header()->text(), QStringLiteral("Select Files"));
    // The panel's constructor has set this callback, so it is saved and wrapped. The wrapper lets
    // the panel show the text and then reads the label back, so lines holds what was displayed and
    // not merely what was passed.
    auto shown = dict.MessagePanel;
    std::vector<std::string> lines;
    dict.MessagePanel = [&](const std::string& text) {
        shown(text);
        lines.push_back(panel.MessagePanel()->text().toStdString());
    };
    panel.LoadDictionary();
    ASSERT_EQ(panel.List()->count(), 2);
    EXPECT_EQ(panel.List()->item(0)->text(), QStringLiteral("animals"));  // sorted without regard to case
    // Row 1 is People. Only the list is touched here, so UpdateStructures has to carry the pick
    // over to the dictionary.
    panel.List()->item(1)->setSelected(true);
    panel.UpdateStructures();
    EXPECT_TRUE(errors.empty());
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Checking: People ...");
    EXPECT_EQ(lines[1], "Updating: People ...");
    // The run ends with an empty text, which leaves the label blank.
    EXPECT_EQ(lines.back(), "");
    EXPECT_EQ(panel.MessagePanel()->text(), QString());
    // Only the selected description gets its table file; ANIMALS was defined as well but not
    // picked.
    EXPECT_TRUE(platform::fileExists(dir + "PEOPLE.DBF"));
    EXPECT_FALSE(platform::fileExists(dir + "ANIMALS.DBF"));
    // Selection by description from the panel.
    panel.ClearSelection();
    // Both selections were just cleared, so row 0 being selected can only come from this call.
    EXPECT_TRUE(panel.SelectDescription("animals"));
    EXPECT_TRUE(panel.List()->item(0)->isSelected());
    EXPECT_FALSE(panel.List()->item(1)->isSelected());
    EXPECT_FALSE(panel.SelectDescription("nothing"));
}

}  // namespace
}  // namespace dbaccess::grids
