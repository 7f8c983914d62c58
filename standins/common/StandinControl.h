#pragma once

// The control interface shared by our stand-in reader and scale libraries. Everything lives in
// one run folder: $ORVANE_RUN_DIR, or /tmp/orvane-run-<uid> when that is unset.
//
//   <run>/<name>.ctl   lines queued by a test or by scripts/swipe, taken by the library
//   <run>/<name>.log   one line per notable call the library received, for tests to read back
//   <run>/fail         entry names (whitespace or comma separated) that report failure; the
//                      variable ORVANE_STANDIN_FAIL adds more
//
// Readers and writers lock a file with flock() on the file itself, so a line is never half
// written or taken twice.

#include <functional>
#include <string>
#include <vector>

namespace standin {

std::string runDir();
std::string controlPath(const char *name);

// Appends one line to <run>/<name>.log.
void record(const char *name, const std::string &line);

// True when `entry` is listed in ORVANE_STANDIN_FAIL or in <run>/fail.
bool failing(const char *entry);

// Runs `edit` on the non-empty lines of <run>/<name>.ctl under the lock and writes back what it
// leaves. False when the file does not exist.
bool editControl(const char *name, const std::function<void(std::vector<std::string> &)> &edit);

} // namespace standin
