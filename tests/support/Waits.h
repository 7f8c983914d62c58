#pragma once

// Waiting on events with generous limits. Each wait names what it waits for; when a limit passes
// the failure says what was still awaited and what the harness saw, so a slow machine gives a
// reason instead of a silent timeout.
//
//   QVERIFY2(orvtest::waitFor("the venue's port file", [&] { return exists(); }), orvtest::lastWait());
//
// The limits are meant to be long (tens of seconds) and are stretched by ORVANE_TEST_TIME_SCALE
// (a factor, default 1) on a very slow machine; a wait that succeeds ends at once.

#include <QByteArray>
#include <QString>

#include <functional>

namespace orvtest {

// `ms` times ORVANE_TEST_TIME_SCALE.
int scaledLimit(int ms);

// Runs the event loop until `done` holds (checked every `pollMs` between events), `stop` gives a
// reason (a process ended, say), or the scaled limit passes. Prints "waiting for <what>" as it
// starts, so the log of a run killed from outside still shows what was awaited.
bool waitFor(const QString &what, const std::function<bool()> &done, int limitMs = 60000,
             const std::function<QString()> &stop = {}, int pollMs = 20);

// What the last failed wait was waiting for, why it ended and what `diagnose` (if set) reported;
// stays valid until the next wait.
const char *lastWait();
void setWaitDiagnosis(const std::function<QString()> &diagnose);

}   // namespace orvtest
