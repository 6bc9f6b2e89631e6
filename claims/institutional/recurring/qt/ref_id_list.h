// The reference-ID lists of the institutional claim form's ID groups: each
// list box is filled with the group's rows when it opens and draws them as
// columns (ID or "[Enter New ID]", ID type, payer ID of a line group); a
// chosen row is shown in the group's controls.
#pragma once

#include <functional>
#include <vector>

#include "claims/institutional/recurring/recurring_groups.h"

#include <QRect>

class QComboBox;
class QFontMetrics;
class QWidget;

namespace claims::institutional::recurring::qt {

// The height of a list item: the text height of "A Test String" plus 2.
int RefIdItemHeight(const QFontMetrics& metrics);
// Where the open list of a group stands on the screen.
QRect RefIdListGeometry(const QComboBox& list, const QWidget& id, bool upwards);

// Fills list with the entries, drawn in columns.
void FillRefIdList(QComboBox& list, const std::vector<RefIdListEntry>& entries, bool lineGroup);

// Makes each group's list widget (by the view's widget lookup) open over
// the group's current rows and show the row chosen.
void AttachRefIdLists(form::InstitutionalFormContext& context,
                      const std::function<QWidget*(std::string_view control)>& widget);

}  // namespace claims::institutional::recurring::qt
