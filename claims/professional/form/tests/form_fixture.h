// The professional claim form headless over real tables: the document
// fixture's tables and system counters, a LOB file, the form on a
// HeadlessFormView whose enter and exit handlers reach the form, and a
// session as the edit cycle would open it.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "claims/document/testing/lob_control_file.h"
#include "claims/framework/headless_form_view.h"
#include "claims/professional/document/tests/document_fixture.h"
#include "claims/professional/form/claim_form_1500.h"
#include "claims/professional/form/form_controls.h"

namespace claims::professional::form::testing_support {

using namespace claims::professional::document::testing_support;

struct Lob {
  const char* code;
  int maxLines;
};

class FormTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    CreateTables({"System Counters"});
    addRow("UTILMAST", {{"ID_7", "500"}});
  }
  void TearDown() override {
    form.reset();
    DocumentTest::TearDown();
  }

  void writeLobs(const std::vector<Lob>& lobs) {
    std::vector<::claims::document::testing_support::LobLine> lines;
    for (const Lob& l : lobs) lines.push_back({l.code, l.maxLines});
    ::claims::document::testing_support::WriteLobControlFile(data, false, lines);
  }

  void make() {
    const auto& table = ClaimForm1500Controls();
    view = std::make_unique<framework::HeadlessFormView>(table);
    panel = std::make_unique<HeadlessHeaderPanel>(*view, table);
    form = std::make_unique<ProfessionalClaimForm>(*c, ui, *view, *panel);
    form->headerTable = [this](const framework::ClaimSession&) { return &headerTable; };
    for (const framework::ControlSpec& spec : table.controls()) {
      if (!framework::IsDataClass(spec.cls)) continue;
      const std::string name = spec.name;
      view->setHandlers(name, [this, name] { form->ControlEvent(name, framework::ControlEvent::Enter); },
                        [this, name] { form->ControlEvent(name, framework::ControlEvent::Exit); });
    }
  }

  void openHeader() {
    headerTable.DataBaseName = core::kMainDataBaseName;
    headerTable.SetFileAlias("BSCLAIM");
    headerTable.Open();
    headerTable.SetTag("C_CLAIM");
  }

  // A stored claim with these header values and rows, opened as ShowClaim would.
  bool openExisting(FieldValues header, const Rows& rows, bool readOnly = false, bool listTable = false) {
    header.insert(header.begin(), {"CLAIM", S(kClaim)});
    addRow("BSCLAIM", header);
    for (const auto& [alias, values] : rows) recNos.push_back(addRow(alias, values));
    if (!form) make();
    openHeader();
    EXPECT_TRUE(headerTable.Seek(S(kClaim)));
    EXPECT_TRUE(headerTable.RecordLock());
    session = framework::ClaimSession{};
    session.ExistingClaim = true;
    session.ReadOnly = readOnly;
    session.UseListTable = listTable;
    session.ClaimNumber = kClaim;
    return form->InitializeForm(session);
  }

  bool openNew() {
    if (!form) make();
    openHeader();
    session = framework::ClaimSession{};
    return form->InitializeForm(session);
  }

  void click(const char* button) { form->ControlEvent(button, framework::ControlEvent::Click); }
  // Types text into a control the way the user does: enter, text (a
  // change, which starts the edit), leave.
  void type(const std::string& control, const std::string& text) {
    view->setFocus(control);
    view->setValue(control, text);
    form->ControlEvent(control, framework::ControlEvent::Change);
  }
  std::string shown(const std::string& control) const { return view->shownText(control); }

  std::unique_ptr<framework::HeadlessFormView> view;
  std::unique_ptr<HeadlessHeaderPanel> panel;
  std::unique_ptr<ProfessionalClaimForm> form;
  framework::ClaimSession session;
};

}  // namespace claims::professional::form::testing_support
