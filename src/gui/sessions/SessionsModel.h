#pragma once

#include "core/Sessions.h"

#include <QAbstractTableModel>
#include <vector>

namespace kevrola {

// The sessions table: start, end and duration, the latest first. It holds
// the sessions it shows and nothing else, so a user with thousands of short
// stays costs a row each only as the view draws them.
class SessionsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Start, End, Duration, Columns };

    using QAbstractTableModel::QAbstractTableModel;

    // Oldest first, as the rules give them.
    void Show(std::vector<Session> sessions);
    const Session& At(int row) const { return sessions_[sessions_.size() - 1 - std::size_t(row)]; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<Session> sessions_;
};

} // namespace kevrola
