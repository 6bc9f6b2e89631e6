// The roles' pick lists on the Qt claim form: an owner-drawn list beside a
// role's ID edit, sized and placed by the pick list's layout, whose items
// draw a slot's ID, qualifier and (on lines) payer ID in the columns of the
// role's edits, or "[Enter New ID]" for the free slot.
#pragma once

#include <memory>

#include "claims/framework/qt/qt_form_view.h"
#include "claims/professional/recurring/role_groups.h"

class QListWidget;

namespace claims::professional::recurring::qt {

class RefIdPickLists {
 public:
  RefIdPickLists(framework::qt::QtFormView& view, ProviderRoleGroups& roles);
  ~RefIdPickLists();
  RefIdPickLists(const RefIdPickLists&) = delete;
  RefIdPickLists& operator=(const RefIdPickLists&) = delete;

  // The list widget of a group (nullptr before it was first shown).
  QListWidget* list(int group) const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace claims::professional::recurring::qt
