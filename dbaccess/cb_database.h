// A named set of folders bound to one engine (TCBDataBase). Data sources find
// it by its component name when they resolve their file names.
//
// Ownership: the creator owns the database; it registers itself with TCBEnv
// for its lifetime. Its engine is not owned. The open data sources listed in
// OpenSources are not owned either: a path, engine or name change (and
// destruction) closes them.
#pragma once

#include <string>
#include <vector>

namespace dbaccess {

class TCBEngine;
class TCBDataSource;

class TCBDataBase {
public:
    explicit TCBDataBase(std::string name);
    ~TCBDataBase();
    TCBDataBase(const TCBDataBase&) = delete;
    TCBDataBase& operator=(const TCBDataBase&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(const std::string& name);  // the component rename: closes first

    TCBEngine* CBEngine() const { return engine_; }
    void SetCBEngine(TCBEngine* engine);
    // Paths are stored with '/' separators and one trailing '/' when not empty.
    const std::string& DataPath() const { return dataPath_; }
    void SetDataPath(const std::string& path);
    const std::string& DesignPath() const { return designPath_; }
    void SetDesignPath(const std::string& path);
    const std::string& IndexPath() const { return indexPath_; }
    void SetIndexPath(const std::string& path);
    bool Safety = true;
    std::string StruFile = "Stru.txt";

    void CloseAll();
    void GetStruFileName(std::string& Name) const;
    std::string GetStruFileName() const;

    const std::vector<TCBDataSource*>& OpenSources() const { return openSources_; }

private:
    friend class TCBDataSource;
    friend class TCBTable;
    friend class TCBEngine;
    void SetPath(std::string& slot, const std::string& path);
    void Joined(TCBDataSource* source);
    void Left(TCBDataSource* source);
    void EngineGone() { engine_ = nullptr; }

    std::string name_;
    TCBEngine* engine_ = nullptr;
    std::string dataPath_, designPath_, indexPath_;
    std::vector<TCBDataSource*> openSources_;
};

}  // namespace dbaccess
