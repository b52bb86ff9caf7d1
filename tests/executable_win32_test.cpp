// What varlo.exe tells Windows about itself: the version resource that Explorer shows under
// Properties, Details, the application manifest that the loader reads, and its icon.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/wide_win32.hpp"

namespace varlo {
namespace {

namespace fs = std::filesystem;

// The copy named by VARLO_CHECKED_PROGRAM (the one in the release zip, say), or else the program
// built beside this test's folder.
fs::path checkedProgram() {
  wchar_t value[32768];
  DWORD length = ::GetEnvironmentVariableW(L"VARLO_CHECKED_PROGRAM", value, 32768);
  if (length > 0 && length < 32768) return fs::path(std::wstring(value, length));
  wchar_t own[32768];
  length = ::GetModuleFileNameW(nullptr, own, 32768);
  return fs::path(std::wstring(own, length)).parent_path().parent_path() / "varlo.exe";
}

std::string versionText(WORD high, WORD low) {
  return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." +
         std::to_string(HIWORD(low)) + "." + std::to_string(LOWORD(low));
}

class ExecutableResources : public ::testing::Test {
 protected:
  void SetUp() override {
    program = checkedProgram();
    ASSERT_TRUE(fs::exists(program)) << program;
  }

  fs::path program;
};

TEST_F(ExecutableResources, TheVersionResourceNamesTheProductAndTheProjectsVersion) {
  DWORD ignored = 0;
  DWORD size = ::GetFileVersionInfoSizeW(program.c_str(), &ignored);
  ASSERT_GT(size, 0u) << "no version resource, error " << ::GetLastError();
  std::vector<char> info(size);
  ASSERT_TRUE(::GetFileVersionInfoW(program.c_str(), 0, size, info.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixedSize = 0;
  ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize));
  ASSERT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  const std::string fourParts = std::string(VARLO_VERSION) + ".0";
  EXPECT_EQ(versionText(fixed->dwFileVersionMS, fixed->dwFileVersionLS), fourParts);
  EXPECT_EQ(versionText(fixed->dwProductVersionMS, fixed->dwProductVersionLS), fourParts);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  // The strings are read in the language and code page that the resource lists first, as
  // Explorer does.
  struct Translation {
    WORD language;
    WORD codePage;
  }* translations = nullptr;
  UINT translationsSize = 0;
  ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translations), &translationsSize));
  ASSERT_GE(translationsSize, sizeof(Translation));
  wchar_t block[64];
  std::swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\", translations->language,
                translations->codePage);
  auto value = [&](const wchar_t* name) -> std::string {
    wchar_t* text = nullptr;
    UINT length = 0;
    std::wstring query = std::wstring(block) + name;
    if (!::VerQueryValueW(info.data(), query.c_str(), reinterpret_cast<void**>(&text), &length) ||
        length == 0) {
      return "(missing)";
    }
    return platform::narrow(std::wstring_view(text, length - 1));  // the length counts the NUL
  };

  const struct {
    const wchar_t* name;
    std::string expected;
  } cases[] = {
      {L"ProductName", "Varlo"},
      {L"FileVersion", VARLO_VERSION},
      {L"ProductVersion", VARLO_VERSION},
      {L"OriginalFilename", "varlo.exe"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(value(c.name), c.expected) << platform::narrow(c.name);
  }
  const std::string description = value(L"FileDescription");
  EXPECT_NE(description, "(missing)");
  EXPECT_FALSE(description.empty());
  EXPECT_EQ(description.find_first_of("\r\n"), std::string::npos) << description;
}

// The manifest is read as the loader reads it when the program starts: into an activation context,
// which fails on a manifest that is not well formed and holds only the settings it recognised.
TEST_F(ExecutableResources, TheManifestAsksForTheInvokersRightsUtf8AndLongPathsOnWindows10And11) {
  ACTCTXW request{};
  request.cbSize = sizeof request;
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  request.lpSource = program.c_str();
  request.lpResourceName = CREATEPROCESS_MANIFEST_RESOURCE_ID;
  HANDLE context = ::CreateActCtxW(&request);
  ASSERT_NE(context, INVALID_HANDLE_VALUE) << "no usable manifest, error " << ::GetLastError();
  struct Release {
    HANDLE context;
    ~Release() { ::ReleaseActCtx(context); }
  } release{context};

  ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION runLevel{};
  SIZE_T size = 0;
  ASSERT_TRUE(::QueryActCtxW(0, context, nullptr, RunlevelInformationInActivationContext, &runLevel,
                             sizeof runLevel, &size));
  EXPECT_EQ(runLevel.RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
  EXPECT_EQ(runLevel.UiAccess, 0u);

  // Later Windows versions made each element longer, so the identifier is looked for rather than
  // read at a fixed place.
  alignas(8) unsigned char compatibility[256] = {};
  ASSERT_TRUE(::QueryActCtxW(0, context, nullptr, CompatibilityInformationInActivationContext,
                             compatibility, sizeof compatibility, &size));
  const GUID windows10And11 = {
      0x8e0f7a12, 0xbfb3, 0x4fe8, {0xb9, 0xa5, 0x48, 0xfd, 0x50, 0xa1, 0x5a, 0x9a}};
  EXPECT_EQ(reinterpret_cast<const ACTIVATION_CONTEXT_COMPATIBILITY_INFORMATION*>(compatibility)
                ->ElementCount,
            1u);
  bool listed = false;
  for (SIZE_T at = sizeof(DWORD); at + sizeof(GUID) <= size; at += sizeof(DWORD)) {
    listed = listed || std::memcmp(compatibility + at, &windows10And11, sizeof(GUID)) == 0;
  }
  EXPECT_TRUE(listed) << "Windows 10 and 11 are not among the supported systems";

  const struct {
    const wchar_t* space;
    const wchar_t* name;
    std::string expected;
  } settings[] = {
      {L"http://schemas.microsoft.com/SMI/2019/WindowsSettings", L"activeCodePage", "UTF-8"},
      {L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"longPathAware", "true"},
  };
  for (const auto& setting : settings) {
    wchar_t value[64] = {};
    SIZE_T written = 0;
    EXPECT_TRUE(
        ::QueryActCtxSettingsW(0, context, setting.space, setting.name, value, 64, &written))
        << platform::narrow(setting.name) << ", error " << ::GetLastError();
    EXPECT_EQ(platform::narrow(value), setting.expected) << platform::narrow(setting.name);
  }
}

// The icon group that Windows shows for a program is the first one: Explorer, the taskbar and the
// console's title bar all take it. It must hold images of 16, 32, 48 and 256 pixels, each of which
// Windows can make an icon of that size from.
TEST_F(ExecutableResources, TheIconHasImagesOf16_32_48And256Pixels) {
  HMODULE module = ::LoadLibraryExW(program.c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(module, nullptr) << "error " << ::GetLastError();
  struct Release {
    HMODULE module;
    ~Release() { ::FreeLibrary(module); }
  } release{module};

  auto resource = [&](LPCWSTR name, LPCWSTR type) -> std::string_view {
    HRSRC found = ::FindResourceW(module, name, type);
    if (found == nullptr) return {};
    HGLOBAL loaded = ::LoadResource(module, found);
    const void* data = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    if (data == nullptr) return {};
    return {static_cast<const char*>(data), ::SizeofResource(module, found)};
  };

  // Names are copied as they are met: a string name lives only during the enumeration.
  std::vector<std::wstring> groups;
  ::EnumResourceNamesW(
      module, RT_GROUP_ICON,
      [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR names) -> BOOL {
        auto& list = *reinterpret_cast<std::vector<std::wstring>*>(names);
        list.push_back(IS_INTRESOURCE(name)
                           ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name))
                           : std::wstring(name));
        return FALSE;  // the first is enough
      },
      reinterpret_cast<LONG_PTR>(&groups));
  ASSERT_FALSE(groups.empty()) << "varlo.exe has no icon";
  const std::string_view group = resource(groups.front().c_str(), RT_GROUP_ICON);

#pragma pack(push, 2)
  struct GroupHeader {
    WORD reserved, type, count;
  };
  struct GroupEntry {
    BYTE width, height, colors, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
  };
#pragma pack(pop)
  ASSERT_GE(group.size(), sizeof(GroupHeader));
  GroupHeader header;
  std::memcpy(&header, group.data(), sizeof header);
  EXPECT_EQ(header.type, 1u);  // icons, not cursors
  ASSERT_EQ(group.size(), sizeof(GroupHeader) + header.count * sizeof(GroupEntry));

  std::vector<int> sizes;
  for (WORD i = 0; i < header.count; ++i) {
    GroupEntry entry;
    std::memcpy(&entry, group.data() + sizeof header + i * sizeof entry, sizeof entry);
    const int size = entry.width == 0 ? 256 : entry.width;  // 0 stands for 256
    sizes.push_back(size);
    SCOPED_TRACE(size);
    EXPECT_EQ(entry.height, entry.width);
    const std::string_view image = resource(MAKEINTRESOURCEW(entry.id), RT_ICON);
    ASSERT_EQ(image.size(), entry.bytes);
    HICON icon = ::CreateIconFromResourceEx(
        reinterpret_cast<BYTE*>(const_cast<char*>(image.data())), static_cast<DWORD>(image.size()),
        TRUE, 0x00030000, 0, 0, LR_DEFAULTCOLOR);
    ASSERT_NE(icon, nullptr) << "an image Windows cannot read, error " << ::GetLastError();
    ICONINFO info{};
    ASSERT_TRUE(::GetIconInfo(icon, &info));
    BITMAP bitmap{};
    ::GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmWidth, size);
    if (info.hbmColor != nullptr) ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    ::DestroyIcon(icon);
  }
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 256}));
}

}  // namespace
}  // namespace varlo
