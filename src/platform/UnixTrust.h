#pragma once

// Unix only: the verdict on a file as the system describes it.
#include "platform/FileTrust.h"

#include <sys/stat.h>

namespace kevrola {

// Of the file `info` describes, for the user the program runs as.
FileTrust TrustOf(const struct stat& info);

} // namespace kevrola
