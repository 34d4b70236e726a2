// The bell sounds at most once per 100 ms: a bell sooner after the last one that sounded
// is dropped.
#pragma once

#include <QtGlobal>

class BellLimiter {
public:
    static constexpr qint64 interval = 100;

    // `now` in milliseconds on a steady clock; true when this bell should sound.
    bool ring(qint64 now) {
        if (last_ >= 0 && now - last_ < interval)
            return false;
        last_ = now;
        return true;
    }

private:
    qint64 last_ = -1;
};
