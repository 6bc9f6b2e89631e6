/*
 * Turns the raw field texts of the source grid model into what the claim grid shows: column 0
 * becomes a check image and the other columns are formatted by field name. SetColumns must list
 * the fields in the source model's column order, because data picks the format by column index
 * alone. Check marks are not copied here; column 0 asks the shared CheckedClaims each time it is
 * drawn, so a changed mark needs a repaint but no model signal.
 */
#include "claims/operations/list/qt/claim_list_model.h"


#include "claims/operations/list/checked_claims.h"
#include "claims/operations/list/display_texts.h"
#include "claims/operations/list/qt/list_window_support.h"
#include "platform/delphi/date_time.h"
#include "platform/delphi/number_text.h"
#include "platform/qttext/qttext.h"

namespace claims::operations::list::qt {

namespace {

// A stored date's raw text "yyyymmdd" as the list shows it.
std::string DateCellText(const std::string& raw) {
    // Any other length, such as an empty date, shows as blank. "20240315" splits into 2024, 3 and
    // 15; std::stoi throws on text without digits, so data tests Digits first.
    if (raw.size() != 8) return {};
    const auto date = platform::delphi::TryEncodeDate(std::stoi(raw.substr(0, 4)), std::stoi(raw.substr(4, 2)),
                                                      std::stoi(raw.substr(6, 2)));
    // Eight digits that form no calendar date, such as 20240230, also show as blank.
    return date ? ClaimDateText(*date) : std::string();
}

// An empty text passes as digits; DateCellText then blanks it by its length.
bool Digits(const std::string& s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

ClaimListModel::ClaimListModel(const CheckedClaims& checked, bool professional, QObject* parent)
    : QIdentityProxyModel(parent), checked_(checked), professional_(professional), on_(CheckImage(true)),
      off_(CheckImage(false)) {}

QPixmap ClaimListModel::CheckImage(bool on) { return ListCheckImage(on); }

void ClaimListModel::SetColumns(std::vector<std::string> fields, std::vector<std::string> headings) {
    // The reset brackets both moves, so no view reads new fields with old headings.
    beginResetModel();
    fields_ = std::move(fields);
    headings_ = std::move(headings);
    endResetModel();
}

QVariant ClaimListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (index.column() == 0) {
        if (role == Qt::DecorationRole) {
            // The claim number is read from the source model, since this model hides column 0's
            // own display text.
            const std::string claim = platform::toAnsi(QIdentityProxyModel::data(index, Qt::DisplayRole).toString());
            if (claim.empty()) return {};
            return checked_.IsCheckedKey(ClaimCheckKeyOfText(claim)) ? on_ : off_;
        }
        return role == Qt::DisplayRole ? QVariant() : QIdentityProxyModel::data(index, role);
    }
    // Columns beyond fields_ pass through unformatted, which also keeps the index below in range.
    if (role != Qt::DisplayRole || index.column() >= static_cast<int>(fields_.size()))
        return QIdentityProxyModel::data(index, role);
    const QVariant raw = QIdentityProxyModel::data(index, role);
    if (!raw.isValid()) return raw;
    const std::string text = platform::toAnsi(raw.toString());
    switch (ClaimColumnTextOf(fields_[static_cast<std::size_t>(index.column())], professional_)) {
        case ClaimColumnText::Date: return platform::fromAnsi(Digits(text) ? DateCellText(text) : std::string());
        case ClaimColumnText::Currency: {
            if (text.empty()) return raw;
            // Text that is no number stays as stored instead of turning blank.
            const auto value = platform::delphi::TryStrToFloat(text);
            return value ? platform::fromAnsi(ClaimCurrencyText(*value)) : raw;
        }
        case ClaimColumnText::Phone: return platform::fromAnsi(ClaimPhoneText(text));
        case ClaimColumnText::Zip: return platform::fromAnsi(ClaimZipText(text));
        case ClaimColumnText::PayerSequence: return platform::fromAnsi(PayerSequenceText(text));
        case ClaimColumnText::BillingType: return platform::fromAnsi(BillingTypeText(text));
        case ClaimColumnText::Plain: break;
    }
    return raw;
}

QVariant ClaimListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return QIdentityProxyModel::headerData(section, orientation, role);
    if (section == 0) return role == Qt::DecorationRole ? QVariant(on_) : QVariant();
    if (role == Qt::DisplayRole && section < static_cast<int>(headings_.size()))
        return platform::fromAnsi(headings_[static_cast<std::size_t>(section)]);
    return QIdentityProxyModel::headerData(section, orientation, role);
}

}  // namespace claims::operations::list::qt
