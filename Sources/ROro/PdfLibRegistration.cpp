// The PDF library's factory services: the document writer, the drawing API and the rich-text library.
#include "GeneralPDFGraphicsLib.h"
#include "PDFLibPlatformServices.h"
#include "PDFLib.h"
#include "PDFRichTextLib.h"
#include "pdfPersistence.h"

namespace {
// The services this library registered (a service already registered under a GUID is kept and
// left to whoever registered it).
IInterfacePtr g_graphicsLibService;
IInterfacePtr g_richTextLibService;
IInterfacePtr g_pdfLibService;

template <class Service>
void RegisterService(const char *AGUID, IInterfacePtr &AHolder)
{
    TpdfPDFLibPlatformServices *registry = TpdfPDFLibPlatformServices::Current();
    if (!registry)
        return;
    IInterfacePtr existing;
    if (registry->SupportsPlatformService(QLatin1String(AGUID), existing)) {
        AHolder = existing;
        return;
    }
    AHolder = std::make_shared<Service>();
    registry->AddPlatformService(QLatin1String(AGUID), AHolder);
}
} // namespace

void RegisterPdfLibServices()
{
    TpdfPDFLibPlatformServices::Restart();
    RegisterPdfPersistentClasses();
    RegisterService<TpdfGeneralPDFGraphicsLibService>(IpdfPDFGraphicsLibGeneralService::GUID, g_graphicsLibService);
    RegisterService<TpdfGeneralPDFRichTextLibService>(IpdfPDFRichTextLibService::GUID, g_richTextLibService);
    RegisterService<TpdfGeneralPDFLibService>(IpdfPDFLibGeneralService::GUID, g_pdfLibService);
}

void UnregisterPdfLibServices()
{
    if (TpdfPDFLibPlatformServices *registry = TpdfPDFLibPlatformServices::Current()) {
        registry->RemovePlatformService(QLatin1String(IpdfPDFLibGeneralService::GUID));
        registry->RemovePlatformService(QLatin1String(IpdfPDFRichTextLibService::GUID));
        registry->RemovePlatformService(QLatin1String(IpdfPDFGraphicsLibGeneralService::GUID));
    }
    g_pdfLibService.reset();
    g_richTextLibService.reset();
    g_graphicsLibService.reset();
    TpdfPDFLibPlatformServices::ShutDown();
}
