// A table model over an in-memory dataset for the list grids: one row per
// record of the dataset's current view, one column per field definition.
// The view is read in place; the dataset's cursor is not moved.
#pragma once

#include <QAbstractTableModel>

namespace dbaccess::memdataset {
class TMemDataSet;
}

namespace dbaccess::grids {

class TMemDataSetModel : public QAbstractTableModel {
public:
    explicit TMemDataSetModel(dbaccess::memdataset::TMemDataSet* DataSet, QObject* parent = nullptr);

    // Call after the dataset was opened, filled, filtered or re-ordered.
    void Reset();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    dbaccess::memdataset::TMemDataSet* ds_;
};

}  // namespace dbaccess::grids
