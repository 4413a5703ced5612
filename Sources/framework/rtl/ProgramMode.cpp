/*
 * Keeps the mode in one atomic that starts as pmRunner.
 */
#include "ProgramMode.h"
#include <atomic>

namespace {
std::atomic<TProgramMode> g_mode{TProgramMode::pmRunner};
}

void SetProgramMode(TProgramMode mode) { g_mode.store(mode); }
TProgramMode ProgramMode() { return g_mode.load(); }
