#pragma once
// The font-family service the SVG pictures ask whether a family is installed.
//
// The list is filled once, on the UI thread at program start (FillSystemFonts, after the
// application object exists and before any worker thread starts); afterwards it is only read, so
// any thread may ask for it without a lock. It comes from Qt's font database in its order, case-
// insensitive, a family dropped only when it repeats the entry just before it.
#include <QStringList>

class TStrings;

class ICXFMXSystemFontsService
{
public:
    static constexpr const char *Guid = "{725981BF-689E-400A-8C9F-D78816954A88}";
    virtual ~ICXFMXSystemFontsService() = default;
    // The installed font families; the same list on every call.
    virtual TStrings *GetFonts() = 0;
};

class TCXPlatformServices : public ICXFMXSystemFontsService
{
public:
    TCXPlatformServices();
    ~TCXPlatformServices() override;
    // Empty until Fill.
    TStrings *GetFonts() override;
    bool Filled() const;
    // Fills the list once from Families (later calls change nothing).
    void Fill(const QStringList &Families);

private:
    class TPrivate;
    TPrivate *d;
};

// The program's one service.
ICXFMXSystemFontsService *SystemFontsService();
// Fills the service's list from Qt's font database; the programs and the tests call it at start.
void FillSystemFonts();
