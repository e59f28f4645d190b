#pragma once

#include "gui/MessageBoxes.h"
#include "monitor/FolderLock.h"

#include <QString>
#include <chrono>

namespace kevrola {

// How long a second launch waits for the holder of the folder to answer.
inline constexpr std::chrono::milliseconds HolderAnswerTimeout{5000};

// A desktop launch on a data folder that another monitor holds: asks that one to open its
// Statistics window, and returns the exit code: 0 when it has; 3, after a box that says why,
// when the holder is a console monitor with no window, or does not answer. `inUse` is what the
// folder's lock said about the holder.
int HandOverToHolder(const QString& dataDir, const FolderHolder& holder, const QString& inUse,
                     MessagePresenter message = ShowMessageBox);

} // namespace kevrola
