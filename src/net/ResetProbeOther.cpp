#include "net/ResetProbe.h"

// No way to ask this system about a connection Qt has closed: a reset reads as a close.
namespace kevrola::net {

ResetProbe::~ResetProbe() = default;

void ResetProbe::Watch(qintptr) {}

bool ResetProbe::WasReset() const {
    return false;
}

void ResetProbe::Release() {}

} // namespace kevrola::net
