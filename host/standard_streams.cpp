#include "host/standard_streams.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

void ensure_standard_streams() {
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is fd itself: the ones below it are open by now. Not
        // close-on-exec: a shell command inherits it as its own standard stream.
        int opened = open("/dev/null", O_RDONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}
