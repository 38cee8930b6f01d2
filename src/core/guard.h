#pragma once

#include "core/log.h"

#include <new>
#include <utility>

// Thrown inside a guarded store operation when it needs a held text and none is held.
struct NoTextHeld { };

// Runs body; when it throws (out of memory, no text held, anything else)
// writes the exception note "** Exception: <operation> **" and returns what
// onFault gives at that moment, so the state the body reached stays as it was.
// Nothing escapes, not even a failure to write the note.
template<typename Body, typename OnFault>
auto guarded(const char *operation, Body &&body, OnFault &&onFault) -> decltype(body())
{
    try {
        return std::forward<Body>(body)();
    } catch (...) { }
    try {
        writeExceptionNote(operation);
    } catch (...) { }
    return std::forward<OnFault>(onFault)();
}

// The same for operations without a result.
template<typename Body> void guarded(const char *operation, Body &&body)
{
    guarded(operation, std::forward<Body>(body), [] {});
}
