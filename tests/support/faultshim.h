#pragma once

#include <QByteArray>
#include <QList>

#include <cerrno>

// Makes one file operation of this process fail on purpose, for tests of what a
// failed save leaves. Linked into a test program, the shim stands in front of
// the C library's open (for writing), write, ftruncate, fsync, fdatasync,
// syncfs and rename (and their variants): while it is armed it counts them, and the one
// numbered `failAt` (from 0) fails with `error`, or for a write writes half of
// its bytes first and fails at the next one (as a disk that fills up does).
// Descriptors 0 to 2 are never counted, nor those of no file (an eventfd, a
// pipe, a socket).
//
// Built as a library of its own (faultshim_preload), it is put in front of a
// program that knows nothing of it with LD_PRELOAD, and is then armed from
// the environment: with KillAtSendAfter naming a file's path, the process
// ends by SIGKILL at its first send on a socket (write, send, sendmsg...)
// after it opened that file for writing or renamed a file onto it; that is,
// once it has stored a change and before its answer leaves.
namespace faultshim {

inline constexpr char KillAtSendAfter[] = "ZORVANE_FAULTSHIM_KILL_AT_SEND_AFTER";

// Kill: the process ends by SIGKILL where the call would have run.
enum class Fault { Error, HalfWrite, Kill };

struct Step {
    QByteArray call;  // "write", "fsync", "rename", "open", ...
    QByteArray target;  // the path opened or renamed, or what the descriptor names
};

// Arms the shim; failAt -1 only counts.
void arm(int failAt, int error = 28 /* ENOSPC */, Fault fault = Fault::Error);
// Disarms it; the steps counted while it was armed.
QList<Step> disarm();
// Whether the armed failure happened.
bool fired();

// One failure to inject: step `failAt` of a counted run fails with `error`,
// or writes half its bytes first.
struct Trial {
    int failAt;
    int error;
    Fault fault;

    // "step 3, error 28 after half a write", for the messages of a failed trial.
    QByteArray where() const
    {
        return "step " + QByteArray::number(failAt) + ", error " + QByteArray::number(error) +
            (fault == Fault::HalfWrite ? " after half a write" : "");
    }
};

// The trials of step `k`: a full disk and an I/O error, and for a write a
// full disk after half of it.
inline QList<Trial> trialsOfStep(int k, const Step &step)
{
    QList<Trial> trials {{k, ENOSPC, Fault::Error}, {k, EIO, Fault::Error}};
    if (step.call == "write")
        trials.append({k, ENOSPC, Fault::HalfWrite});
    return trials;
}

// The trials of every step of a counted run.
inline QList<Trial> trialsFor(const QList<Step> &steps)
{
    QList<Trial> trials;
    for (int k = 0; k < steps.size(); ++k)
        trials += trialsOfStep(k, steps[k]);
    return trials;
}

}  // namespace faultshim
