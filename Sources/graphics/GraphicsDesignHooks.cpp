#include "GraphicsDesignHooks.h"

namespace {
TListPicker g_listPicker;
TPathDialog g_clipper;
TPathDialog g_transform;
TPropertyPicker g_propertyPicker;

bool Show(const TPathDialog &Dialog, TXPath *Path, const QString &Caption)
{
    if (!Dialog)
        return false;
    Dialog(Path, Caption);
    return true;
}
} // namespace

void SetListPicker(TListPicker Picker)
{
    g_listPicker = std::move(Picker);
}

std::optional<QString> PickFromList(const QString &Caption, const QStringList &Rows)
{
    if (!g_listPicker)
        return std::nullopt;
    return g_listPicker(Caption, Rows);
}

void SetPathClipperDialog(TPathDialog Dialog)
{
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

void SetPropertyPicker(TPropertyPicker Picker)
{
    g_propertyPicker = std::move(Picker);
}

std::optional<TPropertyPick> PickProperty(const TPropertyPickRequest &Request)
{
    if (!g_propertyPicker)
        return std::nullopt;
    return g_propertyPicker(Request);
}
