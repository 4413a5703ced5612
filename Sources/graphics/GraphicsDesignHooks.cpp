#include "GraphicsDesignHooks.h"

namespace {
TListPicker g_listPicker;
}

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
