// What varlo.exe tells Windows about itself: the version resource that Explorer shows under
// Properties, Details, and the application manifest that the loader reads.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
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

TEST_F(ExecutableResources, TheManifestAsksForTheInvokersRightsUtf8AndLongPathsOnWindows10And11) {
  HMODULE image = ::LoadLibraryExW(program.c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(image, nullptr) << "error " << ::GetLastError();
  // The loader reads a program's manifest from resource 1 of type RT_MANIFEST.
  HRSRC found = ::FindResourceW(image, CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST);
  std::string manifest;
  if (found) {
    const char* bytes = static_cast<const char*>(::LockResource(::LoadResource(image, found)));
    if (bytes) manifest.assign(bytes, ::SizeofResource(image, found));
  }
  ::FreeLibrary(image);
  ASSERT_FALSE(manifest.empty()) << "no manifest resource in " << program;

  const char* settings[] = {
      R"(level="asInvoker")",
      R"(<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>)",
      ">UTF-8</activeCodePage>",
      ">true</longPathAware>",
  };
  for (const char* setting : settings) {
    EXPECT_NE(manifest.find(setting), std::string::npos) << setting << " not in\n" << manifest;
  }
}

}  // namespace
}  // namespace varlo
