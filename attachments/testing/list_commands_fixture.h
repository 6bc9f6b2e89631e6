// A list's commands over real tables: a document fixture with the list's
// header table open as the window opens it for a command, a recording
// user, and what the stand-in routines saw.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/recordsets/document_record_sets.h"
#include "dbaccess/cb_table.h"
#include "platform/interaction/recording_interaction.h"

namespace attachments::testing {

template <class Fixture>
class ListCommandsFixture : public Fixture {
 protected:
  // The header table's alias, and its tag (none: the table's own order).
  ListCommandsFixture(const char* alias, const char* tag) : alias_(alias), tag_(tag) {}

  void SetUp() override {
    Fixture::SetUp();
    scoped = std::make_unique<platform::ScopedInteraction>(ui);
    table.DataBaseName = "cdbOrb";
    table.SetFileAlias(alias_);
    table.Open();
    if (tag_) table.SetTag(tag_);
  }
  void TearDown() override {
    table.Close();
    scoped.reset();
    Fixture::TearDown();
  }
  core::recordsets::RecordSetContext ctx() { return {this->db->code(), this->data, "TESTER", &this->core}; }

  // A document the routines were asked to show.
  struct Shown {
    long number;
    bool readOnly, purgeOnCancel, quickSave;
  };
  platform::RecordingInteraction ui;
  std::unique_ptr<platform::ScopedInteraction> scoped;
  dbaccess::TCBTable table;
  long next = 50;
  bool failDuplicate = false;
  std::vector<Shown> shown;
  std::vector<std::string> errors;

 private:
  const char* alias_;
  const char* tag_;
};

}  // namespace attachments::testing
