// An update form of the frame in the table check of typed fields: every
// bound edit by its table field, Save as the user gives it, and the window
// closed (abandoning what is left) after each session.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include <functional>
#include <string>
#include <utility>

#include "dbaccess/controls/cb_edit.h"
#include "edits/validation_list.h"
#include "platform/interaction/recording_interaction.h"
#include "reference/parties/frame/update_form_window.h"
#include "reference/testing/typed_fields_table.h"

namespace reference::parties::testing {

class TypedUpdateForm : public reference::testing::TypedForm {
 public:
  // open shows the row (the member's show routine); touched is a text field
  // the session changes when Save is not offered on an unchanged row.
  TypedUpdateForm(platform::RecordingInteraction& ui, std::string table, std::string touched,
                  std::function<void(std::int32_t)> open)
      : ui_(ui), table_(std::move(table)), touched_(std::move(touched)), open_(std::move(open)) {}
  std::string Table() const override { return table_; }
  void Edit(std::int32_t recNo, const std::function<void(Session&)>& work) override {
    bool ran = false;
    frame::UpdateFormWindow::SetExec([&](frame::UpdateFormWindow& form) {
      ran = true;
      form.show();
      QApplication::processEvents();
      frame::UpdateFormCore& core = form.Core();
      // The error list is a modal window of its own: its texts count as shown.
      core.ShowErrorList = [this](const edits::TEditValidationList& list) {
        std::string texts;
        for (std::size_t i = 0; i < list.size(); ++i) texts += list[i].Messages + "\n";
        ui_.message(texts, platform::MessageKind::error, "error list");
        return 0;
      };
      Session s;
      for (std::size_t i = 0; i < core.Fields.size(); ++i)
        if (dbaccess::TCBEdit* e = form.EditOf(static_cast<int>(i))) s.Controls[core.Fields[i].FieldName] = e;
      s.Accept = [&form, &core, this] {
        if (!core.Editing()) {
          dbaccess::TCBEdit* e = form.EditOf(core.IndexOfField(touched_));
          if (!e) return ADD_FAILURE() << "no edit for " << touched_;
          e->setText(e->text() == "A" ? "B" : "A");
        }
        form.BtnSaveClick();
      };
      s.Accepted = [&core] { return core.Saved; };
      work(s);
      if (form.isVisible()) {
        if (core.Editing()) ui_.answerNext(platform::ModalResult::yes);  // abandon the changes
        form.BtnClose->click();
        QApplication::processEvents();
      }
      EXPECT_FALSE(form.isVisible()) << table_ << ": the window did not close";
      return core.Saved ? 1 : 0;
    });
    open_(recNo);
    frame::UpdateFormWindow::SetExec(nullptr);
    EXPECT_TRUE(ran) << table_ << ": the window was not shown";
  }

 private:
  platform::RecordingInteraction& ui_;
  std::string table_, touched_;
  std::function<void(std::int32_t)> open_;
};

}  // namespace reference::parties::testing
