// The owner-drawn rows of the preferred HETS providers: the entry form's
// provider list shows each NPI alone, the preferences list the NPI, its
// type and the psychiatric flag in three columns measured in its font.
#pragma once

#include <QFontMetrics>

#include "core/gui/owner_drawn_rows.h"
#include "eligibility/hets/hets_rules.h"

class QComboBox;
class QListWidget;

namespace eligibility::hets::qt {

// The fixed item height: above 96 pixels per inch the height of "A Test
// String" plus 4, else the lists' usual height.
int ProviderItemHeight(const QFontMetrics& metrics, int logicalDpi);

// The NPI 2 pixels from the left, centred in the row.
core::gui::OwnerDrawnRow ProviderComboRow(const QString& npi, const QFontMetrics& metrics, int itemHeight);
// The NPI at 2, "Type = ..." at width("9999999999") + 20 and
// "Psychiatric = ..." at width("9999999999") + width("Type = Provider") + 32.
core::gui::OwnerDrawnRow ProviderListRow(const TPreferredProviderInfo& provider, const QFontMetrics& metrics,
                                         int itemHeight);

// Puts the painter on each list; the preferences list reads its entries.
void DrawProviderComboRows(QComboBox& combo);
void DrawProviderListRows(QListWidget& list, const PreferredProviderList& items);

}  // namespace eligibility::hets::qt
