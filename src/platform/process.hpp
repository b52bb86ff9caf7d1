#pragma once

#include <string>
#include <vector>

#include "common/result.hpp"

namespace varlo::platform {

// Runs `program` with `args` and gives its whole standard output.
//
// The program is looked up in the absolute folders of PATH only: never in the working directory,
// which is the data folder while the program runs, nor through a relative PATH entry. On POSIX
// the child's PATH holds those folders only, so that a shell child looks its own commands up
// there too. The arguments are passed one by one with no shell between; the child's standard
// input is empty and its standard error is dropped, and it inherits no other descriptor or
// handle of Varlo's. A program that cannot be found or started,
// or that ends with a non-zero status, is an error naming the cause.
Result<std::string> runProgram(const std::string& program, const std::vector<std::string>& args);

// Starts `program` with `args`, found and given its arguments as runProgram does (no shell), and
// does not wait for it: for programs that open a window of their own, such as a file manager. Its
// standard streams lead nowhere. On Windows each argument is in double quotes, as Explorer's own
// reading of its command line needs. An error only when it cannot be found or started.
Status startProgram(const std::string& program, const std::vector<std::string>& args);

// The full path of `program` in the absolute folders of PATH, or an error when it is not there.
Result<std::string> findInPath(const std::string& program);

}  // namespace varlo::platform
