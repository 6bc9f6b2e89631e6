/*
 * Presents an in-memory dataset to Qt views as a read-only table. Counts, cells and captions are
 * read from the dataset whenever a view asks, and nothing is cached. Attached views therefore
 * learn of a changed dataset only through Reset. A null dataset gives an empty table.
 */
#include "dbaccess/grids/mem_dataset_model.h"

#include "dbaccess/memdataset/mem_dataset.h"
#include "platform/qttext/qttext.h"

namespace dbaccess::grids {

using dbaccess::memdataset::TMemFieldType;

TMemDataSetModel::TMemDataSetModel(dbaccess::memdataset::TMemDataSet* DataSet, QObject* parent)
    : QAbstractTableModel(parent), ds_(DataSet) {}

// The empty pair is enough: it makes attached views drop their indexes and ask again, and the
// model has no rows of its own to rebuild.
void TMemDataSetModel::Reset() {
    beginResetModel();
    endResetModel();
}

// A valid parent asks for the children of a cell, and a flat table has none.
int TMemDataSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !ds_ ? 0 : ds_->RecordCount();
}

int TMemDataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !ds_ ? 0 : ds_->FieldCount();
}

QVariant TMemDataSetModel::data(const QModelIndex& index, int role) const {
    if (!ds_ || !index.isValid()) return {};
    const auto type = ds_->FieldsDefinition[index.column()].DataType;
    // Numeric is whatever remains after these four types, so a newly added field type is
    // right-aligned unless it is listed here.
    const bool numeric = type != TMemFieldType::ftString && type != TMemFieldType::ftMemo &&
                         type != TMemFieldType::ftBoolean && type != TMemFieldType::ftBytes;
    if (role == Qt::TextAlignmentRole)
        return numeric ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    if (role != Qt::DisplayRole) return {};
    // Model rows count from 0 and records from 1, so row 0 reads record 1.
    return platform::fromAnsi(ds_->TextAt(index.row() + 1, index.column()));
}

QVariant TMemDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || !ds_ || section < 0 ||
        section >= ds_->FieldCount())
        return {};
    return platform::fromAnsi(ds_->FieldsDefinition[section].Name);
}

}  // namespace dbaccess::grids
