/*
 * Keeps a named set of folders and the list of data sources open on it. Sources enter through
 * Joined when they open and go through Left when they close. A change of name, engine or folder
 * closes them first, so an open source does not go on with files from the old setting.
 */
#include "dbaccess/cb_database.h"

#include <algorithm>

#include "dbaccess/cb_datasource.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/cb_env.h"
#include "platform/paths/paths.h"

namespace dbaccess {

TCBDataBase::TCBDataBase(std::string name) : name_(std::move(name)) { TCBEnv::Instance().AddDatabase(this); }

TCBDataBase::~TCBDataBase() {
    CloseAll();
    // After CloseAll, so the sources still have their engine while they write and close.
    if (engine_) engine_->Unbind(this);
    TCBEnv::Instance().RemoveDatabase(this);
}

void TCBDataBase::SetName(const std::string& name) {
    CloseAll();
    name_ = name;
}

void TCBDataBase::SetCBEngine(TCBEngine* engine) {
    if (engine == engine_) return;
    CloseAll();
    if (engine_) engine_->Unbind(this);
    engine_ = engine;
    if (engine_) engine_->Bind(this);
}

void TCBDataBase::SetPath(std::string& slot, const std::string& path) {
    const std::string value = platform::folderPath(path);
    // Compared in stored form: setting the same folder again, with or without its final '/',
    // closes nothing.
    if (value == slot) return;
    CloseAll();
    slot = value;
}

void TCBDataBase::SetDataPath(const std::string& path) { SetPath(dataPath_, path); }
void TCBDataBase::SetDesignPath(const std::string& path) { SetPath(designPath_, path); }
void TCBDataBase::SetIndexPath(const std::string& path) { SetPath(indexPath_, path); }

void TCBDataBase::CloseAll() {
    while (!openSources_.empty()) {
        // Closing a source takes it off the list through Left, so the last entry is fetched anew
        // each time round instead of using an iterator.
        TCBDataSource* last = openSources_.back();
        last->Close();
        // A source whose Close failed to leave must not hold the loop.
        if (!openSources_.empty() && openSources_.back() == last) openSources_.pop_back();
    }
}

void TCBDataBase::GetStruFileName(std::string& Name) const {
    Name.clear();
    if (StruFile.empty()) return;
    const std::string asGiven = platform::toSlashes(StruFile);
    std::string candidate;
    const std::string folder = platform::folderOf(asGiven);
    if (!folder.empty() && platform::folderExists(folder)) {
        candidate = asGiven;
    } else {
        // A name without a folder, or with one that does not exist, is looked for beside the
        // program: "old/Stru.txt" becomes "Stru.txt" in ProgramFolder.
        candidate = TCBEnv::Instance().ProgramFolder + platform::fileNameOf(asGiven);
    }
    if (!platform::fileExists(candidate)) return;
    Name = platform::resolvePath(candidate);
}

std::string TCBDataBase::GetStruFileName() const {
    std::string name;
    GetStruFileName(name);
    return name;
}

void TCBDataBase::Joined(TCBDataSource* source) {
    // A source that opens again is listed once, so one Left is enough to remove it.
    if (std::find(openSources_.begin(), openSources_.end(), source) == openSources_.end())
        openSources_.push_back(source);
}

void TCBDataBase::Left(TCBDataSource* source) {
    auto it = std::find(openSources_.begin(), openSources_.end(), source);
    if (it != openSources_.end()) openSources_.erase(it);
}

}  // namespace dbaccess
