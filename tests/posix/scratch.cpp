// SPDX-License-Identifier: MIT
// The scratch helpers on a POSIX system, which makes links, FIFOs and
// sockets itself.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "tests/kit.h"
#include "tests/scratch.h"

namespace tavlen::tests {

// Everything in the folder is the system's own to remove.
void RemoveWhatOnlyTheHostSees(const std::filesystem::path&) {}

void MakeSymlink(const std::filesystem::path& target, const std::filesystem::path& link) {
  std::filesystem::create_symlink(target, link);
}

void MakeFifo(const std::filesystem::path& name) {
  if (mkfifo(name.c_str(), 0600) != 0)
    throw std::system_error(errno, std::generic_category(), "mkfifo " + name.string());
}

void MakeSocket(const std::filesystem::path& name) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = name.string();
  if (path.size() >= sizeof address.sun_path)
    throw std::runtime_error("too long for a socket's name: " + path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd == -1) throw std::system_error(errno, std::generic_category(), "socket");
  const int bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  const int error = errno;
  close(fd);
  if (bound != 0) throw std::system_error(error, std::generic_category(), "bind " + path);
}

}  // namespace tavlen::tests
