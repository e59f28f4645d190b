#include "support/Wine.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace kevrola::test {

bool UnderWine() {
#ifdef _WIN32
    // Wine's ntdll exports this; Windows' never has.
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
#else
    return false;
#endif
}

} // namespace kevrola::test
