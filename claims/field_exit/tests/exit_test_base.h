// What the field-exit tests of both claim kinds share over their kind's
// document fixture: a rule base of the test's own, the edit engine started
// clean and put back, the headless view, the error list, the user's typing
// and the look-up of an entry.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "claims/framework/control_refs.h"
#include "claims/framework/headless_form_view.h"
#include "claims/save/tests/edit_reference_tables.h"
#include "core/core_state.h"
#include "edits/edit_engine.h"
#include "edits/edit_engine_services.h"
#include "edits/ncci_state.h"
#include "edits/validation_list.h"

namespace claims::field_exit::testing_support {

struct ExitRule {
  std::string file, field, edit, message;
  bool fatal = false;
};

// DocumentTest: the kind's document fixture (c, CreateTables).
template <class DocumentTest>
class ExitTestBase : public DocumentTest {
 protected:
  // The base's set-up, the tables the kind's exits read, a clean engine and
  // the view over the kind's small form.
  void SetUpExit(std::initializer_list<const char*> tables, const framework::ControlTable& form) {
    DocumentTest::SetUp();
    this->CreateTables(tables);
    core::core().folders = this->c->folders;
    core::core().settings = core::Settings();
    edits::ResetEditEngine();
    edits::ResetNcciLoaderState();
    view = std::make_unique<framework::HeadlessFormView>(form);
  }
  // Closes the engine and puts the program's state back, then the base's
  // tear-down; the kind lets its handlers go first.
  void TearDownExit() {
    if (engineOpen) edits::CloseEditEngine();
    engineOpen = false;
    edits::ResetEditEngine();
    edits::ResetNcciLoaderState();
    core::core().settings = core::Settings();
    core::core().folders = core::Folders();
    core::core().ProcessingRunCancelled = false;
    DocumentTest::TearDown();
  }

  void AddRule(const ExitRule& r) {
    claims::save::testing_support::AddRule({r.file, r.field, 'F', r.edit, r.message, r.fatal});
  }
  // The user types text into control (entering it first) and leaves it for next.
  void Type(const std::string& control, const std::string& text, const std::string& next) {
    view->setFocus(control);
    view->setValue(control, text);
    view->setFocus(next);
  }
  const edits::TEditValidationRecord* EntryFor(const std::string& linkedName, int rowKeyA = 0) const {
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].LinkedName == linkedName && list[i].RowKeyA == rowKeyA) return &list[i];
    return nullptr;
  }

  std::unique_ptr<framework::HeadlessFormView> view;
  edits::TEditValidationList list;
  framework::ControlRefs refs;
  bool engineOpen = false;
};

}  // namespace claims::field_exit::testing_support
