/*
 * Holds the process-wide nesting rule in an atomic pointer without owning it.
 */
#include "StreamTree.h"
#include <atomic>

namespace {
std::atomic<const IStreamTree *> g_tree{nullptr};
}

void SetStreamTree(const IStreamTree *Tree) { g_tree.store(Tree); }
const IStreamTree *StreamTree() { return g_tree.load(); }
