// One update step as data: what the common step procedure needs to know of
// it. The step catalogue is a table of these; the procedure is the same for
// every row.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "libs/dbshape/file_sets.h"

namespace dbshape {

class EngineContext;

// What the step's test looks at in the (first) table of the step.
struct StepTest {
  enum class Condition {
    lacksField,               // the field is missing
    hasField,                 // the old field is still there
    lacksFieldOrNarrower,     // missing, or narrower than `value` characters
    lacksFieldOrFewerDecimals,  // missing, or fewer than `value` decimals
    lacksTag,                 // the production index has no tag `name`
    hasFieldWithFewerDecimals,  // there, with fewer than `value` decimals
  };
  Condition condition = Condition::lacksField;
  std::string table{};  // base name in small letters; empty: the step's first table
  std::string name{};   // field or tag
  int value = 0;
  // No ".dbf" of the table in the data folder means the step is done in
  // every folder (else a table that cannot be opened needs the step).
  bool missingMeansDone = false;
};

struct StepTable {
  std::string name{};  // base name in small letters ("bcclaim")
  FileSetKind files = FileSetKind::dbfMdx;
};

enum class ArchiveForm {
  dataFolderOnly,
  markedFolders,  // the test runs in every listed folder; only those that need it are done
  allListed,      // the data folder's test decides for every listed folder
};

// What a converter is handed: the engine context, and the folders of the old
// tables and of the new ones (for a claim-archive step, the backup and work
// locations of one folder).
struct ConverterCall {
  const EngineContext& c4;
  std::string oldFolder, newFolder;
  // The live folder of the same entry, and whether this run (or the one its
  // journal continues) backed up a table of that entry.
  std::string liveFolder{};
  std::function<bool(const std::string& table)> backedUp{};
};
using RecordConverter = std::function<bool(const ConverterCall&)>;

struct StepDescription {
  int number = 0;            // update number, 0091 .. 0206
  std::string cloneFolder{};  // "updt0036": under the server folder's update/clone/
  std::vector<StepTable> tables{};  // replaced (or, with addsTables, added) in this order
  StepTest test{};
  ArchiveForm archives = ArchiveForm::dataFolderOnly;
  std::string listTable{};   // file whose archive folders are listed ("bcclaim.dbf")
  bool checkFiles = false;   // every listed folder must hold each table's .dbf and .mdx
  RecordConverter converter{};  // empty: none
  // The converter reads the old table from the live folder (which still
  // holds it) instead of its backup.
  bool converterReadsLive = false;
  // The step only adds tables: no test, a table already there is left as it
  // is, and its restore deletes what it added.
  bool addsTables = false;
};

// The step catalogue of the run, in ascending update number.
const std::vector<StepDescription>& UpdateStepCatalogue();

}  // namespace dbshape
