/*
 * Shows a data dictionary's entries in a multi-select list and runs the dictionary's operations on
 * the picked ones. The list and the dictionary each hold a selection. SyncSelection copies the
 * list's picks into the dictionary before an operation, and Fill copies the dictionary's flags
 * back when it rebuilds the list. Row i of the list stands for item i of the dictionary, so a
 * reload has to refill the list as well. Progress text returns through the dictionary's
 * MessagePanel callback to the label under the list.
 */
#include "dbaccess/grids/cb_dictionary_panel.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

#include "dbaccess/cb_dictionary.h"
#include "platform/qttext/qttext.h"

namespace dbaccess::grids {

TCBDataDictionaryPanel::TCBDataDictionaryPanel(dbaccess::TCBDataDictionary& Dictionary, QWidget* parent)
    : QFrame(parent), dict_(Dictionary) {
    setObjectName(platform::fromAnsi(Dictionary.Name()));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    resize(width(), 345);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    header_ = new QLabel(QStringLiteral("Select Files"), this);
    QFont bold = header_->font();
    bold.setBold(true);
    header_->setFont(bold);
    header_->setFixedHeight(21);
    header_->setAlignment(Qt::AlignCenter);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("FileListBox"));
    list_->setSelectionMode(QAbstractItemView::MultiSelection);
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("MessagePanel"));
    layout->addWidget(header_);
    layout->addWidget(list_, 1);
    layout->addWidget(message_);
    setFocusProxy(list_);
    // Replaces the callback the dictionary had; it captures the panel, so the panel must outlive
    // the calls made through it.
    dict_.MessagePanel = [this](const std::string& text) {
        message_->setText(platform::fromAnsi(text));
        message_->repaint();  // show it at once, the run keeps the thread
    };
}

void TCBDataDictionaryPanel::Fill() {
    list_->clear();
    for (const std::string& d : dict_.Items()) list_->addItem(platform::fromAnsi(d));
    for (int i = 0; i < list_->count(); ++i) list_->item(i)->setSelected(dict_.Selected(i));
}

void TCBDataDictionaryPanel::LoadDictionary() {
    list_->clear();
    dict_.LoadDictionary();
    Fill();
}

void TCBDataDictionaryPanel::ClearSelection() {
    list_->clearSelection();
    dict_.ClearSelection();
}

// Picks made by hand are handed to the dictionary first, because Fill redraws the rows from its
// flags. Without a match the list stays as it was.
bool TCBDataDictionaryPanel::SelectDescription(const std::string& Description) {
    SyncSelection();
    if (!dict_.SelectDescription(Description)) return false;
    Fill();
    return true;
}

// Clearing first drops entries that were deselected in the list since the last run.
void TCBDataDictionaryPanel::SyncSelection() {
    dict_.ClearSelection();
    // The smaller count bounds the loop, so neither side is indexed past its end: 0 rows against 5
    // items copies nothing.
    const int n = std::min<int>(list_->count(), static_cast<int>(dict_.Items().size()));
    for (int i = 0; i < n; ++i)
        if (list_->item(i)->isSelected()) dict_.SetSelected(i, true);
}

void TCBDataDictionaryPanel::UpdateStructures() {
    SyncSelection();
    dict_.UpdateStructures();
}

void TCBDataDictionaryPanel::Reindex() {
    SyncSelection();
    dict_.Reindex();
}

void TCBDataDictionaryPanel::Pack() {
    SyncSelection();
    dict_.Pack();
}

void TCBDataDictionaryPanel::Rebuild() {
    SyncSelection();
    dict_.Rebuild();
}

}  // namespace dbaccess::grids
