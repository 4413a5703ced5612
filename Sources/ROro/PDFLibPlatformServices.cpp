/*
 * Keeps one process-wide registry of services keyed by GUID text, built on demand by Current() and
 * destroyed by ShutDown(). A service is stored only if it answers its GUID, and GetPlatformService
 * asks it again before handing it out. g_registryMutex guards the registry pointer and the
 * shut-down flag, while m_mutex guards the list inside the registry. Current() returns a raw
 * pointer after unlocking, so no caller may still be using it when ShutDown() runs.
 */
#include "PDFLibPlatformServices.h"
#include <algorithm>
#include <atomic>

namespace {
std::mutex g_registryMutex;
TpdfPDFLibPlatformServices *g_registry = nullptr;
bool g_shutDown = false;
} // namespace

bool TpdfPDFPlatformServicesList::ContainsKey(const QString &AGUID) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const auto &e) { return e->GUID() == AGUID; });
}

IInterfacePtr TpdfPDFPlatformServicesList::GetValue(const QString &AGUID) const
{
    for (const auto &e : m_entries)
        if (e->GUID() == AGUID)
            return e->Interface();
    return nullptr;
}

void TpdfPDFPlatformServicesList::RemoveByGUID(const QString &AGUID)
{
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if ((*it)->GUID() == AGUID) {
            // erase needs a forward iterator, and base() of a reverse iterator points one past its
            // element, hence the step with next: with a single entry this gives begin().
            m_entries.erase(std::next(it).base());
            return;
        }
    }
}

TpdfPDFLibPlatformServices *TpdfPDFLibPlatformServices::Current()
{
    std::lock_guard lock(g_registryMutex);
    if (!g_registry && !g_shutDown)
        g_registry = new TpdfPDFLibPlatformServices();
    return g_registry;
}

void TpdfPDFLibPlatformServices::ShutDown()
{
    TpdfPDFLibPlatformServices *registry = nullptr;
    {
        std::lock_guard lock(g_registryMutex);
        // Pointer and flag change under one lock, so a lookup made while the services are being
        // destroyed gets nullptr, not a dying or a fresh registry.
        registry = g_registry;
        g_registry = nullptr;
        g_shutDown = true;
    }
    delete registry; // releases the services outside the lock: their destructors may look up others
}

void TpdfPDFLibPlatformServices::Restart()
{
    std::lock_guard lock(g_registryMutex);
    g_shutDown = false;
}

void TpdfPDFLibPlatformServices::AddPlatformService(const QString &AServiceGUID, const IInterfacePtr &AService)
{
    if (!AService || !AService->Supports(AServiceGUID))
        return;
    std::lock_guard lock(m_mutex);
    if (m_services.ContainsKey(AServiceGUID))
        return;
    m_services.Add(std::make_unique<TpdfPDFPlatformServicesService>(AServiceGUID, AService));
}

void TpdfPDFLibPlatformServices::RemovePlatformService(const QString &AServiceGUID)
{
    // Declared before the lock and so destroyed after it: if this is the last reference, the
    // service's destructor runs with m_mutex free.
    IInterfacePtr released;
    std::lock_guard lock(m_mutex);
    released = m_services.GetValue(AServiceGUID);
    m_services.RemoveByGUID(AServiceGUID);
}

IInterfacePtr TpdfPDFLibPlatformServices::GetPlatformService(const QString &AServiceGUID) const
{
    std::lock_guard lock(m_mutex);
    IInterfacePtr service = m_services.GetValue(AServiceGUID);
    return service && service->Supports(AServiceGUID) ? service : nullptr;
}

bool TpdfPDFLibPlatformServices::SupportsPlatformService(const QString &AServiceGUID) const
{
    std::lock_guard lock(m_mutex);
    return m_services.ContainsKey(AServiceGUID);
}

bool TpdfPDFLibPlatformServices::SupportsPlatformService(const QString &AServiceGUID, IInterfacePtr &AService) const
{
    std::lock_guard lock(m_mutex);
    AService = nullptr;
    if (!m_services.ContainsKey(AServiceGUID))
        return false;
    IInterfacePtr service = m_services.GetValue(AServiceGUID);
    if (!service->Supports(AServiceGUID))
        return false;
    AService = service;
    return true;
}
