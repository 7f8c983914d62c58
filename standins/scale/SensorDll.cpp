// Stand-in for the scale library (SensorDll). Readings come from <run>/scale.ctl (see
// StandinControl.h), one per line, taken by the library's own thread every 20 ms while the scale
// is open and handed to the registered callback on that thread:
//
//   STATUS WEIGHT1 WEIGHT2 UNIT FLAGS      e.g.  S 000 2.50 kg 16
//
// separated by blanks; "-" stands for an empty text. Calls are recorded in <run>/scale.log:
// "__Close", "__SetCallBackFunc <tag>", "__Open <port> <baud>", "__Zero ok" / "__Tare ok" (or
// "refused" when the access code is not six digits; the code itself is never written down).
// "__Open" fails while it is listed as failing.
#include "StandinControl.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#if defined(__GNUC__)
#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define STANDIN_EXPORT extern "C"
#endif

using CallBack = void (*)(const char *, const char *, const char *, const char *, int);

namespace {

std::atomic<CallBack> callback{nullptr};

class Feeder
{
public:
    ~Feeder() { stop(); }

    void start()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_thread.joinable())
            return;
        m_stop = false;
        m_thread = std::thread([this] { loop(); });
    }

    void stop()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void loop()
    {
        while (!m_stop) {
            std::vector<std::string> taken;
            standin::editControl("scale", [&taken](std::vector<std::string> &lines) {
                taken.swap(lines);
            });
            for (const std::string &line : taken)
                deliver(line);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    static void deliver(const std::string &line)
    {
        std::istringstream in(line);
        std::string f[4];
        int flags = 0;
        if (!(in >> f[0] >> f[1] >> f[2] >> f[3] >> flags))
            return;
        for (std::string &s : f) {
            if (s == "-")
                s.clear();
        }
        if (CallBack cb = callback.load())
            cb(f[0].c_str(), f[1].c_str(), f[2].c_str(), f[3].c_str(), flags);
    }

    std::mutex m_mutex;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

Feeder feeder;

int codeRequest(const char *entry, const char *code)
{
    const std::string c = code ? code : "";
    const bool ok = c.size() == 6 && c.find_first_not_of("0123456789") == std::string::npos;
    standin::record("scale", std::string(entry) + (ok ? " ok" : " refused"));
    return ok ? 0 : -1;
}

} // namespace

#ifndef OMIT___Open
STANDIN_EXPORT bool __Open(const char *port, int baud)
{
    standin::record("scale", "__Open " + std::string(port ? port : "") + " " + std::to_string(baud));
    if (standin::failing("__Open"))
        return false;
    feeder.start();
    return true;
}
#endif

#ifndef OMIT___Close
STANDIN_EXPORT void __Close()
{
    standin::record("scale", "__Close");
    feeder.stop();
}
#endif

#ifndef OMIT___Zero
STANDIN_EXPORT int __Zero(const char *code)
{
    return codeRequest("__Zero", code);
}
#endif

#ifndef OMIT___Tare
STANDIN_EXPORT int __Tare(const char *code)
{
    return codeRequest("__Tare", code);
}
#endif

#ifndef OMIT___SetCallBackFunc
STANDIN_EXPORT void __SetCallBackFunc(const char *tag, CallBack cb)
{
    standin::record("scale", "__SetCallBackFunc " + std::string(tag ? tag : ""));
    callback.store(cb);
}
#endif
