// Files and folders on POSIX systems with GLib's view of the user's folders.
#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "../platform.hpp"
#include "../save_download.hpp"

namespace velmora::platform {

std::optional<std::filesystem::path> downloadsFolder() {
  // The user-dirs file may have changed since the last call.
  g_reload_user_special_dirs_cache();
  std::optional<std::string> xdg;
  if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) xdg = dir;
  std::optional<std::string> home;
  if (const char* h = g_get_home_dir()) home = h;
  return resolveDownloadsFolder(xdg, home);
}

CreateResult createNewFile(const std::filesystem::path& path, std::span<const unsigned char> data) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return {CreateStatus::Exists, {}};
    return {CreateStatus::Failed, std::generic_category().message(errno)};
  }
  const unsigned char* p = data.data();
  std::size_t left = data.size();
  int error = 0;
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error != 0) return {CreateStatus::Failed, std::generic_category().message(error)};
  return {CreateStatus::Created, {}};
}

}  // namespace velmora::platform
