#pragma once

#include <QString>
#include <optional>

namespace kevrola {

// How a synchronous check of the Qt layers fails: the reason goes to the caller
// when it asked for one (error may be null), and the result is empty.
template <typename T> std::optional<T> Fail(QString* error, const QString& why) {
    if (error)
        *error = why;
    return std::nullopt;
}

} // namespace kevrola
