// TCBDataDictionary: the declared structure of every table of one database,
// read from the database's structure file ("Stru.txt"), and the four
// operations that bring the tables on disk in line with it: UpdateStructures
// (add or widen fields by copying into a fresh file), Reindex (production
// indexes from the tag definitions), Pack and Rebuild.
//
// The logic has no widgets: the System Utilities panel and the maintenance
// runs both drive it. The list of descriptions (sorted, multi-select) is
// Items() with its selection; progress texts go to MessagePanel; an
// exception while one file is handled goes to OnFileException (by default
// shown as an error box through the current user interaction) and the run
// goes on with the next file.
//
// Ownership: the dictionary owns its two inner tables (FileTable, TempTable),
// both exclusive and without automatic index opening. Its database and engine
// are found by name and not owned.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "dbaccess/cb_table.h"

namespace dbaccess {

class TCBDataBase;
class TCBEngine;

struct TFieldNode {
    std::string Name;
    char FieldType = 'C';
    int Len = 0;
    int Dec = 0;
};

struct TTagNode {
    std::string Name, Expression, Filter;
    bool Unique = false;
    bool Descending = false;
};

struct TFileNode {
    std::string Name;  // up to 8 characters
    std::string Description;
    std::vector<TFieldNode> Fields;
    std::vector<TTagNode> Tags;
    bool Packable = true;
};

class TCBDataDictionary;
// procedure(Sender: TObject; NewFile: TCBTable) of object
using TFileCreateEvent = std::function<void(TCBDataDictionary* Sender, TCBTable* NewFile)>;

class TCBDataDictionary {
public:
    explicit TCBDataDictionary(std::string name = "CBDataDictionary1");
    ~TCBDataDictionary();
    TCBDataDictionary(const TCBDataDictionary&) = delete;
    TCBDataDictionary& operator=(const TCBDataDictionary&) = delete;

    const std::string& Name() const { return name_; }
    const std::string& DataBaseName() const { return dataBaseName_; }
    void SetDataBaseName(const std::string& name);  // also for both inner tables

    // The progress line (the message panel's text); "" empties it.
    std::function<void(const std::string& Text)> MessagePanel;
    TFileCreateEvent AfterFileCreate;
    std::function<void(const std::exception& Error)> OnFileException;

    void LoadDictionary();
    const std::vector<TFileNode>& FileList() const { return fileList_; }

    // The list: descriptions sorted without regard to case, with a selection.
    const std::vector<std::string>& Items() const { return items_; }
    void ClearSelection();
    void SetSelected(int ItemIndex, bool Selected);
    bool Selected(int ItemIndex) const;
    // Selects the list entry with that description; false when none.
    bool SelectDescription(const std::string& Description);
    int FindFileByDescription(const std::string& Description) const;

    void UpdateStructures();
    void Reindex();
    void Pack();
    void Rebuild();

    TCBTable& FileTable() { return fileTable_; }
    TCBTable& TempTable() { return tempTable_; }

private:
    void BindDatabase();
    bool CheckNotInUse(const std::string& Alias);
    bool StructureDiffers(int FileIndex);
    void CreateTempFromDictionary(int FileIndex);
    void RebuildIndex(int FileIndex);
    // The production index of the staged copy, from the dictionary's tags.
    void BuildTempIndex(int FileIndex);
    // The staged files take the place of the old ones as one set
    // (platform/fileswap/file_set_swap.h).
    void ReplaceWithTemp();
    std::string SwapJournal();
    // Finishes a swap of the current file that an earlier run left unfinished.
    void FinishPendingSwap();
    void RemoveTempFiles();
    void Message(const std::string& text);
    void RefuseClientServer(const std::string& operation);
    void ForEachSelected(const std::function<void(int FileIndex)>& work);
    void Report(const std::exception& e);

    std::string name_;
    std::string dataBaseName_;
    TCBDataBase* database_ = nullptr;
    TCBEngine* engine_ = nullptr;
    std::vector<TFileNode> fileList_;
    std::vector<std::string> items_;
    std::vector<bool> selected_;
    TCBTable fileTable_, tempTable_;
};

}  // namespace dbaccess
