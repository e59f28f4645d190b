// The program's resources, linked into this test program as into kevrola.exe,
// read back the way Windows and Explorer read them.
#include "app/AppResources.h"

#include <cstdint>
#include <cstdio>
#include <cwctype>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>
#include <windows.h>

namespace {

// The program's picture, which the application icon is made from.
#include "gui/images/app.xpm"

// A picture as 0xAARRGGBB pixels, row by row from the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// Reads an XPM of one character per pixel with "#RRGGBB" and "None" colours,
// which is what app.xpm is.
Picture FromXpm(const char* const* xpm) {
    Picture picture;
    int colours = 0;
    int perPixel = 0;
    std::sscanf(xpm[0], "%d %d %d %d", &picture.width, &picture.height, &colours, &perPixel);
    std::map<char, std::uint32_t> palette;
    for (int i = 1; i <= colours; ++i) {
        const std::string line = xpm[i];
        const std::string value = line.substr(line.rfind(' ') + 1);
        palette[line[0]] =
            value == "None" ? 0u : 0xFF000000u | std::stoul(value.substr(1), nullptr, 16);
    }
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x)
            picture.pixels.push_back(palette.at(xpm[1 + colours + y][x]));
    }
    return picture;
}

// An icon's pixels as Windows draws them: its colour bitmap, made transparent
// where the mask or the alpha channel says so.
Picture FromIcon(HICON icon) {
    Picture picture;
    ICONINFO info{};
    if (!::GetIconInfo(icon, &info))
        return picture;
    BITMAP bitmap{};
    ::GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
    picture.width = bitmap.bmWidth;
    picture.height = bitmap.bmHeight;
    BITMAPINFO request{};
    request.bmiHeader.biSize = sizeof request.bmiHeader;
    request.bmiHeader.biWidth = picture.width;
    request.bmiHeader.biHeight = -picture.height;
    request.bmiHeader.biPlanes = 1;
    request.bmiHeader.biBitCount = 32;
    request.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint32_t> colour(static_cast<std::size_t>(picture.width * picture.height));
    std::vector<std::uint32_t> mask(colour.size());
    const HDC screen = ::GetDC(nullptr);
    ::GetDIBits(screen, info.hbmColor, 0, picture.height, colour.data(), &request, DIB_RGB_COLORS);
    ::GetDIBits(screen, info.hbmMask, 0, picture.height, mask.data(), &request, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    for (std::size_t i = 0; i < colour.size(); ++i) {
        const bool clear = (mask[i] & 0xFFFFFFu) != 0 || (colour[i] >> 24) == 0;
        picture.pixels.push_back(clear ? 0u : colour[i]);
    }
    return picture;
}

LPCWSTR IconId() {
    return MAKEINTRESOURCEW(KEVROLA_ICON_ID);
}

BOOL CALLBACK TakeFirst(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR first) {
    *reinterpret_cast<ULONG_PTR*>(first) = reinterpret_cast<ULONG_PTR>(name);
    return FALSE;
}

TEST(ResourcesTest, ExplorerFindsTheIcon) {
    // Explorer shows the first icon group of the file.
    ULONG_PTR first = 0;
    ::EnumResourceNamesW(nullptr, RT_GROUP_ICON, TakeFirst, reinterpret_cast<LONG_PTR>(&first));
    EXPECT_EQ(first, KEVROLA_ICON_ID);
    EXPECT_NE(::LoadIconW(::GetModuleHandleW(nullptr), IconId()), nullptr);
}

TEST(ResourcesTest, TheIconIsTheProgramsPictureInEachSizeWindowsAsksFor) {
    const Picture source = FromXpm(app_xpm);
    ASSERT_EQ(source.width, 32);
    for (const int size : {16, 32, 48, 256}) {
        SCOPED_TRACE(size);
        // Windows picks the nearest frame; the size checks below make sure the
        // file has this very size, so nothing gets scaled on the screen.
        const HRSRC group = ::FindResourceW(nullptr, IconId(), RT_GROUP_ICON);
        ASSERT_NE(group, nullptr);
        auto* directory = static_cast<PBYTE>(::LockResource(::LoadResource(nullptr, group)));
        const int id = ::LookupIconIdFromDirectoryEx(directory, TRUE, size, size, LR_DEFAULTCOLOR);
        const HRSRC frame = ::FindResourceW(nullptr, MAKEINTRESOURCEW(id), RT_ICON);
        ASSERT_NE(frame, nullptr);
        const HICON icon = ::CreateIconFromResourceEx(
            static_cast<PBYTE>(::LockResource(::LoadResource(nullptr, frame))),
            ::SizeofResource(nullptr, frame), TRUE, 0x00030000, 0, 0, LR_DEFAULTCOLOR);
        ASSERT_NE(icon, nullptr);
        const Picture picture = FromIcon(icon);
        ::DestroyIcon(icon);
        ASSERT_EQ(picture.width, size);
        ASSERT_EQ(picture.height, size);
        // Each size is the picture scaled without smoothing, so every pixel is
        // the source pixel under its centre.
        const auto under = [size](int i) { return (2 * i + 1) * 32 / (2 * size); };
        int wrong = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const std::uint32_t want =
                    source.pixels[static_cast<std::size_t>(under(y) * 32 + under(x))];
                wrong += picture.pixels[static_cast<std::size_t>(y * size + x)] != want;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

std::wstring VersionString(const std::vector<BYTE>& block, const wchar_t* name) {
    wchar_t* value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
    if (!::VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length))
        return L"(missing)";
    return std::wstring(value, length > 0 ? length - 1 : 0);
}

TEST(ResourcesTest, TheVersionIsTheProjectsVersion) {
    ASSERT_NE(::FindResourceW(nullptr, MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION), nullptr);
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::vector<BYTE> block(::GetFileVersionInfoSizeW(self, nullptr));
    ASSERT_FALSE(block.empty());
    ASSERT_TRUE(::GetFileVersionInfoW(self, 0, static_cast<DWORD>(block.size()), block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    unsigned major = 0, minor = 0, patch = 0;
    ASSERT_EQ(std::sscanf(KEVROLA_PROJECT_VERSION, "%u.%u.%u", &major, &minor, &patch), 3);
    EXPECT_EQ(fixed->dwFileVersionMS, (major << 16) | minor);
    EXPECT_EQ(fixed->dwFileVersionLS, patch << 16);
    EXPECT_EQ(fixed->dwProductVersionMS, (major << 16) | minor);
    EXPECT_EQ(fixed->dwProductVersionLS, patch << 16);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    const std::string text = KEVROLA_PROJECT_VERSION;
    const std::wstring version(text.begin(), text.end());
    EXPECT_EQ(VersionString(block, L"FileVersion"), version);
    EXPECT_EQ(VersionString(block, L"ProductVersion"), version);
    EXPECT_EQ(VersionString(block, L"ProductName"), L"Kevrola");
    EXPECT_EQ(VersionString(block, L"OriginalFilename"), L"kevrola.exe");
}

std::wstring Setting(const wchar_t* space, const wchar_t* name) {
    wchar_t value[64] = {};
    SIZE_T written = 0;
    if (!::QueryActCtxSettingsW(0, nullptr, space, name, value, 64, &written))
        return L"(missing)";
    return value;
}

TEST(ResourcesTest, TheManifestAsksForPerMonitorDpiAndTheCommonControls6) {
    // What the loader took from the manifest, not the manifest's text.
    EXPECT_EQ(Setting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"),
              L"PerMonitorV2");
    EXPECT_EQ(Setting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"),
              L"true/pm");

    // Version 6 lives in a side-by-side assembly; without the manifest the
    // system folder's version 5 loads.
    const HMODULE controls = ::LoadLibraryW(L"comctl32.dll");
    ASSERT_NE(controls, nullptr);
    wchar_t path[MAX_PATH];
    std::wstring loaded(path, ::GetModuleFileNameW(controls, path, MAX_PATH));
    for (wchar_t& c : loaded)
        c = static_cast<wchar_t>(std::towlower(c));
    EXPECT_NE(loaded.find(L"microsoft.windows.common-controls_6595b64144ccf1df_6.0."),
              std::wstring::npos)
        << std::string(loaded.begin(), loaded.end());
}

} // namespace
