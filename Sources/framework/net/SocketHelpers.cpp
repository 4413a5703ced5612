/*
 * Turns errno values into messages, deadlines into poll() time-outs, and lifts the descriptor
 * limit.
 */
#include "SocketHelpers.h"
#include <sys/resource.h>
#include <climits>
#include <cstring>

QString SocketErrorText(int Error)
{
    QString text = QString::fromLocal8Bit(std::strerror(Error));
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text + QLatin1Char('.');
}

int PollRemainingMs(std::chrono::steady_clock::time_point Deadline)
{
    const auto left = Deadline - std::chrono::steady_clock::now();
    // A passed deadline gives 0, since poll() takes a negative time-out as waiting forever.
    if (left <= std::chrono::steady_clock::duration::zero())
        return 0;
    // With 0.4 ms left this gives 1; rounding down would make callers spin on 0.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return ms > INT_MAX ? INT_MAX : int(ms);
}

void RaiseDescriptorLimit()
{
    rlimit Limit{};
    if (::getrlimit(RLIMIT_NOFILE, &Limit) == 0 && Limit.rlim_cur < Limit.rlim_max) {
        Limit.rlim_cur = Limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &Limit);
    }
}
