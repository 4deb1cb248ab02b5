// Everything the host asks of the operating system and its window shell. One implementation per
// platform (host/gtk/ on Linux); the rest of the host is portable.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assets.hpp"
#include "config.hpp"

namespace velmora {

// What a command answers: its value, or the error text the page's promise is rejected with.
struct Reply {
  bool ok;
  std::string text;
};

namespace platform {

// The user's Downloads folder as the platform names it, or none when nothing resolves.
std::optional<std::filesystem::path> downloadsFolder();

enum class CreateStatus { Created, Exists, Failed };
struct CreateResult {
  CreateStatus status;
  std::string error;  // the system's description when failed
};

// Creates `path` only if nothing exists there (one atomic create-new; links are not followed),
// writes `data` and closes it. A file whose write fails stays, and the write's error is returned.
CreateResult createNewFile(const std::filesystem::path& path, std::span<const unsigned char> data);

// A new empty file of the program's own (in its cache folder), named in ASCII, for data that
// reaches its real place later; none when it cannot be made.
std::optional<std::filesystem::path> createStagingFile();

// Moves the file `from` onto `to`, a file of ours that it replaces: a rename, or across file
// systems a copy into `to` (links not followed) and the removal of `from`. Empty on success, else
// the system's description of the error.
std::string moveOnto(const std::filesystem::path& from, const std::filesystem::path& to);

// A page command: takes the JSON text of its named arguments. Runs off the window's thread.
using Command = std::function<Reply(std::string_view argsJson)>;

struct ShellConfig {
  WindowConfig window = kMainWindow;
  AssetTable assets;
  std::string startPath{kStartPath};
  std::map<std::string, Command, std::less<>> commands;
  // Scripts run at document start after the bridge; empty in the program itself (tests and
  // benchmarks add theirs).
  std::vector<std::string> extraScripts;
};

// Builds the window and web view and runs until the window is closed or the process is asked to
// stop. Returns the process's exit status: 0 after a normal end, 101 when the shell could not be
// built or run (the reason is written to standard error).
int runShell(const ShellConfig& config);

}  // namespace platform
}  // namespace velmora
