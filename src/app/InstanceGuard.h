#pragma once

#include <QString>

#include <memory>

// Keeps a second copy of the program from starting. On Windows a named shared-memory segment
// "Orvane_Pad" of one byte, as the venues' installations expect. Elsewhere Qt's shared memory is
// System V and outlives a crashed process, which would block every later start; there the
// kernel's lock on a file in the per-user runtime directory guards instead, which ends with its
// process, however it ends.
class InstanceGuard
{
public:
    InstanceGuard();
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard &) = delete;
    InstanceGuard &operator=(const InstanceGuard &) = delete;

    // True when this process is now the only instance; held until the guard is destroyed.
    bool acquire();

    // Where the lock file lives (empty on Windows).
    static QString lockFilePath();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
