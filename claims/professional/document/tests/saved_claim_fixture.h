// A stored claim opened afresh on the professional form and saved as the
// processing run saves it or as the user's Save With Errors does: for the
// rows the form makes only when they get data.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "claims/professional/save/tests/save_form_fixture.h"
#include "edits/document_handles.h"

namespace claims::professional::document::testing_support {

class SavedClaimTest : public ::claims::professional::save::testing_support::SaveFormTest {
 protected:
  // The form of the case before is dropped without closing its tables, so
  // their handles are taken back from the edit functions first: a reading
  // copy left open would go on serving the file of the folder before.
  bool openAfresh(FieldValues header, const Rows& rows) {
    edits::WithdrawAllDocumentTables();
    TearDown();
    SetUp();
    recNos.clear();
    return openExisting(std::move(header), rows);
  }
  // Types text into a control on the last of these pages and leaves it for
  // next, whose entry runs the field's exit, which stores the value.
  void typeAndLeave(std::initializer_list<const char*> pages, const char* control, const char* text,
                    const char* next) {
    form->FormActivate();
    for (const char* page : pages) view->showPage(page);
    type(control, text);
    view->setFocus(next);
  }
  // A live row holding these values.
  void expectRow(const char* alias, long recNo, const FieldValues& values) {
    EXPECT_FALSE(deletedElsewhere(alias, recNo)) << alias << " " << recNo;
    for (const auto& [field, value] : values) EXPECT_EQ(stored(alias, recNo, field), value) << alias << " " << field;
  }
  // The processing run's save, or the user's Save With Errors.
  void save(bool silent) {
    if (!silent) return click("BtnSaveWithErrors");
    session.Silent = true;
    session.SaveWithErrors = true;
    form->SaveSilently(session);
    EXPECT_TRUE(session.Saved);
  }
};

}  // namespace claims::professional::document::testing_support
