// Files and folders on POSIX systems with GLib's view of the user's folders.
#include <fcntl.h>
#include <glib.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "../platform.hpp"
#include "../save_download.hpp"

namespace velmora::platform {

namespace {
// More than any real user-dirs file holds; the rest of a larger one is not read.
constexpr std::size_t kMaxUserDirsBytes = 64 * 1024;
}  // namespace

std::optional<std::filesystem::path> downloadsFolder() {
  // Saves run on worker threads, so GLib's special-folder cache is not used: reloading it frees the
  // strings it handed out while another thread may still read them. The user-dirs file is read
  // afresh instead (a few hundred bytes), so a changed Downloads setting counts from the next
  // save. GLib's home and configuration folders are computed once and never freed.
  std::optional<std::string> home;
  if (const char* h = g_get_home_dir()) home = h;
  std::optional<std::string> xdg;
  if (const char* config = g_get_user_config_dir()) {
    std::ifstream in(std::filesystem::path(config) / "user-dirs.dirs", std::ios::binary);
    std::string text;
    std::array<char, 4096> chunk;
    while (text.size() < kMaxUserDirsBytes &&
           in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())).gcount() > 0) {
      text.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
    }
    xdg = userDirsDownload(text, home.value_or(""));
  }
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

std::optional<std::filesystem::path> createStagingFile() {
  const char* cache = g_get_user_cache_dir();
  if (!cache) return std::nullopt;
  const std::filesystem::path dir =
      std::filesystem::path(cache) / std::string(kProgramName) / "downloads";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return std::nullopt;
  std::string name = (dir / "download-XXXXXX").string();
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  ::close(fd);
  return std::filesystem::path(name);
}

std::string moveOnto(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return {};
  if (errno != EXDEV) return std::generic_category().message(errno);
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return std::generic_category().message(errno);
  const int out = ::open(to.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
  if (out < 0) {
    const int error = errno;
    ::close(in);
    return std::generic_category().message(error);
  }
  int error = 0;
  std::array<char, 1 << 16> buffer;
  while (error == 0) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n == 0) break;
    if (n < 0) {
      if (errno != EINTR) error = errno;
      continue;
    }
    for (ssize_t done = 0; done < n && error == 0;) {
      const ssize_t w = ::write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
      if (w < 0) {
        if (errno != EINTR) error = errno;
      } else {
        done += w;
      }
    }
  }
  ::close(in);
  if (::close(out) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error != 0) return std::generic_category().message(error);
  ::unlink(from.c_str());
  return {};
}

}  // namespace velmora::platform
