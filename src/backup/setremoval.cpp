#include "backup/setremoval.h"

#include "backup/durablecopy.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// One thread, started when a removal is handed over and ended once none is
// left; the process's end joins it.
class Remover {
public:
    ~Remover()
    {
        finish();
        std::lock_guard lock(mutex_);
        if (thread_.joinable())
            thread_.join();
    }

    void add(const QString &path)
    {
        std::lock_guard lock(mutex_);
        // A settle that lists a folder while it is being removed hands it
        // over again.
        if (path == current_ || std::find(queue_.begin(), queue_.end(), path) != queue_.end())
            return;
        queue_.push_back(path);
        start();
    }

    void hold(bool held)
    {
        std::lock_guard lock(mutex_);
        held_ = held;
        start();
    }

    void finish()
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return !running_; });
    }

    bool running()
    {
        std::lock_guard lock(mutex_);
        return running_;
    }

private:
    // Under the lock.
    void start()
    {
        if (running_ || held_ || queue_.empty())
            return;
        // A thread that found the queue empty or held has said so under the
        // lock and only returns after it.
        if (thread_.joinable())
            thread_.join();
        running_ = true;
        thread_ = std::thread([this] { work(); });
    }

    void work()
    {
        std::unique_lock lock(mutex_);
        while (!queue_.empty() && !held_) {
            const QString path = queue_.front();
            queue_.pop_front();
            current_ = path;
            lock.unlock();
            removeTree(path);
            lock.lock();
            current_.clear();
        }
        running_ = false;
        idle_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable idle_;
    std::deque<QString> queue_;
    QString current_;  // the folder being removed, written under the lock
    std::thread thread_;
    bool running_ = false;
    bool held_ = false;
};

Remover &remover()
{
    static Remover instance;
    return instance;
}

}  // namespace

void removeInBackground(const QString &path)
{
    remover().add(path);
}

void finishBackgroundRemovals()
{
    remover().finish();
}

bool backgroundRemovalRunning()
{
    return remover().running();
}

void holdBackgroundRemovals(bool held)
{
    remover().hold(held);
}
