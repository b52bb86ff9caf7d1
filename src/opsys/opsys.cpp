/*
 * Turns the build's VARLO_OS_CODE into an OpSys value; a code outside the enum's range stops the
 * build.
 */
#include "opsys/opsys.hpp"

namespace varlo::opsys {

OpSys Current() {
  static_assert(VARLO_OS_CODE >= none && VARLO_OS_CODE <= linux, "unknown VARLO_OS_CODE");
  switch (static_cast<opSysEnum>(VARLO_OS_CODE)) {
    case windows:
      return {windows, "windows"};
    case mac:
      return {mac, "mac"};
    case linux:
      return {linux, "linux"};
    case none:
      break;
  }
  return {none, "none"};
}

}  // namespace varlo::opsys
