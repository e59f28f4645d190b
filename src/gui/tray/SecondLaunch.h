#pragma once

#include "gui/MessageBoxes.h"
#include "monitor/FolderLock.h"

#include <QString>
#include <chrono>

namespace kevrola {

class TForm1;

// How long a second launch waits for the holder of the folder to answer.
inline constexpr std::chrono::milliseconds HolderAnswerTimeout{5000};

// A desktop launch on a data folder that another monitor holds: asks that one to open its
// Statistics window, and returns the exit code: 0 when it has; 3, after a box that says why,
// when the holder is a console monitor with no window, or does not answer. `inUse` is what the
// folder's lock said about the holder.
int HandOverToHolder(const QString& dataDir, const FolderHolder& holder, const QString& inUse,
                     MessagePresenter message = ShowMessageBox);

// The holder's side: later desktop launches on the folder open form1's Statistics window, once
// it exists. What serves them lives as long as form1.
void ServeLaterLaunches(TForm1& form1, const QString& dataDir);

} // namespace kevrola
