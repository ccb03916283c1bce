// The items of the layer's combo boxes: each entry's cp932 bytes and its item
// data, in one array; the text shown is decoded from the bytes when a view
// asks for it. QComboBox's own model keeps a heap object, a list of values
// and the decoded text for every item: a table of a hundred thousand rows
// then takes seconds to list. Internal to platform/dlg.
#pragma once

#include <QAbstractListModel>

#include <string>
#include <vector>

#include "platform/dlg/cp932.h"

namespace dlg::detail {

class EntryModel : public QAbstractListModel {
public:
    // Each entry keeps its cp932 bytes (Bytes()) and its item data under
    // Qt::UserRole, the combo box's own item-data role.
    struct Entry {
        std::string bytes;
        qlonglong data = 0;
    };

    using QAbstractListModel::QAbstractListModel;

    // Puts entries in before row, with one notice to the views.
    void InsertEntries(int row, std::vector<Entry> entries);
    const std::string& Bytes(int row) const { return entries_[static_cast<size_t>(row)].bytes; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

private:
    bool Holds(const QModelIndex& index) const;

    std::vector<Entry> entries_;
    mutable Cp932Decoder decode_;
};

}  // namespace dlg::detail
