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
// A scope opened with LetInputThrough also lets the operator's input through its calls' waits
// (the checks of unknown outcomes probe so: the operator goes on while a probe waits); a call the
// operator's touch makes inside such a wait blocks input as usual.
//
// Calls and scopes live on the GUI thread; each thread keeps its own count.
class BackgroundCalls
{
public:
    enum Waits {
        BlockInput,        // its calls' waits swallow the operator's input, as every call's
        LetInputThrough,   // its calls' waits let it through (orv::Input::LetThrough)
    };

    explicit BackgroundCalls(Waits waits = BlockInput);
    ~BackgroundCalls();
    BackgroundCalls(const BackgroundCalls &) = delete;
    BackgroundCalls &operator=(const BackgroundCalls &) = delete;

    // True for a call that starts now.
    static bool active();
    // True for a call that starts now directly in a scope opened with LetInputThrough.
    static bool letsInputThrough();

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
    bool m_outerLetsThrough;
};

}   // namespace orv
