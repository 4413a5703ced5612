/*
 * Splits a rectangle into columns, loads bitmap files for SetBitmap and connects the facade to the
 * library that the registered service creates.
 */
#include "PDFRichTextLib.h"
#include "pdfTypes.h"

int TpdfGeneralPDFRichTextLib::Draw(const TRectF &ARect, int AColumns, float AInset, bool AMeasureOnly)
{
    TpdfPDFGraphicsLibRectArray columns;
    const double width = ARect.right() - ARect.left();
    // Both edges are computed from the full width, so neighbours share them: 300 wide from 0 in 3
    // columns gives 0-100, 100-200 and 200-300. Zero or fewer columns pass on an empty list.
    for (int i = 0; i < AColumns; ++i)
        columns.push_back(pdfRect(ARect.left() + i * width / AColumns, ARect.top(),
                                  ARect.left() + (i + 1) * width / AColumns, ARect.bottom()));
    return Draw(columns, AInset, AMeasureOnly);
}

void TpdfGeneralPDFRichTextLib::SetBitmapFile(const QString &AFileName, float ALineHeight, int AStart, int ALength)
{
    auto bitmap = std::make_unique<TpdfBitmap>();
    bitmap->LoadFromFile(AFileName);
    // The bitmap is destroyed when this method returns, so SetBitmap must not keep the pointer.
    SetBitmap(bitmap.get(), ALineHeight, AStart, ALength);
}

IpdfCustomPDFRichTextLibPtr TpdfGeneralPDFRichTextLibService::CreateRichTextLibInstance()
{
    return std::make_shared<TpdfGeneralPDFRichTextLib>();
}

TpdfCustomPDFRichTextLib::TpdfCustomPDFRichTextLib()
{
    if (TpdfPDFLibPlatformServices *registry = TpdfPDFLibPlatformServices::Current())
        if (auto service = pdfSupports<IpdfPDFRichTextLibService>(registry->GetPlatformService(pdfServiceGUIDs::RichTextLib)))
            m_lib = service->CreatePDFRichTextLib();
}

TpdfCustomPDFRichTextLib::~TpdfCustomPDFRichTextLib() = default;
