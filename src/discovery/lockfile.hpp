#pragma once

// Finding the client through its lockfile. While it runs, the client keeps a file named
// "lockfile" in its installation folder, one line
// "LeagueClient:<pid>:<port>:<password>:<protocol>", whose password is the access token. A program
// that may not read the client's command line (a client run as administrator) may still read that
// file.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "platform/client_processes.hpp"

namespace varlo::discovery {

struct Lockfile {
  std::uint32_t pid = 0;
  std::string port;
  std::string password;
};

// The lockfile's line, when it has exactly five ':'-separated fields, a decimal pid, the protocol
// "https", a port of decimal digits and a password of the token's characters (letters, digits,
// '_' and '-'); a line end after it is allowed. Anything else gives nothing.
std::optional<Lockfile> parseLockfile(std::string_view text);

// The value of the top-level key "product_install_full_path" in the Riot client's product
// settings, a small YAML file: plain, double-quoted or single-quoted, after an optional UTF-8
// byte-order mark, with LF or CRLF line ends. Nothing when the key is missing or empty.
std::optional<std::string> productInstallPath(std::string_view yaml);

// What the lockfile search asks of the system; tests stand in for it.
struct ClientSystem {
  // The running LeagueClientUx.exe processes with their programs' paths.
  std::function<Result<std::vector<platform::ProcessImage>>()> clientProcesses;
  std::function<Result<std::string>(const std::string& path)> readFile;
  // The executable name of the running process `pid`; empty when none runs.
  std::function<std::string(std::uint32_t pid)> programName;
  std::function<std::string(const char* name)> environment;
};

// The system's own answers.
ClientSystem systemClientSystem();

struct LockfileSearch {
  bool clientRunning = false;  // a LeagueClientUx.exe process is running
  std::optional<Lockfile> lockfile;
};

// Looks for a usable lockfile of a running client in the installation folders, in this order:
// the folder of each running LeagueClientUx.exe program, the folder that the product settings
// under %ProgramData% name, and "C:\Riot Games\League of Legends". A lockfile counts only while
// its pid is a running LeagueClient.exe or LeagueClientUx.exe: one whose pid runs no process, or
// another program (the id given out again after a restart), is one that a crashed client left
// behind, and is passed over.
LockfileSearch searchLockfiles(const ClientSystem& system);

}  // namespace varlo::discovery
