#pragma once

#include <QByteArray>
#include <QList>

// Makes one file operation of this process fail on purpose, for tests of what a
// failed save leaves. Linked into a test program, the shim stands in front of
// the C library's open (for writing), write, ftruncate, fsync, fdatasync and
// rename (and their variants): while it is armed it counts them, and the one
// numbered `failAt` (from 0) fails with `error`, or for a write writes half of
// its bytes first and fails at the next one (as a disk that fills up does).
// Descriptors 0 to 2 are never counted, nor those of no file (an eventfd, a
// pipe, a socket).
namespace faultshim {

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

}  // namespace faultshim
