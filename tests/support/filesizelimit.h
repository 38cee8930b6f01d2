#pragma once

#include <sys/resource.h>

#include <csignal>

namespace testsupport {

// Writes past `bytes` bytes of any file fail (EFBIG) while this lives: the
// storage-full case of a save, reproducible by any user.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

private:
    rlimit old_ {};
};

}  // namespace testsupport
