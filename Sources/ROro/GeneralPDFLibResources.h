#pragma once
// The objects a page's content uses: fonts with their descriptor, program, descendant and
// ToUnicode parts; images; axial shadings with their functions; shading patterns. All are owned
// by the writer's cross-reference list and written at the end of the document.
#include "GeneralPDFLib.h"
#include "GeneralPDFLibFontSource.h"
#include <QHash>
#include <memory>

class TpdfGeneralPDFLibFontDescriptor;
class TpdfGeneralPDFLibFontFile;
class TpdfGeneralPDFLibFontDescendant;
class TpdfGeneralPDFLibFontUnicode;
class TpdfGeneralPDFLibFontCIDSet;

class TpdfGeneralPDFLibFont : public TpdfGeneralPDFLibObject
{
public:
    using TpdfGeneralPDFLibObject::TpdfGeneralPDFLibObject;
    QString RefNameBase() const override { return QStringLiteral("FT"); }

    std::unique_ptr<TpdfGeneralPDFLibFontInitializer> Initializer;
    float Size = 0;
    // The PDF name: the family without blanks, then ",Bold", ",Italic" or ",BoldItalic".
    QString Name;
    TFontStyles Style;
    // The family as installed.
    QString Base;
    bool Unicode = false;
    int Descent = 0, Ascent = 0, CapHeight = 0, ItalicAngle = 0;
    TpdfIntRect Box;
    TpdfGeneralPDFLibFontFile *FontFile = nullptr;
    TpdfGeneralPDFLibFontDescriptor *FontDescriptor = nullptr;
    TpdfGeneralPDFLibFontDescendant *FontDescendant = nullptr;
    TpdfGeneralPDFLibFontUnicode *FontUnicode = nullptr;
    // The glyphs an embedded composite font holds, which archive files must list.
    TpdfGeneralPDFLibFontCIDSet *FontCIDSet = nullptr;
    bool TrueType = false;
    int UnitsPerEm = 0;
    // The six-capital tag of an embedded subset ("ABCDEF+"), empty for a whole program.
    QString SubsetTag;
    // The font as the output writer takes characters from it that another font lacks.
    TpdfPDFGraphicsLibRunFont Run;
    // Made only to supply characters other fonts lack: left out of the file unless it did.
    bool FallbackOnly = false;
    // The font each character this one lacks comes from (nullptr: none has it), as found.
    QHash<char32_t, TpdfGeneralPDFLibFont *> Fallbacks;

    const TpdfPDFGraphicsLibFontCharArray &CharArray() const { return m_charArray; }
    const TpdfPDFGraphicsLibFontCharWidths &CharWidths() const { return m_charWidths; }
    TpdfPDFGraphicsLibUsedFontCharArray *UsedCharArray() const { return Initializer->GetUsedCharArray(); }
    // Copies the source's map once it is built.
    void TakeCharMap()
    {
        m_charArray = Initializer->GetCharArray();
        m_charWidths = Initializer->GetCharWidths();
        Run.CharArray = &m_charArray;
        Run.CharWidths = &m_charWidths;
        Run.UsedCharArray = UsedCharArray();
    }

private:
    TpdfPDFGraphicsLibFontCharArray m_charArray;
    TpdfPDFGraphicsLibFontCharWidths m_charWidths;
};

class TpdfGeneralPDFLibFontPart : public TpdfGeneralPDFLibObject
{
public:
    TpdfGeneralPDFLibFontPart(TpdfGeneralPDFLib *APDFLib, TpdfGeneralPDFLibFont *AFont)
        : TpdfGeneralPDFLibObject(APDFLib), Font(AFont) {}
    TpdfGeneralPDFLibFont *Font;
};
class TpdfGeneralPDFLibFontDescriptor : public TpdfGeneralPDFLibFontPart
{
public:
    using TpdfGeneralPDFLibFontPart::TpdfGeneralPDFLibFontPart;
};
class TpdfGeneralPDFLibFontFile : public TpdfGeneralPDFLibFontPart
{
public:
    using TpdfGeneralPDFLibFontPart::TpdfGeneralPDFLibFontPart;
};
class TpdfGeneralPDFLibFontDescendant : public TpdfGeneralPDFLibFontPart
{
public:
    using TpdfGeneralPDFLibFontPart::TpdfGeneralPDFLibFontPart;
};
class TpdfGeneralPDFLibFontUnicode : public TpdfGeneralPDFLibFontPart
{
public:
    using TpdfGeneralPDFLibFontPart::TpdfGeneralPDFLibFontPart;
};
class TpdfGeneralPDFLibFontCIDSet : public TpdfGeneralPDFLibFontPart
{
public:
    using TpdfGeneralPDFLibFontPart::TpdfGeneralPDFLibFontPart;
};

class TpdfGeneralPDFLibXObject : public TpdfGeneralPDFLibObject
{
public:
    using TpdfGeneralPDFLibObject::TpdfGeneralPDFLibObject;
};

class TpdfGeneralPDFLibBitmap : public TpdfGeneralPDFLibXObject
{
public:
    using TpdfGeneralPDFLibXObject::TpdfGeneralPDFLibXObject;
    QString RefNameBase() const override { return QStringLiteral("IM"); }
    // The picture as first drawn, its pixels shared with the drawer's bitmap; recognises the same
    // picture again and is encoded at the end of the document.
    std::unique_ptr<TpdfBitmap> Bitmap;
    TpdfPDFGraphicsLibImageType ImageType = TpdfPDFGraphicsLibImageType::itOriginal;
    float Quality = 1;
    TAlphaColor BackgroundColor = 0;
};

class TpdfGeneralPDFLibShadingFunction;

class TpdfGeneralPDFLibShading : public TpdfGeneralPDFLibObject
{
public:
    using TpdfGeneralPDFLibObject::TpdfGeneralPDFLibObject;
    TpdfGeneralPDFLibShadingFunction *Function = nullptr;
    TRectF Rect;
    virtual QString RectAsString() const { return QStringLiteral("0 0 0 0"); }
};

class TpdfGeneralPDFLibLinearGradient : public TpdfGeneralPDFLibShading
{
public:
    using TpdfGeneralPDFLibShading::TpdfGeneralPDFLibShading;
    TpdfGraphicsFillOrientation FillOrientation = TpdfGraphicsFillOrientation::gfoHorizontal;
    // The axis: along the top edge from left to right, or along the left edge from bottom to top.
    QString RectAsString() const override;
};

class TpdfGeneralPDFLibShadingSubFunction : public TpdfGeneralPDFLibObject
{
public:
    using TpdfGeneralPDFLibObject::TpdfGeneralPDFLibObject;
    TAlphaColor FillColor = 0, FillColorTo = 0;
};

class TpdfGeneralPDFLibShadingFunction : public TpdfGeneralPDFLibObject
{
public:
    using TpdfGeneralPDFLibObject::TpdfGeneralPDFLibObject;
    QList<TpdfGeneralPDFLibShadingSubFunction *> SubFunctions;
};

class TpdfGeneralPDFLibPattern : public TpdfGeneralPDFLibObject
{
public:
    using TpdfGeneralPDFLibObject::TpdfGeneralPDFLibObject;
    QString RefNameBase() const override { return QStringLiteral("PT"); }
    TpdfGeneralPDFLibShading *Shading = nullptr;
};
