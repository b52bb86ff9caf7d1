#pragma once

#include <string>
#include <vector>

#include "common/result.hpp"

namespace varlo::platform {

enum class PathStatus { Missing, Exists, Unknown };

// What a status query says of `path`: missing, present (of any kind), or a failed query.
PathStatus pathStatus(const std::string& path);

// Creates `path` with every missing parent, each with `mode` (ignored on Windows).
Status makeFolders(const std::string& path, int mode);

Status changeFolder(const std::string& path);

// The current user's home folder.
Result<std::string> homeFolder();

// `path` as seen from the current working directory: a relative path gets the working directory
// put before it; a complete one is given unchanged.
Result<std::string> absolutePath(const std::string& path);

// The value of an environment variable; unset gives the empty text.
std::string environmentValue(const char* name);

// The bytes of the regular file `path`. Anything else (a folder, a device, a pipe) is an error,
// given at once: it is never read, nor waited for.
Result<std::string> readWholeFile(const std::string& path);

// The names of the regular files directly in `folder`, in no particular order: no folders, and
// not "." or "..".
Result<std::vector<std::string>> regularFilesIn(const std::string& folder);

// Deletes the file `path`; a file that is not there is an error too.
Status removeFile(const std::string& path);

// Replaces the content of `path` whole, so that a crash or a kill at any moment leaves either the
// old or the new complete file: the bytes go to a temporary file beside it, are flushed to disk,
// and the temporary file is renamed over `path`. A new file gets `newFileMode`; an existing one
// keeps its mode, and one that its owner made read-only is not replaced. On failure the old file
// stays as it was and no temporary file is left behind.
Status replaceFile(const std::string& path, const std::string& bytes, int newFileMode);

// Writes `bytes` as the new file `path`, complete or not at all, unless something stands at
// `path` by the moment the file would appear there: then it is left alone, nothing is written
// and the result is false. A new file gets `newFileMode`. No temporary file is left behind.
Result<bool> createFile(const std::string& path, const std::string& bytes, int newFileMode);

}  // namespace varlo::platform
