/*
 * Table model over sessions stored oldest first and shown newest first: `At` turns row 0 into the
 * last element, so with 5 sessions row 0 reads index 4. `Show` replaces every row between
 * `beginResetModel` and `endResetModel`, so attached views drop their old indexes. Cell texts are
 * made by `SessionsText` only when `data` is asked for them.
 */
#include "gui/sessions/SessionsModel.h"

#include "monitor/SessionsText.h"

namespace kevrola {

void SessionsModel::Show(std::vector<Session> sessions) {
    beginResetModel();
    sessions_ = std::move(sessions);
    endResetModel();
}

int SessionsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(sessions_.size());
}

int SessionsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Columns;
}

QVariant SessionsModel::data(const QModelIndex& index, int role) const {
    // Rows at or past the top-level count are refused before `At` indexes the vector.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Session& session = At(index.row());
    // Durations are right-aligned so their figures line up; this is checked before the
    // display-role filter, which would otherwise return nothing for it.
    if (role == Qt::TextAlignmentRole && index.column() == Duration)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Start:
        return SessionsText::Start(session);
    case End:
        return SessionsText::End(session);
    case Duration:
        return SessionsText::Duration(session);
    default:
        return {};
    }
}

QVariant SessionsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Start:
        return tr("Came");
    case End:
        return tr("Left");
    case Duration:
        return tr("Time");
    default:
        return {};
    }
}

} // namespace kevrola
