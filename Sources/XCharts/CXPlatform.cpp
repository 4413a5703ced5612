/*
 * Keeps one process-wide, case-insensitive list of font families and fills it at most once from
 * Qt's font database.
 */
#include "CXPlatform.h"
#include "Strings.h"
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>
#include <QThread>
#include <memory>

class TCXPlatformServices::TPrivate
{
public:
    std::unique_ptr<TStringList> Fonts = std::make_unique<TStringList>();
    bool Filled = false;
};

TCXPlatformServices::TCXPlatformServices() : d(new TPrivate)
{
    d->Fonts->SetCaseSensitive(false);
}

TCXPlatformServices::~TCXPlatformServices()
{
    delete d;
}

bool TCXPlatformServices::Filled() const
{
    return d->Filled;
}

void TCXPlatformServices::Fill(const QStringList &Families)
{
    if (d->Filled)
        return;
    // Set before the loop and whatever Families holds, so even an empty first fill blocks later
    // ones.
    d->Filled = true;
    TStringList &list = *d->Fonts;
    for (const QString &family : Families) {
        const int n = list.Count();
        // Only the last kept entry is compared: "Arial", "arial" adds one entry, while "Arial",
        // "Courier", "Arial" adds three.
        if (n > 0 && list.Strings(n - 1).compare(family, Qt::CaseInsensitive) == 0)
            continue;
        list.Add(family);
    }
}

TStrings *TCXPlatformServices::GetFonts()
{
    return d->Fonts.get();
}

ICXFMXSystemFontsService *SystemFontsService()
{
    static TCXPlatformServices service;
    return &service;
}

void FillSystemFonts()
{
    // The downcast holds because SystemFontsService returns a TCXPlatformServices.
    auto *service = static_cast<TCXPlatformServices *>(SystemFontsService());
    if (service->Filled())
        return;
    Q_ASSERT(QGuiApplication::instance() && QThread::currentThread() == QGuiApplication::instance()->thread());
    service->Fill(QFontDatabase::families());
}
