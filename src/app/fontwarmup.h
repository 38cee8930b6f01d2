#pragma once

#include <pthread.h>

#include <condition_variable>
#include <mutex>

// Brings the font system up on a thread of its own while the start does its
// own work (the single-instance lock, the command line, the data directory):
// fontconfig reads its configuration and font caches (several milliseconds,
// and no Qt object is needed for it), then, once the application object
// exists, Qt's font database is filled. Both are shared by every thread, so
// the window finds them ready. The font engines themselves are made where
// they are drawn with: Qt keeps them per thread.
class FontWarmUp {
public:
    // Starts the thread; without a second processor there is nothing to gain
    // and no thread is started.
    FontWarmUp();
    // Waits for the thread.
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp &) = delete;
    FontWarmUp &operator=(const FontWarmUp &) = delete;

    // The application object exists: Qt's font database may be filled now.
    void applicationMade();
    // Waits until the warm-up is over, so the caller is the only one at the
    // font system from here on; at once if it is over or never started. Before
    // the application object is destroyed, this must have been called.
    void finish();

private:
    enum class Step { Waiting, ApplicationMade, Abandoned };

    static void *run(void *self);

    pthread_t thread_ {};
    bool started_ = false;
    std::mutex mutex_;
    std::condition_variable stepChanged_;
    Step step_ = Step::Waiting;
};
