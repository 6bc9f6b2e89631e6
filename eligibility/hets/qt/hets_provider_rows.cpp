/*
 * Builds and installs the painted rows of two provider lists. The row builders turn one entry into
 * a text top and columns measured with the metrics they are given. The Draw functions fix the row
 * height once, then set a delegate whose callback runs a builder for the row asked for. Those
 * callbacks hold references to the widget and, for the preferences list, to the caller's vector,
 * so both must outlive the painting.
 */
#include "eligibility/hets/qt/hets_provider_rows.h"

#include <QAbstractItemView>
#include <algorithm>
#include <QComboBox>
#include <QListWidget>

#include "platform/qttext/qttext.h"

namespace eligibility::hets::qt {

namespace {
// Columns are placed from these samples, not from the entry's own text, so they line up from row
// to row.
const QString kNumberSample = QStringLiteral("9999999999");
const QString kTypeSample = QStringLiteral("Type = Provider");
}  // namespace

// The limit is exclusive: 96 still adds 2, 97 adds 4.
int ProviderItemHeight(const QFontMetrics& metrics, int logicalDpi) {
  return core::gui::OwnerDrawnItemHeight(metrics, logicalDpi > 96 ? 4 : 2);
}

core::gui::OwnerDrawnRow ProviderComboRow(const QString& npi, const QFontMetrics& metrics, int itemHeight) {
  core::gui::OwnerDrawnRow r;
  r.textTop = core::gui::OwnerDrawnTextTop(itemHeight, metrics);
  r.columns = {{2, npi}};
  return r;
}

core::gui::OwnerDrawnRow ProviderListRow(const TPreferredProviderInfo& provider, const QFontMetrics& metrics,
                                         int itemHeight) {
  const int number = metrics.horizontalAdvance(kNumberSample);
  // With samples 70 and 90 pixels wide, type starts at 90 and psychiatric at 192, 12 pixels past
  // the end of the sample type text.
  const int type = number + 20, psychiatric = number + metrics.horizontalAdvance(kTypeSample) + 32;
  core::gui::OwnerDrawnRow r;
  // The top is truncated here, not rounded.
  r.textTop = std::max(0, (itemHeight - metrics.boundingRect(QStringLiteral("Aj")).height()) / 2);
  r.columns = {{2, platform::fromAnsi(provider.NPI), type - 2},
               {type, platform::fromAnsi(ProviderTypeText(provider.ProviderType)), psychiatric - type},
               {psychiatric, platform::fromAnsi(PsychiatricText(provider.PsychiatricData))}};
  return r;
}

void DrawProviderComboRows(QComboBox& combo) {
  QAbstractItemView* view = combo.view();
  const int height = ProviderItemHeight(view->fontMetrics(), combo.logicalDpiY());
  auto* painter = new core::gui::OwnerDrawnRowPainter(
      height, [&combo, view, height](int row) {
        return ProviderComboRow(combo.itemText(row), view->fontMetrics(), height);
      },
      &combo);
  painter->setShowSelection(true);
  combo.setItemDelegate(painter);
}

void DrawProviderListRows(QListWidget& list, const PreferredProviderList& items) {
  const int height = ProviderItemHeight(list.fontMetrics(), list.logicalDpiY());
  auto* painter = new core::gui::OwnerDrawnRowPainter(
      height,
      [&list, &items, height](int row) {
        // A row with no entry in the vector gets no columns instead of an out-of-range read.
        if (row < 0 || static_cast<std::size_t>(row) >= items.size()) return core::gui::OwnerDrawnRow{};
        return ProviderListRow(items[static_cast<std::size_t>(row)], list.fontMetrics(), height);
      },
      &list);
  painter->setShowSelection(true);
  list.setItemDelegate(painter);
  // Holds because the painter was given one fixed height; the view may then measure a single item
  // for them all.
  list.setUniformItemSizes(true);
}

}  // namespace eligibility::hets::qt
