// What the attachment window tests do around a save: the user's Save (then
// Save With Errors when the findings allow it), and a field of the saved row.
// Header-only test support.
#pragma once

#include <QPushButton>
#include <QTest>

#include <cstdint>
#include <string>

#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "platform/interaction/recording_interaction.h"

namespace attachments::testing {

// Whether the save closed the form; a form that stays is closed, its
// changes abandoned.
template <class Form>
bool SaveShown(Form& form, platform::RecordingInteraction& ui) {
  QTest::mouseClick(qobject_cast<QPushButton*>(form.view().widget("BtnSave")), Qt::LeftButton);
  if (form.isVisible() && form.view().visible("BtnSaveWithErrors"))
    QTest::mouseClick(qobject_cast<QPushButton*>(form.view().widget("BtnSaveWithErrors")), Qt::LeftButton);
  const bool saved = !form.isVisible();
  if (!saved) {
    ui.answerNext(platform::ModalResult::yes);
    QTest::mouseClick(qobject_cast<QPushButton*>(form.view().widget("BtnClose")), Qt::LeftButton);
  }
  return saved;
}

// The field as stored, without its trailing blanks.
inline std::string StoredField(const char* alias, std::int32_t recNo, const char* field) {
  dbaccess::TCBTable t;
  t.DataBaseName = core::kMainDataBaseName;
  t.SetFileAlias(alias);
  t.Open();
  t.Go(recNo);
  std::string v = t.FieldAsString(field);
  t.Close();
  v.erase(v.find_last_not_of(' ') + 1);
  return v;
}

}  // namespace attachments::testing
