/*
 * Helpers for tests that run under Wine. Each looks up a Wine-only export at run time with
 * GetProcAddress. On Windows proper that lookup finds nothing, so the helpers answer false or give
 * the path back unchanged. Builds for other platforms compile them to those same answers.
 */
#include "support/Wine.h"

#ifdef _WIN32
#include <string>
#include <vector>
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

// The UTF-8 copies in bytes must outlive the call, because argv only points into them. The array
// ends in nullptr as a Unix argv does, the 0 argument asks the spawn not to wait, and a result of
// 0 means success.
bool StartHostProgram(const QStringList& arguments) {
#ifdef _WIN32
    // Wine's own, the one its winebrowser starts the host's browser with.
    using Spawn = long(__cdecl*)(char* const* argv, int wait);
    const auto spawn = reinterpret_cast<Spawn>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "__wine_unix_spawnvp")));
    if (!spawn || arguments.isEmpty())
        return false;
    QList<QByteArray> bytes;
    for (const QString& argument : arguments)
        bytes << argument.toUtf8();
    std::vector<char*> argv;
    for (QByteArray& argument : bytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    return spawn(argv.data(), 0) == 0;
#else
    Q_UNUSED(arguments);
    return false;
#endif
}

// Gives the path back unchanged when the export is missing or the conversion returns null. The
// name Wine returns lives on the process heap, so it is freed there once it has been copied into a
// QString.
QString HostPath(const QString& path) {
#ifdef _WIN32
    using UnixName = char*(__cdecl*)(const wchar_t*);
    const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName)
        return path;
    const std::wstring wide = path.toStdWString();
    char* name = unixName(wide.c_str());
    if (!name)
        return path;
    const QString host = QString::fromUtf8(name);
    ::HeapFree(::GetProcessHeap(), 0, name);
    return host;
#else
    return path;
#endif
}

} // namespace kevrola::test
