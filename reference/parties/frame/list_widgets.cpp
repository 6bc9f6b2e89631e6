/*
 * Builds buttons, radio buttons and list grids with shared settings. The parent passed in owns the
 * widget and deletes it, so callers do not; captions and names are read as Latin-1.
 */
#include "reference/parties/frame/list_widgets.h"

#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace reference::parties::frame {

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromLatin1(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  return b;
}

QRadioButton* MakeRadio(QWidget* parent, const char* name, const char* caption) {
  auto* r = new QRadioButton(QString::fromLatin1(caption), parent);
  r->setObjectName(QString::fromLatin1(name));
  return r;
}

// A click selects a whole row, one at a time, and cells cannot be edited in place.
QTableView* MakeListGrid(QWidget* parent, const char* name) {
  auto* grid = new QTableView(parent);
  grid->setObjectName(QString::fromLatin1(name));
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setTabKeyNavigation(false);
  grid->verticalHeader()->hide();
  // Row height follows the font in whole numbers: a font height of 15 gives 18 plus 4, so 22.
  grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() * 120 / 100 + 4);
  grid->horizontalHeader()->setStretchLastSection(true);
  return grid;
}

}  // namespace reference::parties::frame
