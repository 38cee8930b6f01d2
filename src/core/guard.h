#pragma once

#include "core/log.h"

#include <new>
#include <utility>

// Thrown inside a guarded store operation when it needs a held text and none is held.
struct NoTextHeld { };

// Runs body; when it throws (out of memory, no text held) writes the exception
// note "** Exception: <operation> **" and returns what onFault gives at that
// moment, so the state the body reached stays as it was. Nothing escapes.
template<typename Body, typename OnFault>
auto guarded(const char *operation, Body &&body, OnFault &&onFault) -> decltype(body())
{
    try {
        return std::forward<Body>(body)();
    } catch (const std::bad_alloc &) {
    } catch (const NoTextHeld &) { }
    writeExceptionNote(operation);
    return std::forward<OnFault>(onFault)();
}

// The same for operations without a result.
template<typename Body> void guarded(const char *operation, Body &&body)
{
    guarded(operation, std::forward<Body>(body), [] {});
}
