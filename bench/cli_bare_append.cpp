// The limit of a command that adds an item: start a process, append one line
// to a file and make it durable. No Qt, no C++ library beyond the start-up.

#include <cstring>

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const int fd = ::open(argv[1], O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return 1;
    const size_t length = std::strlen(argv[2]);
    const bool ok = ::write(fd, argv[2], length) == ssize_t(length) && ::write(fd, "\n", 1) == 1 &&
        ::fsync(fd) == 0;
    ::close(fd);
    return ok ? 0 : 1;
}
