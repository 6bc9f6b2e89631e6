// Owner-drawn list rows: a check picture and text columns at fixed offsets,
// on the window colours, with the item height the lists share (the height
// of "A Test String" plus 2 pixels).
#pragma once

#include <QPixmap>
#include <QString>
#include <QStyledItemDelegate>
#include <functional>
#include <vector>

class QFontMetrics;

namespace core::gui {

enum class CheckBoxPicture { Off, On, OnGray };

// A 13-pixel box, empty, ticked or ticked in grey; its olive (128, 128, 0)
// areas are transparent, so they show the row's background.
QPixmap CheckBoxPixmap(CheckBoxPicture picture);

int OwnerDrawnItemHeight(const QFontMetrics& metrics);

struct OwnerDrawnColumn {
  int left = 0;  // from the row's left edge
  QString text;
  int width = -1;  // -1: to the row's right edge
};

struct OwnerDrawnRow {
  const QPixmap* picture = nullptr;  // drawn at pictureLeft, centred vertically
  int pictureLeft = 3;
  std::vector<OwnerDrawnColumn> columns;
  int textTop = 0;  // pixels below the row's top
  bool grayText = false;
};

// Paints each row as `describe` gives it; always unselected, with a focus
// rectangle on the focused row.
class OwnerDrawnRowPainter : public QStyledItemDelegate {
 public:
  using Describe = std::function<OwnerDrawnRow(int row)>;
  OwnerDrawnRowPainter(int itemHeight, Describe describe, QObject* parent);

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  int height_;
  Describe describe_;
};

}  // namespace core::gui
