/*
 * Passes a text to the one installed handler, or writes it unquoted with qWarning when there is
 * none.
 */
#include "ShowMessage.h"
#include <QDebug>

namespace {
std::function<void(const QString &)> g_handler;
}

void ShowMessage(const QString &Text)
{
    if (g_handler)
        g_handler(Text);
    else
        qWarning().noquote() << Text;
}

void SetShowMessageHandler(std::function<void(const QString &Text)> Handler)
{
    g_handler = std::move(Handler);
}
