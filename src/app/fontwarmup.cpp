#include "app/fontwarmup.h"

#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>
#include <sched.h>

namespace {

// Every processor this process may run on but the one it runs on now. A new
// thread starts on its parent's processor and shares it until the scheduler
// moves it, some milliseconds later: the warm-up would then only take time
// from the start it is meant to shorten. False when there is no other one.
bool otherProcessors(cpu_set_t &set)
{
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0)
        return false;
    const int current = ::sched_getcpu();
    if (current >= 0)
        CPU_CLR(current, &set);
    return CPU_COUNT(&set) > 0;
}

}  // namespace

FontWarmUp::FontWarmUp()
{
    cpu_set_t processors;
    if (!otherProcessors(processors))
        return;
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0)
        return;
    ::pthread_attr_setaffinity_np(&attributes, sizeof processors, &processors);
    started_ = ::pthread_create(&thread_, &attributes, &FontWarmUp::run, this) == 0;
    ::pthread_attr_destroy(&attributes);
}

FontWarmUp::~FontWarmUp()
{
    finish();
}

void FontWarmUp::applicationMade()
{
    const std::lock_guard lock(mutex_);
    if (step_ == Step::Waiting)
        step_ = Step::ApplicationMade;
    stepChanged_.notify_all();
}

void FontWarmUp::finish()
{
    if (!started_)
        return;
    {
        // A start that ends before the application object is made leaves
        // Qt's font database alone.
        const std::lock_guard lock(mutex_);
        if (step_ == Step::Waiting)
            step_ = Step::Abandoned;
        stepChanged_.notify_all();
    }
    ::pthread_join(thread_, nullptr);
    started_ = false;
}

void *FontWarmUp::run(void *self)
{
    auto *warmUp = static_cast<FontWarmUp *>(self);
    FcInit();
    std::unique_lock lock(warmUp->mutex_);
    warmUp->stepChanged_.wait(lock, [warmUp] { return warmUp->step_ != Step::Waiting; });
    const bool fill = warmUp->step_ == Step::ApplicationMade;
    lock.unlock();
    // The first question to Qt's font database has it read every font
    // fontconfig knows.
    if (fill)
        QFontDatabase::families();
    return nullptr;
}
