/*
 * Forwards a component's document settings and page calls to a writer obtained from the platform
 * service registry, and joins that writer to a drawing side made here. Construction does the
 * joining: the writer receives the drawing interfaces, and the drawing side receives a link to the
 * writer and a callback for new pages. After that the property calls test m_lib and pass values
 * through, with a fixed answer when no writer was found. The order of use is BeginDocument,
 * NewPage, drawing through Graphics, then EndDocument.
 */
#include "PDFLib.h"
#include "Exception.h"
#include "GeneralPDFLib.h"
#include "PDFLibPlatformServices.h"
#include "Strings.h"

// The service keeps no reference, so the caller decides how long the writer lives. A subclass can
// override this to supply another kind of writer.
IpdfCustomPDFLibPtr TpdfGeneralPDFLibService::DoCreatePDFLib() { return std::make_shared<TpdfGeneralPDFLib>(); }

// A virtual call made in a constructor runs this class's own InitializePDFLib, even while a
// derived object is being built, so an override in a subclass is not reached from here.
TpdfCustomPDFLib::TpdfCustomPDFLib(TComponent *AOwner) : TComponent(AOwner) { InitializePDFLib(true); }

TpdfCustomPDFLib::~TpdfCustomPDFLib()
{
    // The facade lets go of the writer while the drawing side still exists. Without these resets
    // the members would go in reverse order of declaration, m_graphicsLib first.
    m_lib.reset();
    m_graphicsLib.reset();
}

// Wires both halves in both directions. A second call makes a new drawing side in any case, but
// replaces the writer only if the service is found again; otherwise the old writer is joined to
// the new drawing side. Settings live in the writer, so a replaced one takes them with it.
void TpdfCustomPDFLib::InitializePDFLib(bool AUseNativePDFImplementation)
{
    if (TpdfPDFLibPlatformServices *registry = TpdfPDFLibPlatformServices::Current())
        if (auto service = pdfSupports<IpdfPDFLibGeneralService>(
                registry->GetPlatformService(QLatin1String(IpdfPDFLibGeneralService::GUID))))
            m_lib = service->CreatePDFLib();
    // Made even when m_lib is null, so Graphics does not depend on a writer. It must exist before
    // the block below takes its interfaces.
    m_graphicsLib = std::make_unique<TpdfPDFGraphicsLib>(AUseNativePDFImplementation);
    if (m_lib) {
        m_lib->SetPDFGraphicsLib(m_graphicsLib->GetPDFGraphicsLib());
        m_lib->SetPDFGraphicsExLib(m_graphicsLib->GetPDFGraphicsExLib());
        // Has to precede the GetPDFInitializationLib call below: the writer is asked for the
        // interface it was just given, and a null answer would skip SetPDFLib.
        m_lib->SetPDFInitializationLib(m_graphicsLib->GetPDFInitializationLib());
        // The drawing side holds the writer weakly: neither keeps the other alive.
        if (IpdfCustomPDFInitializationLibPtr init = m_lib->GetPDFInitializationLib())
            init->SetPDFLib(m_lib);
    }
    // Control also runs backwards: when the drawing side signals a new page, the lambda calls the
    // facade's NewPage, which passes it to the writer. The lambda holds a plain this, so the
    // facade must be alive whenever it fires. Capturing the writer's shared_ptr instead would let
    // the drawing side own the writer.
    if (const IpdfCustomPDFInitializationLibPtr &init = m_graphicsLib->GetPDFInitializationLib())
        init->SetOnNotifyNewPage([this](IInterface *) { NewPage(); });
}

void TpdfCustomPDFLib::BeginDocument(const QString &FileName)
{
    if (m_lib)
        m_lib->BeginDocument(FileName);
}

// Reached from two sides: directly by the caller, and through the callback set in
// InitializePDFLib.
void TpdfCustomPDFLib::NewPage()
{
    if (m_lib)
        m_lib->NewPage();
}

IpdfCustomPDFGraphicsLib *TpdfCustomPDFLib::Graphics() const
{
    // Tests m_graphicsLib, not m_lib, so the answer can be non-null without a writer. The raw
    // pointer carries no ownership; do not keep it past the facade or a further InitializePDFLib.
    return m_graphicsLib ? m_graphicsLib->GetPDFGraphicsLib().get() : nullptr;
}

// Zero means either a document without pages or no writer; PDFLib tells the two apart.
int TpdfCustomPDFLib::GetPageCount() const { return m_lib ? m_lib->GetPageCount() : 0; }

int TpdfCustomPDFLib::GetPageIndex() const { return m_lib ? m_lib->GetPageIndex() : 0; }

// Null comes back both without a writer and for a document saved under its file name, so null
// alone is no sign of failure. A returned buffer belongs to the caller.
std::unique_ptr<QBuffer> TpdfCustomPDFLib::EndDocument(bool AOpenInPDFReader)
{
    if (!m_lib)
        return nullptr;
    // Reports show this text as their error line.
    if (m_lib->GetPageCount() == 0)
        throw Exception(QStringLiteral("xx"));
    // A page count of 0 has already thrown, before the writer was asked to finish. The buffer
    // arrives positioned at its end, so seek to 0 before reading it.
    return m_lib->EndDocument(AOpenInPDFReader);
}

TRectF TpdfCustomPDFLib::GetHeaderRect() const { return m_lib ? m_lib->GetHeaderRect() : TRectF(); }
TRectF TpdfCustomPDFLib::GetFooterRect() const { return m_lib ? m_lib->GetFooterRect() : TRectF(); }
TRectF TpdfCustomPDFLib::GetPageNumberRect() const { return m_lib ? m_lib->GetPageNumberRect() : TRectF(); }

QRectF TpdfCustomPDFLib::MediaBox() const { return m_lib ? m_lib->GetMediaBox() : QRectF(); }

void TpdfCustomPDFLib::SetMediaBox(const QRectF &Value)
{
    if (!m_lib)
        return;
    m_lib->SetMediaBox(Value);
    // Taken from the writer rather than m_graphicsLib, so the size reaches the drawing side the
    // writer reports as its own.
    if (IpdfCustomPDFInitializationLibPtr init = m_lib->GetPDFInitializationLib()) {
        // The box's offset drops out: QRectF(10, 20, 200, 300) has right 210 and bottom 320, which
        // gives width 210 - 10 = 200 and height 320 - 20 = 300.
        init->SetPageWidth(float(Value.right() - Value.left()));
        init->SetPageHeight(float(Value.bottom() - Value.top()));
    }
}

// Derived from the media box, not from the writer's GetPageWidth. A value given to SetPageWidth
// shows here only if the writer carries it into its media box. Without a writer the box is empty
// and the width 0.
float TpdfCustomPDFLib::PageWidth() const
{
    const QRectF box = MediaBox();
    return float(box.right() - box.left());
}

void TpdfCustomPDFLib::SetPageWidth(float Value)
{
    if (m_lib)
        m_lib->SetPageWidth(Value);
}

float TpdfCustomPDFLib::PageHeight() const
{
    const QRectF box = MediaBox();
    return float(box.bottom() - box.top());
}

void TpdfCustomPDFLib::SetPageHeight(float Value)
{
    if (m_lib)
        m_lib->SetPageHeight(Value);
}

QRectF TpdfCustomPDFLib::CropBox() const { return m_lib ? m_lib->GetCropBox() : QRectF(); }

void TpdfCustomPDFLib::SetCropBox(const QRectF &Value)
{
    if (m_lib)
        m_lib->SetCropBox(Value);
}

QRectF TpdfCustomPDFLib::BleedBox() const { return m_lib ? m_lib->GetBleedBox() : QRectF(); }

void TpdfCustomPDFLib::SetBleedBox(const QRectF &Value)
{
    if (m_lib)
        m_lib->SetBleedBox(Value);
}

QRectF TpdfCustomPDFLib::ArtBox() const { return m_lib ? m_lib->GetArtBox() : QRectF(); }

void TpdfCustomPDFLib::SetArtBox(const QRectF &Value)
{
    if (m_lib)
        m_lib->SetArtBox(Value);
}

QRectF TpdfCustomPDFLib::TrimBox() const { return m_lib ? m_lib->GetTrimBox() : QRectF(); }

void TpdfCustomPDFLib::SetTrimBox(const QRectF &Value)
{
    if (m_lib)
        m_lib->SetTrimBox(Value);
}

bool TpdfCustomPDFLib::EmbedFonts() const { return m_lib ? m_lib->GetEmbedFonts() : false; }

void TpdfCustomPDFLib::SetEmbedFonts(bool Value)
{
    if (m_lib)
        m_lib->SetEmbedFonts(Value);
}

// The answer without a writer is named outright, since the zero value of this enum is psA0, not
// psLetter.
TpdfPDFLibPageSize TpdfCustomPDFLib::PageSize() const { return m_lib ? m_lib->GetPageSize() : TpdfPDFLibPageSize(TpdfPDFLibPageSize::psLetter); }

void TpdfCustomPDFLib::SetPageSize(TpdfPDFLibPageSize Value)
{
    if (m_lib)
        m_lib->SetPageSize(Value);
}

TpdfPDFLibPageOrientation TpdfCustomPDFLib::PageOrientation() const { return m_lib ? m_lib->GetPageOrientation() : TpdfPDFLibPageOrientation(TpdfPDFLibPageOrientation::poPortrait); }

void TpdfCustomPDFLib::SetPageOrientation(TpdfPDFLibPageOrientation Value)
{
    if (m_lib)
        m_lib->SetPageOrientation(Value);
}

QString TpdfCustomPDFLib::Author() const { return m_lib ? m_lib->GetAuthor() : QString(); }

void TpdfCustomPDFLib::SetAuthor(const QString &Value)
{
    if (m_lib)
        m_lib->SetAuthor(Value);
}

QString TpdfCustomPDFLib::Creator() const { return m_lib ? m_lib->GetCreator() : QString(); }

void TpdfCustomPDFLib::SetCreator(const QString &Value)
{
    if (m_lib)
        m_lib->SetCreator(Value);
}

QString TpdfCustomPDFLib::Title() const { return m_lib ? m_lib->GetTitle() : QString(); }

void TpdfCustomPDFLib::SetTitle(const QString &Value)
{
    if (m_lib)
        m_lib->SetTitle(Value);
}

QString TpdfCustomPDFLib::Subject() const { return m_lib ? m_lib->GetSubject() : QString(); }

void TpdfCustomPDFLib::SetSubject(const QString &Value)
{
    if (m_lib)
        m_lib->SetSubject(Value);
}

QString TpdfCustomPDFLib::Header() const { return m_lib ? m_lib->GetHeader() : QString(); }

void TpdfCustomPDFLib::SetHeader(const QString &Value)
{
    if (m_lib)
        m_lib->SetHeader(Value);
}

QString TpdfCustomPDFLib::Footer() const { return m_lib ? m_lib->GetFooter() : QString(); }

void TpdfCustomPDFLib::SetFooter(const QString &Value)
{
    if (m_lib)
        m_lib->SetFooter(Value);
}

float TpdfCustomPDFLib::HeaderSize() const { return m_lib ? m_lib->GetHeaderSize() : 0.0f; }

void TpdfCustomPDFLib::SetHeaderSize(float Value)
{
    if (m_lib)
        m_lib->SetHeaderSize(Value);
}

float TpdfCustomPDFLib::FooterSize() const { return m_lib ? m_lib->GetFooterSize() : 0.0f; }

void TpdfCustomPDFLib::SetFooterSize(float Value)
{
    if (m_lib)
        m_lib->SetFooterSize(Value);
}

float TpdfCustomPDFLib::PageNumberSize() const { return m_lib ? m_lib->GetPageNumberSize() : 0.0f; }

void TpdfCustomPDFLib::SetPageNumberSize(float Value)
{
    if (m_lib)
        m_lib->SetPageNumberSize(Value);
}

TpdfGraphicsTextAlign TpdfCustomPDFLib::HeaderAlignment() const { return m_lib ? m_lib->GetHeaderAlignment() : TpdfGraphicsTextAlign(TpdfGraphicsTextAlign::gtaLeading); }

void TpdfCustomPDFLib::SetHeaderAlignment(TpdfGraphicsTextAlign Value)
{
    if (m_lib)
        m_lib->SetHeaderAlignment(Value);
}

TpdfGraphicsTextAlign TpdfCustomPDFLib::FooterAlignment() const { return m_lib ? m_lib->GetFooterAlignment() : TpdfGraphicsTextAlign(TpdfGraphicsTextAlign::gtaLeading); }

void TpdfCustomPDFLib::SetFooterAlignment(TpdfGraphicsTextAlign Value)
{
    if (m_lib)
        m_lib->SetFooterAlignment(Value);
}

TpdfGraphicsTextAlign TpdfCustomPDFLib::PageNumberAlignment() const { return m_lib ? m_lib->GetPageNumberAlignment() : TpdfGraphicsTextAlign(TpdfGraphicsTextAlign::gtaLeading); }

void TpdfCustomPDFLib::SetPageNumberAlignment(TpdfGraphicsTextAlign Value)
{
    if (m_lib)
        m_lib->SetPageNumberAlignment(Value);
}

TpdfPDFLibPageNumber TpdfCustomPDFLib::PageNumber() const { return m_lib ? m_lib->GetPageNumber() : TpdfPDFLibPageNumber(TpdfPDFLibPageNumber::pnNone); }

void TpdfCustomPDFLib::SetPageNumber(TpdfPDFLibPageNumber Value)
{
    if (m_lib)
        m_lib->SetPageNumber(Value);
}

QString TpdfCustomPDFLib::PageNumberFormat() const { return m_lib ? m_lib->GetPageNumberFormat() : QString(); }

void TpdfCustomPDFLib::SetPageNumberFormat(const QString &Value)
{
    if (m_lib)
        m_lib->SetPageNumberFormat(Value);
}

// Handed through as a bare pointer; this class neither stores nor deletes the container.
TpdfBitmapContainer * TpdfCustomPDFLib::BitmapContainer() const { return m_lib ? m_lib->GetBitmapContainer() : nullptr; }

void TpdfCustomPDFLib::SetBitmapContainer(TpdfBitmapContainer *Value)
{
    if (m_lib)
        m_lib->SetBitmapContainer(Value);
}

TStrings *TpdfCustomPDFLib::Keywords() const { return m_lib ? m_lib->GetKeywords() : nullptr; }

// Fills the list the writer hands out instead of calling the writer's SetKeywords, and does not
// store the pointer here. Without a writer Keywords is null and nothing happens. The font fallback
// list, the margins and the fonts follow the same pattern.
void TpdfCustomPDFLib::SetKeywords(TStrings *Value)
{
    if (TStrings *own = Keywords())
        own->Assign(Value);
}

TStrings *TpdfCustomPDFLib::FontFallBackList() const { return m_lib ? m_lib->GetFontFallBackList() : nullptr; }

void TpdfCustomPDFLib::SetFontFallBackList(TStrings *Value)
{
    if (TStrings *own = FontFallBackList())
        own->Assign(Value);
}

TpdfMargins *TpdfCustomPDFLib::HeaderMargins() const { return m_lib ? m_lib->GetHeaderMargins() : nullptr; }

void TpdfCustomPDFLib::SetHeaderMargins(TpdfMargins *Value)
{
    if (TpdfMargins *own = HeaderMargins())
        own->Assign(Value);
}

TpdfMargins *TpdfCustomPDFLib::FooterMargins() const { return m_lib ? m_lib->GetFooterMargins() : nullptr; }

void TpdfCustomPDFLib::SetFooterMargins(TpdfMargins *Value)
{
    if (TpdfMargins *own = FooterMargins())
        own->Assign(Value);
}

TpdfMargins *TpdfCustomPDFLib::PageNumberMargins() const { return m_lib ? m_lib->GetPageNumberMargins() : nullptr; }

void TpdfCustomPDFLib::SetPageNumberMargins(TpdfMargins *Value)
{
    if (TpdfMargins *own = PageNumberMargins())
        own->Assign(Value);
}

TpdfPDFGraphicsLibFont *TpdfCustomPDFLib::HeaderFont() const { return m_lib ? m_lib->GetHeaderFont() : nullptr; }

void TpdfCustomPDFLib::SetHeaderFont(TpdfPDFGraphicsLibFont *Value)
{
    if (TpdfPDFGraphicsLibFont *own = HeaderFont())
        own->Assign(Value);
}

TpdfPDFGraphicsLibFont *TpdfCustomPDFLib::FooterFont() const { return m_lib ? m_lib->GetFooterFont() : nullptr; }

void TpdfCustomPDFLib::SetFooterFont(TpdfPDFGraphicsLibFont *Value)
{
    if (TpdfPDFGraphicsLibFont *own = FooterFont())
        own->Assign(Value);
}

TpdfPDFGraphicsLibFont *TpdfCustomPDFLib::PageNumberFont() const { return m_lib ? m_lib->GetPageNumberFont() : nullptr; }

void TpdfCustomPDFLib::SetPageNumberFont(TpdfPDFGraphicsLibFont *Value)
{
    if (TpdfPDFGraphicsLibFont *own = PageNumberFont())
        own->Assign(Value);
}

// Handlers are not remembered here: one set while m_lib is null is lost, and the facade does not
// carry it over to a writer made by a later InitializePDFLib.
void TpdfCustomPDFLib::SetOnBeforeDrawHeader(const TpdfPDFLibBeforeDrawEvent &Value)
{
    if (m_lib)
        m_lib->SetOnBeforeDrawHeader(Value);
}

void TpdfCustomPDFLib::SetOnAfterDrawHeader(const TpdfPDFLibAfterDrawEvent &Value)
{
    if (m_lib)
        m_lib->SetOnAfterDrawHeader(Value);
}

void TpdfCustomPDFLib::SetOnBeforeDrawPageNumber(const TpdfPDFLibBeforeDrawEvent &Value)
{
    if (m_lib)
        m_lib->SetOnBeforeDrawPageNumber(Value);
}

void TpdfCustomPDFLib::SetOnAfterDrawPageNumber(const TpdfPDFLibAfterDrawEvent &Value)
{
    if (m_lib)
        m_lib->SetOnAfterDrawPageNumber(Value);
}

void TpdfCustomPDFLib::SetOnBeforeDrawFooter(const TpdfPDFLibBeforeDrawEvent &Value)
{
    if (m_lib)
        m_lib->SetOnBeforeDrawFooter(Value);
}

void TpdfCustomPDFLib::SetOnAfterDrawFooter(const TpdfPDFLibAfterDrawEvent &Value)
{
    if (m_lib)
        m_lib->SetOnAfterDrawFooter(Value);
}

// Separate from the callback in InitializePDFLib: that one asks for a page, while this handler is
// given to the writer.
void TpdfCustomPDFLib::SetOnNewPageStarted(const TpdfPDFLibNewPageStartedEvent &Value)
{
    if (m_lib)
        m_lib->SetOnNewPageStarted(Value);
}
