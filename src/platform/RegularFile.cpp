#include "platform/RegularFile.h"

namespace kevrola {

std::FILE* OpenRegularFile(const std::string& utf8Path, const char* mode, std::string* reason) {
    std::string name;
    if (const std::shared_ptr<HeldFolder> folder = HeldFolder::Holding(utf8Path, &name))
        return folder->OpenStream(name, mode, reason);
    return HeldFolder::OpenUnheldStream(utf8Path, mode, reason);
}

int OpenRegularDescriptor(const std::string& utf8Path, FileAccess access, std::string* reason) {
    std::string name;
    if (const std::shared_ptr<HeldFolder> folder = HeldFolder::Holding(utf8Path, &name))
        return folder->Open(name, access, reason);
    return HeldFolder::OpenUnheld(utf8Path, access, reason);
}

} // namespace kevrola
