// Owner-drawn rows: the centring rule and the selection a list may show.
#include "core/gui/owner_drawn_rows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>

#include "platform/qtgui/test_app.h"

namespace core::gui {
namespace {

// The offset is half the space left over by the height of "Aj", with halves rounded up: 4 spare
// pixels give 2, and 3 give 1.5, so 2 as well. Passing 4 to the item height yields 2 more than the
// plain form, which adds 2 itself.
TEST(OwnerDrawnRows, TextIsCentredByTheHeightOfAjRounded) {
  platform::testing::testApp();
  const QFontMetrics fm(QApplication::font());
  const int text = fm.boundingRect(QStringLiteral("Aj")).height();
  EXPECT_EQ(OwnerDrawnTextTop(text, fm), 0);
  EXPECT_EQ(OwnerDrawnTextTop(text + 4, fm), 2);
  EXPECT_EQ(OwnerDrawnTextTop(text + 3, fm), 2);  // 1.5 rounds up
  EXPECT_EQ(OwnerDrawnItemHeight(fm, 4), OwnerDrawnItemHeight(fm) + 2);
}

TEST(OwnerDrawnRows, ASelectedRowShowsTheHighlightOnlyWhereTheListShowsSelection) {
  platform::testing::testApp();
  for (const bool show : {false, true}) {
    QListWidget list;
    list.resize(200, 80);
    list.addItems({QStringLiteral("one"), QStringLiteral("two")});
    // A view does not own its delegate, so the list is made the parent that frees it.
    auto* painter = new OwnerDrawnRowPainter(
        20, [](int) { return OwnerDrawnRow{}; }, &list);
    painter->setShowSelection(show);
    list.setItemDelegate(painter);
    list.setCurrentRow(0);
    list.show();
    QApplication::processEvents();
    const QImage image = list.viewport()->grab().toImage();
    const QColor expected = list.palette().color(QPalette::Normal, show ? QPalette::Highlight : QPalette::Base);
    // The point (100, 10) lies inside the 20-pixel first row, clear of its edges, and the row has
    // no text to cover it.
    EXPECT_EQ(image.pixelColor(100, 10), expected) << show;
  }
}

}  // namespace
}  // namespace core::gui
