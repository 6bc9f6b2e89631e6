// The window tests' check of cut texts finds what a user would see cut, on
// every page, and nothing where the texts fit.
#include "platform/qtgui/cut_texts.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "platform/qtgui/test_app.h"

namespace platform::testing {
namespace {

// Tells whether an entry is about the named widget. Entries begin with the object name and a
// space, so the match is tied to position 0, and the added space keeps a name from matching a
// longer one that starts with it.
bool Names(const std::vector<std::string>& cut, const std::string& name) {
  for (const std::string& e : cut)
    if (e.rfind(name + " ", 0) == 0) return true;
  return false;
}

TEST(CutTexts, FindsEachKindOfCutTextOnEveryPageAndPassesWhatFits) {
  testApp();
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* tabs = new QTabWidget(&window);
  layout->addWidget(tabs);
  auto* first = new QWidget;
  auto* second = new QWidget;
  tabs->addTab(first, QStringLiteral("First"));
  tabs->addTab(second, QStringLiteral("Second"));
  // The fixed width keeps the layout from widening the widget to its size hint, which would leave
  // nothing cut.
  const auto place = [](QWidget* w, int width) {
    w->setFixedWidth(width);
    return w;
  };
  auto* firstGrid = new QGridLayout(first);
  // The ampersand marks a mnemonic and must not be counted: only "Name" is measured.
  auto* fits = new QLabel(QStringLiteral("&Name"), first);
  fits->setObjectName(QStringLiteral("fits"));
  firstGrid->addWidget(fits, 0, 0);
  auto* label = new QLabel(QStringLiteral("Facility Name"), first);
  label->setObjectName(QStringLiteral("label"));
  firstGrid->addWidget(place(label, 30), 1, 0);
  auto* radio = new QRadioButton(QStringLiteral("Institutional"), first);
  radio->setObjectName(QStringLiteral("radio"));
  firstGrid->addWidget(place(radio, 40), 2, 0);
  auto* secondGrid = new QGridLayout(second);
  auto* check = new QCheckBox(QStringLiteral("Professional"), second);
  check->setObjectName(QStringLiteral("check"));
  secondGrid->addWidget(place(check, 40), 0, 0);
  auto* button = new QPushButton(QStringLiteral("Save With &Errors"), second);
  button->setObjectName(QStringLiteral("button"));
  secondGrid->addWidget(place(button, 40), 1, 0);
  auto* table = new QTableView(second);
  table->setObjectName(QStringLiteral("table"));
  // The view does not own its model, so the model must outlive the checks below; the model owns
  // the items set on it.
  QStandardItemModel model(1, 2);
  model.setHorizontalHeaderLabels({QStringLiteral("ICD10 Code"), QStringLiteral("LOB")});
  model.setItem(0, 0, new QStandardItem(QStringLiteral("E119")));
  model.setItem(0, 1, new QStandardItem(QStringLiteral("<ALL>")));
  table->setModel(&model);
  // Twenty pixels are too few for both the header title and "E119", while 300 leave "<ALL>" ample
  // room, so one table gives a cut and an uncut column.
  table->setColumnWidth(0, 20);
  table->setColumnWidth(1, 300);
  secondGrid->addWidget(table, 2, 0);
  // Two radio buttons a fixed row lays over each other.
  auto* row = new QWidget(second);
  row->setFixedWidth(60);
  auto* rowLayout = new QHBoxLayout(row);
  auto* left = new QRadioButton(QStringLiteral("Institutional"), row);
  left->setObjectName(QStringLiteral("left"));
  auto* right = new QRadioButton(QStringLiteral("Professional"), row);
  right->setObjectName(QStringLiteral("right"));
  // Minimum widths at the size hints stop the layout from shrinking the buttons, so in a 60 pixel
  // row they must overlap. Both have the row as parent, as the overlap check compares siblings
  // only.
  left->setMinimumWidth(left->sizeHint().width());
  right->setMinimumWidth(right->sizeHint().width());
  rowLayout->addWidget(left);
  rowLayout->addWidget(right);
  secondGrid->addWidget(row, 3, 0);
  window.resize(500, 400);
  // Header titles are checked only while the header is really visible, which needs a shown window.
  window.show();

  const std::vector<std::string> cut = CutTexts(&window);
  for (const char* name : {"label", "radio", "check", "button"}) EXPECT_TRUE(Names(cut, name)) << name;
  EXPECT_FALSE(Names(cut, "fits"));
  // Header and cell entries all carry the table's name, so they are told apart by their quoted
  // text.
  bool header = false, cell = false, lob = false;
  for (const std::string& e : cut) {
    header = header || e.find("\"header ICD10 Code\"") != std::string::npos;
    cell = cell || e.find("\"E119\"") != std::string::npos;
    lob = lob || e.find("<ALL>") != std::string::npos;
  }
  EXPECT_TRUE(header);
  EXPECT_TRUE(cell);
  EXPECT_FALSE(lob);
  EXPECT_NE(std::find(cut.begin(), cut.end(), "left overlaps right"), cut.end());
  EXPECT_EQ(tabs->currentIndex(), 0);  // the page on show is put back

  // With room for every text, the same window must give an empty list; each entry left is reported
  // as its own failure.
  for (QWidget* w : std::initializer_list<QWidget*>{label, radio, check, button}) w->setFixedWidth(300);
  table->setColumnWidth(0, 200);
  row->setFixedWidth(400);
  for (const std::string& e : CutTexts(&window)) ADD_FAILURE() << e;
}

}  // namespace
}  // namespace platform::testing
