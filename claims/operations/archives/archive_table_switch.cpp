#include "claims/operations/archives/archive_table_switch.h"

#include <span>

#include "claims/operations/archives/arcutil.h"
#include "platform/paths/paths.h"

namespace claims::operations::archives {

namespace {

constexpr const char* kArchiveHeaderAlias = "BXCLAIM";
constexpr const char* kCurrentHeaderAsideAlias = "BZCLAIM";

}  // namespace

ClaimArchiveTableSwitch::ClaimArchiveTableSwitch(CODE4 code, bool institutional, std::string folder,
                                                 DATA4 archiveHeader)
    : code_(code), institutional_(institutional), folder_(platform::folderPath(folder)), archiveHeader_(archiveHeader) {
  openTable = [](CODE4 c, const std::string& path) { return d4open(c, path.c_str()); };
}

ClaimArchiveTableSwitch::~ClaimArchiveTableSwitch() {
  if (switched_) SwitchBack();
}

bool ClaimArchiveTableSwitch::SwitchToArchive() {
  if (switched_) return true;
  switched_ = true;
  const std::span<const char* const> tables = ArchiveTableNames(institutional_);
  const char* headerName = tables.front();
  if (!archiveHeader_) {
    SwitchBack();
    return false;
  }
  // Every handle of the current header moves aside, not only the shared
  // one: a lookup by alias takes the first open handle of that name, and a
  // window's own handle left under it would send the action to the current
  // claims.
  while (DATA4 current = code4data(code_, headerName)) {
    if (current == archiveHeader_ || d4aliasSet(current, kCurrentHeaderAsideAlias) != 0) {
      SwitchBack();
      return false;
    }
    movedCurrent_.push_back(current);
  }
  d4aliasSet(archiveHeader_, headerName);
  for (const char* name : tables.subspan(1)) {
    Child child;
    child.data = openTable ? openTable(code_, folder_ + name + ".DBF") : 0;
    if (child.data) {
      child.index = i4open(child.data, nullptr);
      d4aliasSet(child.data, name);
    }
    const bool usable = child.data && child.index;
    if (child.data) children_.push_back(child);
    // A current child table left open under the same name would be found
    // first: the switch cannot hand the action the archive's table then.
    if (!usable || code4data(code_, name) != child.data) {
      code4errorCode(code_, 0);
      SwitchBack();
      return false;
    }
  }
  return true;
}

void ClaimArchiveTableSwitch::SwitchBack() {
  if (!switched_) return;
  const char* headerName = ArchiveTableNames(institutional_).front();
  if (archiveHeader_) d4aliasSet(archiveHeader_, kArchiveHeaderAlias);
  for (DATA4 current : movedCurrent_) d4aliasSet(current, headerName);
  movedCurrent_.clear();
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    if (it->index) i4close(it->index);
    d4unlock(it->data);
    d4close(it->data);
  }
  children_.clear();
  code4errorCode(code_, 0);
  switched_ = false;
}

bool RunSwitchedToArchive(const std::function<bool()>& toArchive, const std::function<void()>& back,
                          const std::function<void()>& action) {
  if (!toArchive()) return false;
  try {
    action();
  } catch (...) {
    back();
    throw;
  }
  back();
  return true;
}

bool ClaimArchiveTableSwitch::Run(const std::function<void()>& action) {
  return RunSwitchedToArchive([this] { return SwitchToArchive(); }, [this] { SwitchBack(); }, action);
}

}  // namespace claims::operations::archives
