#pragma once

namespace orv {

// Work the program does by itself, such as a refresh that the tick or a push runs. A call made
// directly in such a scope asks nobody for a supervisor when the server answers "1021": the
// answer is the call's failure, shown as any failed refresh is. Only an operator's own action asks
// a supervisor. A call made inside one of the scope's waits (a timer, a dialog the operator
// answers there) is not background work, unless it opens a scope of its own.
//
//   {
//       orv::BackgroundCalls background;
//       reload();   // its calls: "1021" is a failure
//   }
//
// Calls and scopes live on the GUI thread; each thread keeps its own count.
class BackgroundCalls
{
public:
    BackgroundCalls();
    ~BackgroundCalls();
    BackgroundCalls(const BackgroundCalls &) = delete;
    BackgroundCalls &operator=(const BackgroundCalls &) = delete;

    // True for a call that starts now.
    static bool active();

    // Held by a call (the request road) while it runs: what starts inside its waits is one level in.
    class Wait
    {
    public:
        Wait();
        ~Wait();
        Wait(const Wait &) = delete;
        Wait &operator=(const Wait &) = delete;
    };

private:
    int m_outer;
};

}   // namespace orv
