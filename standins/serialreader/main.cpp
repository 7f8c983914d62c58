// orvane-serial-reader [RUN_DIR]: a serial staff-card reader for machines without one.
//
// Opens a pseudo-terminal pair and records its terminal side, the port the terminal opens (set
// the local setting "staff_device_com" to it), in <run>/staff-serial-pty. Every byte written
// into the FIFO <run>/staff-serial-in comes out of that port, as if the reader had sent it;
// scripts/swipe CARD writes "CARD\r\n" there. <run> is RUN_DIR, else $ORVANE_RUN_DIR, else
// /tmp/orvane-run-<uid>. Runs until SIGINT or SIGTERM and then removes both files.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {
volatile std::sig_atomic_t stopping = 0;
void onSignal(int)
{
    stopping = 1;
}
} // namespace

int main(int argc, char **argv)
{
    std::string run;
    if (argc > 1)
        run = argv[1];
    else if (const char *env = std::getenv("ORVANE_RUN_DIR"); env && *env)
        run = env;
    else
        run = "/tmp/orvane-run-" + std::to_string(getuid());
    mkdir(run.c_str(), 0700);

    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        std::perror("openpty");
        return 1;
    }
    termios raw;
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);

    const std::string ptyFile = run + "/staff-serial-pty";
    const std::string fifo = run + "/staff-serial-in";
    unlink(fifo.c_str());
    if (mkfifo(fifo.c_str(), 0600) != 0) {
        std::perror("mkfifo");
        return 1;
    }
    // Read-write, so the FIFO never reports end of input between two writers.
    const int in = open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) {
        std::perror("open fifo");
        return 1;
    }
    if (FILE *f = std::fopen(ptyFile.c_str(), "w")) {
        std::fprintf(f, "%s\n", name);
        std::fclose(f);
    }
    std::printf("serial reader on %s; feed %s\n", name, fifo.c_str());
    std::fflush(stdout);

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!stopping) {
        pollfd fds[2] = {{in, POLLIN, 0}, {master, POLLIN, 0}};
        if (poll(fds, 2, 500) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        char buf[512];
        if (fds[0].revents & POLLIN) {
            const ssize_t n = read(in, buf, sizeof buf);
            for (ssize_t off = 0; n > 0 && off < n;) {
                const ssize_t w = write(master, buf + off, static_cast<size_t>(n - off));
                if (w <= 0)
                    break;
                off += w;
            }
        }
        // Whatever the terminal side sends is dropped, so nothing backs up.
        if (fds[1].revents & POLLIN) {
            if (read(master, buf, sizeof buf) < 0 && errno != EAGAIN)
                break;
        }
    }
    unlink(fifo.c_str());
    unlink(ptyFile.c_str());
    close(in);
    close(slave);
    close(master);
    return 0;
}
