// Stand-in for the venue's updater program, for tests and the demo. It reads the update job
// from standard input up to end of file, records it, and plays a script of output:
//
//   ORVANE_UPDATER_RECORD  file that receives the job bytes exactly as read
//                          (default: "orvaneUpdate-job.json" beside this program)
//   ORVANE_UPDATER_SCRIPT  file of script lines (default: steps 1 to 4, each a success):
//     out <text>    writes <text> to standard output as it stands, then flushes
//     outln <text>  the same with a line break
//     err <text>    writes <text> and a line break to standard error
//     sleep <ms>    pauses
//     exit <code>   ends with that exit code
// Nothing is downloaded and no file of the terminal is touched.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::string besideProgram(const char *argv0, const std::string &name)
{
    std::string path(argv0);
    const std::string::size_type slash = path.find_last_of("/\\");
    return slash == std::string::npos ? name : path.substr(0, slash + 1) + name;
}

void writeOut(const std::string &text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}   // namespace

int main(int argc, char **argv)
{
    (void)argc;
    std::string job((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());

    const char *recordPath = std::getenv("ORVANE_UPDATER_RECORD");
    std::ofstream record(recordPath ? std::string(recordPath)
                                    : besideProgram(argv[0], "orvaneUpdate-job.json"),
                         std::ios::binary | std::ios::trunc);
    record << job;
    record.close();

    std::stringstream script;
    const char *scriptPath = std::getenv("ORVANE_UPDATER_SCRIPT");
    if (scriptPath) {
        std::ifstream in(scriptPath, std::ios::binary);
        script << in.rdbuf();
    } else {
        for (int step = 1; step <= 4; ++step)
            script << "outln {\"success\":true,\"step\":" << step << "}\n";
    }

    std::string line;
    while (std::getline(script, line)) {
        const std::string::size_type space = line.find(' ');
        const std::string verb = line.substr(0, space);
        const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (verb == "out") {
            writeOut(rest);
        } else if (verb == "outln") {
            writeOut(rest + "\n");
        } else if (verb == "err") {
            std::fprintf(stderr, "%s\n", rest.c_str());
            std::fflush(stderr);
        } else if (verb == "sleep") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(rest.c_str())));
        } else if (verb == "exit") {
            return std::atoi(rest.c_str());
        }
    }
    return 0;
}
