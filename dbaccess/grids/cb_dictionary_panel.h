// The structure dictionary's panel: a bold "Select Files" header, the sorted
// multi-select list of the tables' descriptions and, below, the message
// panel that shows the progress lines of the dictionary's operations. The
// operations run on the entries selected in the list.
#pragma once

#include <QFrame>

#include <string>

class QLabel;
class QListWidget;

namespace dbaccess {
class TCBDataDictionary;
}

namespace dbaccess::grids {

class TCBDataDictionaryPanel : public QFrame {
public:
    // The dictionary is not owned; its MessagePanel is routed to this panel.
    explicit TCBDataDictionaryPanel(dbaccess::TCBDataDictionary& Dictionary, QWidget* parent = nullptr);

    void LoadDictionary();
    void ClearSelection();
    // Selects the list entry with that description; false when none.
    bool SelectDescription(const std::string& Description);
    void UpdateStructures();
    void Reindex();
    void Pack();
    void Rebuild();

    QListWidget* List() const { return list_; }
    QLabel* Header() const { return header_; }
    QLabel* MessagePanel() const { return message_; }

private:
    void SyncSelection();
    void Fill();

    dbaccess::TCBDataDictionary& dict_;
    QLabel* header_;
    QListWidget* list_;
    QLabel* message_;
};

}  // namespace dbaccess::grids
