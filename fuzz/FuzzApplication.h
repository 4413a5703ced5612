#pragma once
// The application object and the runner's mode for fuzzers that build scheme objects: made once,
// on the first input, with the registrations the fuzzer names, and kept for the process's life
// (the fuzzer ends without tearing down, so nothing is freed after the leak check has begun).
#include "ProgramMode.h"
#include <QApplication>
#include <functional>

inline void StartFuzzApplication(const char *Name, const std::function<void()> &Register)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char *argv[] = {const_cast<char *>(Name), nullptr};
    new QApplication(argc, argv); // reachable through qApp
    SetProgramMode(TProgramMode::pmRunner);
    Register();
}
