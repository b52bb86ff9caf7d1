// Reading standard input on Windows when it is a pipe or a file (a console needs a person).

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/console.hpp"
#include "support/scratch.hpp"

namespace varlo::platform {
namespace {

// Makes `handle` the process's standard input for the scope.
class ScopedInput {
 public:
  // The old handle is fetched before the body replaces it, and the destructor puts it back. The
  // class does not own either handle: whoever opened the new one closes it.
  explicit ScopedInput(HANDLE handle) : saved_(::GetStdHandle(STD_INPUT_HANDLE)) {
    ::SetStdHandle(STD_INPUT_HANDLE, handle);
  }
  ~ScopedInput() { ::SetStdHandle(STD_INPUT_HANDLE, saved_); }

 private:
  HANDLE saved_;
};

// Gathers bytes until the input ends or the stop signal is raised, which look the same to the
// caller. A failed read comes back as an "error: " text, so it shows up in the test's comparison.
std::string readAll(const StopSignal& stop) {
  std::string bytes;
  for (;;) {
    auto next = readInputByte(stop);
    if (!next) return "error: " + next.error().text();
    if (next->kind != InputByte::Kind::Byte) return bytes;
    bytes += static_cast<char>(next->value);
  }
}

TEST(ConsoleWin32Test, ReadsAPipeByteByByteUntilItEnds) {
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  ASSERT_TRUE(::CreatePipe(&readEnd, &writeEnd, nullptr, 0));
  ScopedInput input(readEnd);
  // The carriage return, the trailing blanks and the two-byte ö must all arrive as written, with
  // no line handling in between.
  const std::string typed = "Ahri\r\nJöran  \n";
  DWORD written = 0;
  ASSERT_TRUE(
      ::WriteFile(writeEnd, typed.data(), static_cast<DWORD>(typed.size()), &written, nullptr));
  StopSignal stop;
  // Read while the write end is still open, which shows that a byte is handed over without waiting
  // for the pipe to end.
  auto first = readInputByte(stop);
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first->value, 'A');
  ::CloseHandle(writeEnd);
  EXPECT_EQ(readAll(stop), typed.substr(1));
  // readAll has already met the end once. Asking again must report the end again, not an error or
  // a wait.
  auto end = readInputByte(stop);
  ASSERT_TRUE(end.ok());
  EXPECT_EQ(end->kind, InputByte::Kind::End);
  ::CloseHandle(readEnd);
}

TEST(ConsoleWin32Test, StopSignalEndsTheWaitOnAnEmptyPipe) {
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  ASSERT_TRUE(::CreatePipe(&readEnd, &writeEnd, nullptr, 0));
  ScopedInput input(readEnd);
  StopSignal stop;
  // The write end stays open and nothing is written, so neither a byte nor the end can finish the
  // wait. The 30 ms give the main thread time to start waiting before the raise.
  std::thread raiser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    stop.raise();
  });
  auto waited = readInputByte(stop);
  // Joined before the assertion, because a failed one leaves the test at once and destroying a
  // thread that is still joinable ends the process.
  raiser.join();
  ASSERT_TRUE(waited.ok()) << waited.error().text();
  EXPECT_EQ(waited->kind, InputByte::Kind::Stopped);
  ::CloseHandle(writeEnd);
  ::CloseHandle(readEnd);
}

TEST(ConsoleWin32Test, ReadsAFileToItsEnd) {
  testing::ScratchFolder folder;
  // The length is given because the text holds a zero byte, where a plain C string would stop: six
  // letters, a line feed, the zero and the x make 9.
  const auto path = folder.write("input.txt", std::string("ezreal\n\0x", 9));
  HANDLE file = ::CreateFileW(path.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  {
    // The inner block restores the former standard input before the file is closed.
    ScopedInput input(file);
    StopSignal stop;
    EXPECT_EQ(readAll(stop), std::string("ezreal\n\0x", 9));
  }
  ::CloseHandle(file);
}

}  // namespace
}  // namespace varlo::platform
