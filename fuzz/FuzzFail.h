#pragma once
// A fuzzer's verdict on an input: the broken promise is printed and the process aborts, so that
// libFuzzer keeps the input that showed it.
#include <QString>
#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void FuzzFail(const char *What)
{
    std::fprintf(stderr, "%s\n", What);
    std::abort();
}

// The same with the text the input led to (its first 200 characters).
[[noreturn]] inline void FuzzFail(const char *What, const QString &Text)
{
    std::fprintf(stderr, "%s: %s\n", What, qPrintable(Text.left(200)));
    std::abort();
}
