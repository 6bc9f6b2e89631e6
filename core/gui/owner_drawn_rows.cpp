/*
 * Draws the check box pictures and the rows of owner-drawn lists. For each row, paint asks the
 * describe callback for the content, then lays down background, picture, text columns and focus
 * rectangle in that order, so later parts lie on top. The row height is fixed when the painter is
 * made.
 */
#include "core/gui/owner_drawn_rows.h"

#include <QBitmap>
#include <QFontMetrics>
#include <QPainter>
#include <utility>

namespace core::gui {

QPixmap CheckBoxPixmap(CheckBoxPicture picture) {
  const QColor olive(0x80, 0x80, 0x00);
  const QColor ink = picture == CheckBoxPicture::OnGray ? QColor(0x80, 0x80, 0x80) : QColor(Qt::black);
  QImage image(13, 13, QImage::Format_RGB32);
  image.fill(olive);
  QPainter p(&image);
  p.setPen(ink);
  p.setBrush(Qt::white);
  // A one-pixel outline reaches one pixel past the given size, so 12 by 12 covers the 13-pixel
  // image.
  p.drawRect(0, 0, 12, 12);
  if (picture != CheckBoxPicture::Off) {
    p.setPen(QPen(ink, 2));
    p.drawLine(3, 6, 5, 9);
    p.drawLine(5, 9, 10, 3);
  }
  p.end();
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setMask(pixmap.createMaskFromColor(olive));
  return pixmap;
}

int OwnerDrawnItemHeight(const QFontMetrics& metrics) {
  return metrics.boundingRect(QStringLiteral("A Test String")).height() + 2;
}

OwnerDrawnRowPainter::OwnerDrawnRowPainter(int itemHeight, Describe describe, QObject* parent)
    : QStyledItemDelegate(parent), height_(itemHeight), describe_(std::move(describe)) {}

QSize OwnerDrawnRowPainter::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return {option.rect.width(), height_};
}

void OwnerDrawnRowPainter::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QRect r = option.rect;
  // Without a callback the row is blank but still gets its background and focus rectangle.
  const OwnerDrawnRow row = describe_ ? describe_(index.row()) : OwnerDrawnRow{};
  const QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
  p->save();
  p->fillRect(r, option.palette.color(group, QPalette::Base));
  if (row.picture) {
    // The added 1 rounds an odd gap up: a 13-pixel picture in a 20-pixel row starts at (20 - 13 +
    // 1) / 2 = 4.
    p->drawPixmap(r.left() + row.pictureLeft, r.top() + (r.height() - row.picture->height() + 1) / 2, *row.picture);
  }
  const QColor text = row.grayText ? option.palette.color(QPalette::Disabled, QPalette::Text)
                                   : option.palette.color(group, QPalette::Text);
  p->setPen(text);
  p->setFont(option.font);
  for (const auto& c : row.columns) {
    // A negative width runs to the right edge: in a 200-pixel row a column at 30 gets 170.
    const int width = c.width < 0 ? r.width() - c.left : c.width;
    p->drawText(QRect(r.left() + c.left, r.top() + row.textTop, width, r.height() - row.textTop),
                Qt::AlignLeft | Qt::AlignTop, c.text);
  }
  if (option.state & QStyle::State_HasFocus) {
    p->setPen(QPen(option.palette.color(group, QPalette::Text), 1, Qt::DotLine));
    // Shrunk by one pixel so that the outline's right and bottom lines stay inside the row.
    p->drawRect(r.adjusted(0, 0, -1, -1));
  }
  p->restore();
}

}  // namespace core::gui
