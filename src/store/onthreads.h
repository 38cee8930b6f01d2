#pragma once

#include <thread>
#include <vector>

// Runs run() on `threads` threads, the calling one among them, and returns
// when every one has returned. Find's reading and the statistics' counting
// share it: each run() takes its next piece of work from a shared counter.
template<class Run> void onThreads(int threads, const Run &run)
{
    std::vector<std::thread> helpers;
    if (threads > 1)
        helpers.reserve(size_t(threads - 1));
    for (int n = 1; n < threads; ++n)
        helpers.emplace_back(run);
    run();
    for (std::thread &helper : helpers)
        helper.join();
}
