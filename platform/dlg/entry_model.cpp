/*
 * Keeps combo-box entries as cp932 bytes plus a 64-bit item value in one vector and serves them to
 * Qt views as a flat, single-column list. Views get text from data(), which decodes it on every
 * request, and get item data under Qt::UserRole; setData encodes text back to cp932. InsertEntries
 * and removeRows wrap each change in one begin/end notice, and Holds guards every access by index.
 */
#include "platform/dlg/entry_model.h"

#include <iterator>

namespace dlg::detail {

bool EntryModel::Holds(const QModelIndex& index) const {
    // Only top-level, column-0 indices that fall inside the vector count; for any other index
    // data() returns an empty QVariant, setData returns false and flags() returns no flags.
    return index.isValid() && !index.parent().isValid() && index.column() == 0 && index.row() >= 0 &&
           static_cast<size_t>(index.row()) < entries_.size();
}

void EntryModel::InsertEntries(int row, std::vector<Entry> entries) {
    if (entries.empty()) return;
    // The whole batch gets one notice: inserting 2 entries at row 3 announces rows 3 to 4.
    beginInsertRows(QModelIndex(), row, row + static_cast<int>(entries.size()) - 1);
    if (entries_.empty()) {
        // An empty model takes the batch by moving the whole vector, with no per-entry moves.
        entries_ = std::move(entries);
    } else {
        entries_.insert(entries_.begin() + row, std::make_move_iterator(entries.begin()),
                        std::make_move_iterator(entries.end()));
    }
    endInsertRows();
}

int EntryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant EntryModel::data(const QModelIndex& index, int role) const {
    if (!Holds(index)) return QVariant();
    const Entry& entry = entries_[static_cast<size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return decode_(entry.bytes);
        case Qt::UserRole:
            return entry.data;
        default:
            return QVariant();
    }
}

bool EntryModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!Holds(index)) return false;
    Entry& entry = entries_[static_cast<size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            entry.bytes = EncodeCp932(value.toString());
            break;
        case Qt::UserRole:
            entry.data = value.toLongLong();
            break;
        default:
            return false;
    }
    // Only the role that was written is reported as changed.
    Q_EMIT dataChanged(index, index, {role});
    return true;
}

Qt::ItemFlags EntryModel::flags(const QModelIndex& index) const {
    return Holds(index) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool EntryModel::insertRows(int row, int count, const QModelIndex& parent) {
    if (parent.isValid() || count <= 0 || row < 0 || static_cast<size_t>(row) > entries_.size()) return false;
    // row may equal the size, which appends; the new entries have empty bytes and data 0.
    InsertEntries(row, std::vector<Entry>(static_cast<size_t>(count)));
    return true;
}

bool EntryModel::removeRows(int row, int count, const QModelIndex& parent) {
    if (parent.isValid() || count <= 0 || row < 0 || static_cast<size_t>(row) + count > entries_.size())
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    entries_.erase(entries_.begin() + row, entries_.begin() + row + count);
    endRemoveRows();
    return true;
}

}  // namespace dlg::detail
