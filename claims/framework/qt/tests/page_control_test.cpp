// The page control whose form draws its tabs: the captions come from the
// form when painted, centred 3 pixels below the tab's top, and each tab is
// as wide as its caption.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "claims/framework/qt/page_control.h"
#include "platform/qtgui/test_app.h"

namespace claims::framework::qt {
namespace {

class DrawnTabs : public ::testing::Test {
 protected:
  // Before the fixture's page control is made.
  static void SetUpTestSuite() { platform::testing::testApp(); }
  void SetUp() override {
    for (const char* name : {"tabLineDetail", "tabLineDetailExt", "tabLineCOB", "tabLineLocal"}) {
      auto* page = new QWidget;
      page->setObjectName(QString::fromLatin1(name));
      pages.addTab(page, QStringLiteral("Designed (Line 99)"));
    }
    pages.resize(900, 200);
    pages.show();  // the bar lays its tabs out in the room it has
  }
  // The form's rule: the line pages name the line when one is current.
  std::string caption(std::string_view page) const {
    if (page == "tabLineDetail") return "Line Item Details";
    if (page == "tabLineLocal") return "";  // no caption of the form: the tab's own
    const std::string base = page == "tabLineCOB" ? "MSP/COB" : "Extended Details";
    return line < 0 ? base : base + " (Line " + std::to_string(line + 1) + ")";
  }
  QImage drawn() {
    pages.show();
    QImage image(pages.drawnTabs().size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    pages.drawnTabs().render(&image);
    return image;
  }

  PageControl pages;
  int line = -1;
};

TEST_F(DrawnTabs, TheFormsCaptionsAreDrawnCentredAndSizeTheirTabs) {
  EXPECT_EQ(OwnerDrawnPagesOf(pages.widget(1)), nullptr);  // the style's tabs until the form draws
  pages.setDrawTab([this](std::string_view page) { return caption(page); });
  EXPECT_EQ(OwnerDrawnPagesOf(pages.widget(1)), &pages);
  struct Case {
    int line;
    const char* ext;
    const char* cob;
  };
  const Case cases[] = {{-1, "Extended Details", "MSP/COB"}, {2, "Extended Details (Line 3)", "MSP/COB (Line 3)"}};
  const DrawnTabBar& bar = pages.drawnTabs();
  const QFontMetrics metrics(bar.font());
  for (const Case& k : cases) {
    line = k.line;
    pages.repaintTabs();
    EXPECT_EQ(bar.drawnCaption(0).toStdString(), "Line Item Details");
    EXPECT_EQ(bar.drawnCaption(1).toStdString(), k.ext);
    EXPECT_EQ(bar.drawnCaption(2).toStdString(), k.cob);
    EXPECT_EQ(bar.tabText(1).toStdString(), "Designed (Line 99)");  // the tab's own text stays as designed
    EXPECT_EQ(bar.drawnCaption(3).toStdString(), "Designed (Line 99)");
    for (int i = 0; i < bar.count(); ++i) {
      const QRect r = bar.tabRect(i);
      const int width = metrics.horizontalAdvance(bar.drawnCaption(i));
      EXPECT_GE(r.width(), width) << i;
      EXPECT_EQ(bar.captionOrigin(i), QPoint(r.left() + (r.width() - width) / 2, r.top() + 3)) << i;
    }
  }
}

// Too narrow for its tabs, the bar keeps every tab in view, the last page
// hidden or not, and shortens the captions it draws.
TEST_F(DrawnTabs, ANarrowBarKeepsEveryTabInViewAndShortensTheCaptions) {
  pages.setDrawTab([this](std::string_view page) { return caption(page); });
  line = 2;
  for (const bool lastHidden : {false, true}) {
    SCOPED_TRACE(lastHidden);
    pages.setTabVisible(3, !lastHidden);
    pages.resize(240, 200);
    pages.setCurrentIndex(2);
    pages.repaintTabs();
    QApplication::processEvents();
    const DrawnTabBar& bar = pages.drawnTabs();
    for (int i = 0; i < bar.count(); ++i) {
      if (!bar.isTabVisible(i)) continue;
      const QRect r = bar.tabRect(i);
      EXPECT_TRUE(bar.rect().contains(r)) << i << " at " << r.left() << "+" << r.width();
      EXPECT_LE(bar.fontMetrics().horizontalAdvance(bar.shownCaption(i)), r.width()) << i;
    }
    EXPECT_TRUE(bar.shownCaption(1).endsWith(QChar(0x2026))) << bar.shownCaption(1).toStdString();
  }
}

TEST_F(DrawnTabs, APaintDrawsTheCaptionOfTheMomentNotTheTabText) {
  pages.setDrawTab([this](std::string_view page) { return caption(page); });
  line = 2;
  pages.repaintTabs();
  const QImage third = drawn();
  line = 3;
  pages.repaintTabs();
  const QImage fourth = drawn();
  EXPECT_NE(third, fourth);
  line = 2;
  pages.repaintTabs();
  EXPECT_EQ(drawn(), third);
}

}  // namespace
}  // namespace claims::framework::qt
