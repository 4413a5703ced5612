/*
 * Holds one replaceable callback per path dialog and passes each request on to it, reporting
 * whether there was one to call.
 */
#include "GraphicsDesignHooks.h"

namespace {
TPathDialog g_clipper;
TPathDialog g_transform;

bool Show(const TPathDialog &Dialog, TXPath *Path, const QString &Caption)
{
    if (!Dialog)
        return false;
    Dialog(Path, Caption);
    return true;
}
} // namespace

void SetPathClipperDialog(TPathDialog Dialog)
{
    // Replaces any earlier dialog; an empty function removes it, as Show then returns false.
    g_clipper = std::move(Dialog);
}

void SetPathTransformDialog(TPathDialog Dialog)
{
    g_transform = std::move(Dialog);
}

bool ShowPathClipperDialog(TXPath *Path, const QString &Caption)
{
    return Show(g_clipper, Path, Caption);
}

bool ShowPathTransformDialog(TXPath *Path, const QString &Caption)
{
    return Show(g_transform, Path, Caption);
}
