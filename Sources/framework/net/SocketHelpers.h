#pragma once
// Helpers shared by the socket classes.
#include <QString>
#include <chrono>

// The system's text for an errno value, capitalised and ended with ".": "Connection refused."
QString SocketErrorText(int Error);
// Milliseconds left until Deadline for poll(), rounded up so that a wait never ends early.
int PollRemainingMs(std::chrono::steady_clock::time_point Deadline);
// Raises the process's soft limit of open descriptors to its hard limit (servers hold one per
// connection, and the usual soft limit of 1024 is below what they admit). Once, at start-up.
void RaiseDescriptorLimit();
