#pragma once

#include <cstdint>
#include <string>

namespace varlo::opsys {

enum opSysEnum : std::int64_t { none = 0, windows = 1, mac = 2, linux = 3 };

// The OS kind, fixed when the program is built. It picks the process listing and the data folder.
class OpSys {
 public:
  OpSys(opSysEnum code, std::string name) : opSys_(code), name_(std::move(name)) {}

  bool IsWindows() const { return opSys_ == windows; }
  bool IsMac() const { return opSys_ == mac; }
  bool IsLinux() const { return opSys_ == linux; }

  opSysEnum code() const { return opSys_; }
  // Used only inside error messages.
  const std::string& name() const { return name_; }

 private:
  opSysEnum opSys_;
  std::string name_;
};

// The kind this program was built for.
OpSys Current();

}  // namespace varlo::opsys
