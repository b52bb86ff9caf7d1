#include <string_view>

#include "platform/process.hpp"
#include "platform/wide_win32.hpp"

namespace varlo::platform {
namespace {

bool isAbsoluteFolder(std::wstring_view folder) {
  auto isSeparator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  const bool drive =
      folder.size() >= 3 && folder[1] == L':' && isSeparator(folder[2]) &&
      ((folder[0] >= L'A' && folder[0] <= L'Z') || (folder[0] >= L'a' && folder[0] <= L'z'));
  const bool unc = folder.size() >= 2 && isSeparator(folder[0]) && isSeparator(folder[1]);
  return drive || unc;
}

bool isFile(const std::wstring& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring environmentWide(const wchar_t* name) {
  std::wstring value(256, L'\0');
  for (;;) {
    DWORD length = ::GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    if (length < value.size()) {
      value.resize(length);
      return value;
    }
    value.resize(length);
  }
}

// Appends `arg` so that the child's C runtime (CommandLineToArgvW and the MSVCRT rules) gives it
// back unchanged: backslashes are literal except before a double quote. `always` quotes it even
// where those rules need no quotes.
void appendQuoted(std::wstring& commandLine, const std::wstring& arg, bool always = false) {
  if (!always && !arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    commandLine += arg;
    return;
  }
  commandLine += L'"';
  for (auto at = arg.begin();; ++at) {
    std::size_t backslashes = 0;
    while (at != arg.end() && *at == L'\\') ++at, ++backslashes;
    if (at == arg.end()) {
      commandLine.append(backslashes * 2, L'\\');  // the closing quote must stay a quote
      break;
    }
    if (*at == L'"') {
      commandLine.append(backslashes * 2 + 1, L'\\');
    } else {
      commandLine.append(backslashes, L'\\');
    }
    commandLine += *at;
  }
  commandLine += L'"';
}

// The attribute list that limits what a child inherits to the given handles, so that a child
// started meanwhile by another thread cannot hold our pipe open.
class InheritOnly {
 public:
  explicit InheritOnly(HANDLE* handles, std::size_t count) {
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    ok_ = ::InitializeProcThreadAttributeList(list_, 1, 0, &size) &&
          ::UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                      count * sizeof(HANDLE), nullptr, nullptr);
  }
  ~InheritOnly() {
    if (ok_) ::DeleteProcThreadAttributeList(list_);
  }
  InheritOnly(const InheritOnly&) = delete;
  InheritOnly& operator=(const InheritOnly&) = delete;

  LPPROC_THREAD_ATTRIBUTE_LIST list() const { return ok_ ? list_ : nullptr; }

 private:
  std::string storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
  bool ok_ = false;
};

// The program's full path, quoted, then the arguments, each quoted when `alwaysQuoted`.
std::wstring commandLineFor(const std::wstring& application, const std::vector<std::string>& args,
                            bool alwaysQuoted = false) {
  std::wstring commandLine = L"\"" + application + L"\"";
  for (const auto& arg : args) {
    commandLine += L' ';
    appendQuoted(commandLine, widen(arg), alwaysQuoted);
  }
  return commandLine;
}

HANDLE openNul(DWORD access) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return ::CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                       OPEN_EXISTING, 0, nullptr);
}

}  // namespace

Result<std::string> findInPath(const std::string& program) {
  if (program.empty() || program.find_first_of("/\\:") != std::string::npos) {
    return Error(fill("program \"%s\" is not a bare name", program));
  }
  std::wstring name = widen(program);
  // As CreateProcess does, a name without an extension means the .exe file.
  if (name.find(L'.') == std::wstring::npos) name += L".exe";
  std::wstring folders = environmentWide(L"PATH");
  std::size_t begin = 0;
  while (begin <= folders.size()) {
    std::size_t end = folders.find(L';', begin);
    if (end == std::wstring::npos) end = folders.size();
    std::wstring folder;
    for (wchar_t c : std::wstring_view(folders).substr(begin, end - begin)) {
      if (c != L'"') folder += c;  // an entry may be quoted
    }
    begin = end + 1;
    if (!isAbsoluteFolder(folder)) continue;  // relative entries name the working folder
    if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    std::wstring candidate = folder + name;
    if (isFile(candidate)) return narrow(candidate);
  }
  return Error(fill("executable file \"%s\" not found in the folders of PATH", program));
}

Status startProgram(const std::string& program, const std::vector<std::string>& args) {
  auto found = findInPath(program);
  if (!found) return found.error();
  const std::wstring application = widen(*found);
  // A program that opens a window of its own may read its command line by rules of its own:
  // Explorer splits it at commas outside double quotes, so a folder "C:\Users\Doe,J" would reach
  // it in two pieces.
  std::wstring commandLine = commandLineFor(application, args, true);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // Nothing is inherited: the child's standard streams lead nowhere.
  if (!::CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &started)) {
    DWORD code = ::GetLastError();
    return systemError(fill("unable to start \"%s\"", program), code);
  }
  OwnedHandle process(started.hProcess), thread(started.hThread);
  return {};
}

Result<std::string> runProgram(const std::string& program, const std::vector<std::string>& args) {
  auto found = findInPath(program);
  if (!found) return found.error();
  const std::wstring application = widen(*found);
  std::wstring commandLine = commandLineFor(application, args);

  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!::CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) {
    DWORD code = ::GetLastError();
    return systemError("unable to make a pipe", code);
  }
  OwnedHandle output(readEnd), childOutput(writeEnd);
  ::SetHandleInformation(output.get(), HANDLE_FLAG_INHERIT, 0);
  OwnedHandle input(openNul(GENERIC_READ)), errors(openNul(GENERIC_WRITE));
  if (!input.valid() || !errors.valid()) {
    DWORD code = ::GetLastError();
    return systemError("unable to open NUL", code);
  }

  HANDLE inherited[] = {input.get(), childOutput.get(), errors.get()};
  InheritOnly inheritOnly(inherited, 3);
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = input.get();
  startup.StartupInfo.hStdOutput = childOutput.get();
  startup.StartupInfo.hStdError = errors.get();
  startup.lpAttributeList = inheritOnly.list();
  DWORD flags = CREATE_NO_WINDOW;
  if (startup.lpAttributeList) flags |= EXTENDED_STARTUPINFO_PRESENT;

  PROCESS_INFORMATION started{};
  // The full path as the application name: CreateProcess would otherwise look in its own folder
  // and in the working folder first.
  if (!::CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags,
                        nullptr, nullptr, &startup.StartupInfo, &started)) {
    DWORD code = ::GetLastError();
    return systemError(fill("unable to start \"%s\"", program), code);
  }
  OwnedHandle process(started.hProcess), thread(started.hThread);
  childOutput.reset();  // only the child writes now, so the pipe ends when the child does
  input.reset();
  errors.reset();

  // Read while the child runs, so that a full pipe never blocks it.
  std::string captured;
  char buffer[65536];
  DWORD got = 0;
  while (::ReadFile(output.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
    captured.append(buffer, got);
  }
  output.reset();  // should reading have failed, the child's writes now fail instead of blocking

  ::WaitForSingleObject(process.get(), INFINITE);
  DWORD status = 0;
  if (!::GetExitCodeProcess(process.get(), &status)) {
    DWORD code = ::GetLastError();
    return systemError(fill("unable to wait for \"%s\"", program), code);
  }
  if (status != 0) return Error("exit status " + std::to_string(status));
  return captured;
}

}  // namespace varlo::platform
