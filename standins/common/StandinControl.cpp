/*
 * Lets tests steer and observe the libraries through files in one run folder. record() appends to
 * a log, failing() looks up a name in the environment and then in a file, and editControl() lets a
 * callback change queued lines under a lock. No state is kept in memory, so each call sees the
 * files as they are then.
 */
#include "StandinControl.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace standin {

std::string runDir()
{
    const char *dir = std::getenv("ORVANE_RUN_DIR");
    // An empty variable counts as unset.
    if (dir && *dir)
        return dir;
    return "/tmp/orvane-run-" + std::to_string(getuid());
}

std::string controlPath(const char *name)
{
    return runDir() + "/" + name + ".ctl";
}

void record(const char *name, const std::string &line)
{
    const std::string dir = runDir();
    // The result is ignored because the folder usually exists already; if it cannot be made,
    // open() below fails and the line is dropped.
    mkdir(dir.c_str(), 0700);
    const std::string path = dir + "/" + name + ".log";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    flock(fd, LOCK_EX);
    const std::string text = line + "\n";
    ssize_t ignored = write(fd, text.data(), text.size());
    (void)ignored;
    flock(fd, LOCK_UN);
    close(fd);
}

static bool listed(const std::string &list, const char *entry)
{
    std::string normalised = list;
    for (char &c : normalised) {
        if (c == ',' || c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    }
    std::istringstream words(normalised);
    std::string word;
    while (words >> word) {
        // Whole words must match: "open,close" lists "open" but not "op".
        if (word == entry)
            return true;
    }
    return false;
}

bool failing(const char *entry)
{
    const char *env = std::getenv("ORVANE_STANDIN_FAIL");
    if (env && listed(env, entry))
        return true;
    // Read anew on each call, so a test can switch failures while the program runs.
    const std::string path = runDir() + "/fail";
    FILE *f = std::fopen(path.c_str(), "r");
    if (!f)
        return false;
    std::string content;
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        content.append(buf, n);
    std::fclose(f);
    return listed(content, entry);
}

bool editControl(const char *name, const std::function<void(std::vector<std::string> &)> &edit)
{
    const std::string path = controlPath(name);
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    flock(fd, LOCK_EX);
    std::string content;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        content.append(buf, static_cast<size_t>(n));
    std::vector<std::string> lines;
    std::istringstream in(content);
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
    }
    const std::vector<std::string> before = lines;
    // The lock is held here, so an edit that calls editControl on the same name would wait for
    // itself forever.
    edit(lines);
    // An unchanged queue is not rewritten, so its blank lines and trailing spaces stay in the
    // file.
    if (lines != before) {
        std::string out;
        for (const std::string &l : lines)
            out += l + "\n";
        if (ftruncate(fd, 0) == 0) {
            // Reading left the offset at the old end; without the seek, the write would leave a
            // gap of zero bytes before the text.
            lseek(fd, 0, SEEK_SET);
            ssize_t ignored = write(fd, out.data(), out.size());
            (void)ignored;
        }
    }
    flock(fd, LOCK_UN);
    close(fd);
    return true;
}

} // namespace standin
