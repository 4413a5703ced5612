#pragma once
// The PDF library's interfaces and its process-wide registry of factory services.
//
// An interface is an abstract class deriving virtually from IInterface and carrying its GUID text
// ("{0F974932-4204-489D-95DE-DBEFF4DEF5D7}": braces, upper-case digits) as GUID. Objects are
// counted by std::shared_ptr; an object answers an interface when Supports(GUID) is true, and
// pdfSupports<I>() casts a reference to it. Implementations list their interfaces through
// TpdfInterfacedObject<I...>.
//
// TpdfPDFLibPlatformServices holds one service per GUID (the first registration wins). The
// library's services are registered by RegisterPdfLibServices() and removed, together with the
// registry, by UnregisterPdfLibServices(); after that Current() answers nullptr until the next
// RegisterPdfLibServices(). Each program calls both from main, before and after any document; the
// registry is changed only then, and looked up from any thread (a lock guards the list).
#include <QString>
#include <memory>
#include <mutex>
#include <vector>

class IInterface
{
public:
    virtual ~IInterface() = default;
    virtual bool Supports(const QString &AGUID) const = 0;
};
using IInterfacePtr = std::shared_ptr<IInterface>;

// An implementation answering the interfaces Is.
template <class... Is>
class TpdfInterfacedObject : public virtual IInterface, public Is...
{
public:
    bool Supports(const QString &AGUID) const override
    {
        return ((AGUID == QLatin1String(Is::GUID)) || ...);
    }
};

// The reference as interface I, or nullptr when the object does not answer it.
template <class I>
std::shared_ptr<I> pdfSupports(const std::shared_ptr<IInterface> &AObject)
{
    if (!AObject || !AObject->Supports(QLatin1String(I::GUID)))
        return nullptr;
    return std::dynamic_pointer_cast<I>(AObject);
}

class TpdfPDFPlatformServicesService
{
public:
    TpdfPDFPlatformServicesService(const QString &AGUID, IInterfacePtr AInterface)
        : m_interface(std::move(AInterface)), m_guid(AGUID) {}
    const IInterfacePtr &Interface() const { return m_interface; }
    const QString &GUID() const { return m_guid; }

private:
    IInterfacePtr m_interface;
    QString m_guid;
};

// The entries in registration order; owns them.
class TpdfPDFPlatformServicesList
{
public:
    bool ContainsKey(const QString &AGUID) const;
    // The first entry with that key's service, or nullptr.
    IInterfacePtr GetValue(const QString &AGUID) const;
    // Removes the last entry with that key.
    void RemoveByGUID(const QString &AGUID);
    void Add(std::unique_ptr<TpdfPDFPlatformServicesService> AEntry) { m_entries.push_back(std::move(AEntry)); }
    int Count() const { return int(m_entries.size()); }

private:
    std::vector<std::unique_ptr<TpdfPDFPlatformServicesService>> m_entries;
};

class TpdfPDFLibPlatformServices
{
public:
    // The registry, made on first use; nullptr after its shut-down.
    static TpdfPDFLibPlatformServices *Current();

    // Registers AService under AServiceGUID unless that key is taken or the service does not
    // answer the GUID.
    void AddPlatformService(const QString &AServiceGUID, const IInterfacePtr &AService);
    void RemovePlatformService(const QString &AServiceGUID);
    // The service of that GUID when it answers it, else nullptr.
    IInterfacePtr GetPlatformService(const QString &AServiceGUID) const;
    bool SupportsPlatformService(const QString &AServiceGUID) const;
    // False with AService cleared when no entry has the key; else whether the service answers it.
    bool SupportsPlatformService(const QString &AServiceGUID, IInterfacePtr &AService) const;

    // Frees the registry (releasing every service); Current() answers nullptr until Restart().
    static void ShutDown();
    // Allows Current() to make a registry again.
    static void Restart();

private:
    TpdfPDFLibPlatformServices() = default;
    mutable std::mutex m_mutex;
    TpdfPDFPlatformServicesList m_services;
};

// The GUIDs of the library's factory services.
namespace pdfServiceGUIDs {
inline constexpr const char *GraphicsLibGeneral = "{0F974932-4204-489D-95DE-DBEFF4DEF5D7}";
inline constexpr const char *GraphicsLib = "{033FCA68-4F8F-4916-9B59-67FF54E18BCC}";
inline constexpr const char *PDFLibGeneral = "{7434C5E1-A00F-4592-B34F-46756818C122}";
inline constexpr const char *RichTextLib = "{6E174355-3C72-46C3-AC61-454E9711B9BD}";
} // namespace pdfServiceGUIDs

// Registers the drawing and rich-text factory services (a service already registered under a GUID
// is kept). Unregister removes them and shuts the registry down.
void RegisterPdfLibServices();
void UnregisterPdfLibServices();
