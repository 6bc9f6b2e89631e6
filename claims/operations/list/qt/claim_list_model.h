// The claim list grid's model: the dataset's lazy grid model with the check
// column first (drawn from the check marks by claim number), the column
// headings of the layout and the list's display texts.
#pragma once

#include <QIdentityProxyModel>
#include <QPixmap>

#include <string>
#include <vector>

namespace claims::operations::list {
class CheckedClaims;
}

namespace claims::operations::list::qt {

class ClaimListModel : public QIdentityProxyModel {
public:
    ClaimListModel(const CheckedClaims& checked, bool professional, QObject* parent = nullptr);

    // fields[0] is the check column's CLAIM; headings parallel to fields.
    void SetColumns(std::vector<std::string> fields, std::vector<std::string> headings);
    static QPixmap CheckImage(bool on);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const CheckedClaims& checked_;
    bool professional_;
    std::vector<std::string> fields_, headings_;
    QPixmap on_, off_;
};

}  // namespace claims::operations::list::qt
