/*
 * Declares the path from a registered factory to a usable text object, with the records and style
 * sets that pass through it. A facade looks up the factory once, in its constructor, and keeps the
 * library it creates. Callers then work on that library through the abstract interface, naming
 * text by start and length. The general implementation answers its attribute getters from a
 * default-constructed value record, so the record's initialisers are where those defaults are set.
 * Several of its methods forward to other virtual ones, so an override can change more than one
 * answer.
 */
#pragma once
// The rich-text library: attributed text to be laid out into rectangles or columns. This build
// keeps the plain text only: attribute setters have no effect, getters answer the defaults
// ("Roboto", 12, everything else zero or empty) and drawing draws nothing.
//
// The facade asks the registry for the factory service ({6E174355-3C72-46C3-AC61-454E9711B9BD});
// without one it holds no library. One thread at a time per library.
#include "PDFGraphicsLibOutputWriter.h"
#include "PDFLibPlatformServices.h"
#include "SetType.h"
#include "pdfGraphicsTypes.h"
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

// A forward declaration is enough here because the header handles bitmaps by pointer only; code
// that creates one, such as SetBitmapFile, needs the full type.
class TpdfBitmap;

namespace pdfRichTextTypes {
// Q_ENUM_NS below needs this macro in the same namespace; together they give the enumerator names
// to Qt's meta-object system.
Q_NAMESPACE
enum class TpdfPDFRichTextLibUnderlineStyle {
    usUnderlineStyleNone,
    usUnderlineStyleSingle,
    usUnderlineStyleThick,
    usUnderlineStyleDouble,
    usUnderlinePatternSolid,
    usUnderlinePatternDot,
    usUnderlinePatternDash,
    usUnderlinePatternDashDot,
    usUnderlinePatternDashDotDot,
    usUnderlineByWord
};
Q_ENUM_NS(TpdfPDFRichTextLibUnderlineStyle)
} // namespace pdfRichTextTypes
using pdfRichTextTypes::TpdfPDFRichTextLibUnderlineStyle;
using TpdfPDFRichTextLibUnderlineStyles = TSet<TpdfPDFRichTextLibUnderlineStyle, 64>;

// One tab stop; a paragraph style holds a list of them, empty by default.
struct TpdfPDFRichTextLibTabStop
{
    float Location = 0;
    TpdfGraphicsTextAlign Alignment = TpdfGraphicsTextAlign::gtaLeading;
};
using TpdfPDFRichTextLibTabStops = QList<TpdfPDFRichTextLibTabStop>;

// Layout settings of a paragraph, passed and returned as a whole: SetParagraphStyle takes the full
// record, so a caller changing one field has to fill in the others too.
struct TpdfPDFRichTextLibParagraphStyle
{
    TpdfGraphicsTextAlign Alignment = TpdfGraphicsTextAlign::gtaLeading;
    float FirstLineHeadIndent = 0, HeadIndent = 0, TailIndent = 0, LineHeightMultiple = 0, MaximumLineHeight = 0,
          MinimumLineHeight = 0, LineSpacing = 0, ParagraphSpacing = 0, ParagraphSpacingBefore = 0;
    TpdfPDFRichTextLibTabStops TabStops;
    TpdfPDFGraphicsLibLineBreakMode LineBreakMode = TpdfPDFGraphicsLibLineBreakMode::bmLineBreakModeWordWrap;
    float HyphenationFactor = 0;
};

// One attribute value; the Apply flags tell which font fields it carries. The default is the
// value a default-constructed record holds.
struct TpdfPDFRichTextLibAttributeValue
{
    TpdfPDFRichTextLibParagraphStyle ParagraphStyle;
    // Copying the record copies only this pointer, so whoever sets it must keep the bitmap alive
    // for as long as any copy is used.
    TpdfBitmap *Bitmap = nullptr; // not owned
    QString BitmapFile;
    // Colours have no Apply flag, so a 0 read here may mean either that nothing was set or that 0
    // was set.
    TAlphaColor ForegroundColor = 0, BackgroundColor = 0, UnderlineColor = 0, StrikethroughColor = 0;
    float BaselineOffset = 0;
    TAlphaColor StrokeColor = 0;
    float StrokeWidth = 0;
    QString URL, ToolTip;
    // Strikethrough uses the same style set as underline, so both take the same enumerators.
    TpdfPDFRichTextLibUnderlineStyles Underline, Strikethrough;
    // FontFamily has no flag of its own; only bold, italic, name and size do.
    bool ApplyBold = false, Bold = false, ApplyItalic = false, Italic = false, ApplyFontName = false;
    // Changing this initialiser changes what GetFont, GetValues and GetDefaultValues answer in the
    // general library, as they hand out a fresh record.
    QString FontName = QStringLiteral("Roboto");
    QString FontFamily;
    bool ApplyFontSize = false;
    float FontSize = 12;
};

// The contract callers program against. IInterface is a virtual base so that an implementation has
// a single IInterface part, whose Supports is the one TpdfInterfacedObject defines; going from
// that base back to this type takes a dynamic cast, as pdfSupports does.
class IpdfCustomPDFRichTextLib : public virtual IInterface
{
public:
    // Supports compares this text exactly, including braces and letter case, so a lower-case
    // spelling of the same GUID does not match.
    static constexpr const char *GUID = "{E4E9AE27-E487-4D46-BA6C-33B6BA6E54E4}";
    using Value = TpdfPDFRichTextLibAttributeValue;

    // The Reserved members are pure virtual like the rest, so an implementation must define them
    // before it can be instantiated.
    virtual void ReservedRichTextProcedure1() = 0;
    virtual int ReservedRichTextFunction1() = 0;
    // The three Draw forms differ in argument count: two for a plain rectangle, four for columns,
    // three for a list of rectangles.
    virtual TRectF Draw(const TRectF &ARect, bool AMeasureOnly) = 0;
    virtual int Draw(const TRectF &ARect, int AColumns, float AInset, bool AMeasureOnly) = 0;
    virtual int Draw(const TpdfPDFGraphicsLibRectArray &ARects, float AInset, bool AMeasureOnly) = 0;
    // A range is a zero-based start and a count, as GetAllText shows by asking for 0 and
    // GetTextLength().
    virtual Value GetValues(int AStart, int ALength) = 0;
    virtual void GetDefaultValues(Value &AValue) = 0;
    virtual QString GetURL(int AStart, int ALength) = 0;
    virtual void SetURL(const QString &AValue, int AStart, int ALength) = 0;
    // SetBitmapFile passes a bitmap that lives only for the duration of this call, so an
    // implementation has to copy what it needs before returning.
    virtual void SetBitmap(TpdfBitmap *ABitmap, float ALineHeight, int AStart, int ALength) = 0;
    virtual void SetBitmapFile(const QString &AFileName, float ALineHeight, int AStart, int ALength) = 0;
    virtual float GetBaselineOffset(int AStart, int ALength) = 0;
    virtual void SetBaselineOffset(float AValue, int AStart, int ALength) = 0;
    virtual float GetBaselineOffsetB(int AStart, int ALength) = 0;
    virtual void SetBaselineOffsetB(float AValue, int AStart, int ALength) = 0;
    virtual float GetBaselineOffsetC(int AStart, int ALength) = 0;
    virtual void SetBaselineOffsetC(float AValue, int AStart, int ALength) = 0;
    virtual TAlphaColor GetStrokeColor(int AStart, int ALength) = 0;
    virtual void SetStrokeColor(TAlphaColor AValue, int AStart, int ALength) = 0;
    virtual float GetStrokeWidth(int AStart, int ALength) = 0;
    virtual void SetStrokeWidth(float AValue, int AStart, int ALength) = 0;
    virtual TpdfPDFRichTextLibUnderlineStyles GetUnderline(int AStart, int ALength) = 0;
    virtual void SetUnderline(TpdfPDFRichTextLibUnderlineStyles AValue, int AStart, int ALength) = 0;
    virtual TAlphaColor GetUnderlineColor(int AStart, int ALength) = 0;
    virtual void SetUnderlineColor(TAlphaColor AValue, int AStart, int ALength) = 0;
    virtual TpdfPDFRichTextLibUnderlineStyles GetStrikethrough(int AStart, int ALength) = 0;
    virtual void SetStrikethrough(TpdfPDFRichTextLibUnderlineStyles AValue, int AStart, int ALength) = 0;
    virtual TAlphaColor GetStrikethroughColor(int AStart, int ALength) = 0;
    virtual void SetStrikethroughColor(TAlphaColor AValue, int AStart, int ALength) = 0;
    // Family, name and size.
    virtual Value GetFont(int AStart, int ALength) = 0;
    virtual void SetFont(const QString &AName, float ASize, int AStart, int ALength) = 0;
    virtual QString GetToolTip(int AStart, int ALength) = 0;
    virtual void SetToolTip(const QString &AValue, int AStart, int ALength) = 0;
    virtual float GetFontSize(int AStart, int ALength) = 0;
    virtual void SetFontSize(float AValue, int AStart, int ALength) = 0;
    virtual TAlphaColor GetBackgroundColor(int AStart, int ALength) = 0;
    virtual void SetBackgroundColor(TAlphaColor AValue, int AStart, int ALength) = 0;
    virtual TAlphaColor GetForegroundColor(int AStart, int ALength) = 0;
    virtual void SetForegroundColor(TAlphaColor AValue, int AStart, int ALength) = 0;
    virtual bool GetBold(int AStart, int ALength) = 0;
    virtual void SetBold(bool AValue, int AStart, int ALength) = 0;
    virtual bool GetItalic(int AStart, int ALength) = 0;
    virtual void SetItalic(bool AValue, int AStart, int ALength) = 0;
    virtual void SetParagraphStyle(const TpdfPDFRichTextLibParagraphStyle &AValue, int AStart, int ALength) = 0;
    virtual TpdfPDFRichTextLibParagraphStyle GetParagraphStyle(int AStart, int ALength) = 0;
    virtual int ReservedRichTextFunction2() = 0;
    virtual void ReservedRichTextProcedure2() = 0;
    virtual void ReservedRichTextProcedure3() = 0;
    virtual void ReservedRichTextProcedure4() = 0;
    virtual void ReservedRichTextProcedure5() = 0;
    virtual void Clear() = 0;
    virtual void ReservedRichTextProcedure6() = 0;
    virtual void ReservedRichTextProcedure7() = 0;
    virtual QString GetRangeText(int AStart, int ALength) = 0;
    virtual QString GetAllText() = 0;
    virtual int GetTextLength() = 0;
    virtual QString GetRangeContent(int AStart, int ALength) = 0;
    virtual QString GetContentFrom(int AStart) = 0;
    virtual void ReservedRichTextProcedure8() = 0;
    virtual QString GetContent() = 0;
    virtual void ReservedRichTextProcedure9() = 0;
    virtual QString GetText() = 0;
    virtual void SetText(const QString &AValue) = 0;
};
using IpdfCustomPDFRichTextLibPtr = std::shared_ptr<IpdfCustomPDFRichTextLib>;

// The factory interface under which the library is registered and looked up.
class IpdfPDFRichTextLibService : public virtual IInterface
{
public:
    // Must stay equal to pdfServiceGUIDs::RichTextLib: registration uses this constant while the
    // facade looks up the other, and if they differed the facade would find no service and hold no
    // library.
    static constexpr const char *GUID = "{6E174355-3C72-46C3-AC61-454E9711B9BD}";
    virtual IpdfCustomPDFRichTextLibPtr CreatePDFRichTextLib() = 0;
};

// The implementation the general service creates. Its getters ignore the range and build a
// temporary record, returning the field by value, so no result refers to the temporary.
class TpdfGeneralPDFRichTextLib : public TpdfInterfacedObject<IpdfCustomPDFRichTextLib>
{
public:
    void ReservedRichTextProcedure1() override {}
    int ReservedRichTextFunction1() override { return 0; }
    TRectF Draw(const TRectF &, bool) override { return {}; }
    // Equal columns over the rectangle, handed to the rectangle-list form.
    int Draw(const TRectF &ARect, int AColumns, float AInset, bool AMeasureOnly) override;
    // The column form ends here as well, so it also returns 0 until a subclass overrides this one.
    int Draw(const TpdfPDFGraphicsLibRectArray &, float, bool) override { return 0; }
    Value GetValues(int, int) override { return {}; }
    // Replaces the whole record: fields the caller had filled in are lost, and a Bitmap pointer in
    // it becomes null without the bitmap being deleted.
    void GetDefaultValues(Value &AValue) override { AValue = Value(); }
    QString GetURL(int, int) override { return Value().URL; }
    // The attribute store of this build keeps nothing: every setter is without effect.
    void SetURL(const QString &, int, int) override {}
    void SetBitmap(TpdfBitmap *, float, int, int) override {}
    // Loads the file into a bitmap of its own for SetBitmap.
    void SetBitmapFile(const QString &AFileName, float ALineHeight, int AStart, int ALength) override;
    // This getter and the B and C forms below read the same record field, so a changed default
    // shows in all three.
    float GetBaselineOffset(int, int) override { return Value().BaselineOffset; }
    void SetBaselineOffset(float, int, int) override {}
    float GetBaselineOffsetB(int, int) override { return Value().BaselineOffset; }
    void SetBaselineOffsetB(float, int, int) override {}
    float GetBaselineOffsetC(int, int) override { return Value().BaselineOffset; }
    void SetBaselineOffsetC(float, int, int) override {}
    TAlphaColor GetStrokeColor(int, int) override { return Value().StrokeColor; }
    void SetStrokeColor(TAlphaColor, int, int) override {}
    float GetStrokeWidth(int, int) override { return Value().StrokeWidth; }
    void SetStrokeWidth(float, int, int) override {}
    TpdfPDFRichTextLibUnderlineStyles GetUnderline(int, int) override { return Value().Underline; }
    void SetUnderline(TpdfPDFRichTextLibUnderlineStyles, int, int) override {}
    TAlphaColor GetUnderlineColor(int, int) override { return Value().UnderlineColor; }
    void SetUnderlineColor(TAlphaColor, int, int) override {}
    TpdfPDFRichTextLibUnderlineStyles GetStrikethrough(int, int) override { return Value().Strikethrough; }
    void SetStrikethrough(TpdfPDFRichTextLibUnderlineStyles, int, int) override {}
    TAlphaColor GetStrikethroughColor(int, int) override { return Value().StrikethroughColor; }
    void SetStrikethroughColor(TAlphaColor, int, int) override {}
    // The Apply flags come back false here, so read the name and size directly instead of testing
    // the flags first.
    Value GetFont(int, int) override { return Value(); }
    void SetFont(const QString &, float, int, int) override {}
    QString GetToolTip(int, int) override { return Value().ToolTip; }
    void SetToolTip(const QString &, int, int) override {}
    float GetFontSize(int, int) override { return Value().FontSize; }
    void SetFontSize(float, int, int) override {}
    TAlphaColor GetBackgroundColor(int, int) override { return Value().BackgroundColor; }
    void SetBackgroundColor(TAlphaColor, int, int) override {}
    TAlphaColor GetForegroundColor(int, int) override { return Value().ForegroundColor; }
    void SetForegroundColor(TAlphaColor, int, int) override {}
    bool GetBold(int, int) override { return Value().Bold; }
    void SetBold(bool, int, int) override {}
    bool GetItalic(int, int) override { return Value().Italic; }
    void SetItalic(bool, int, int) override {}
    void SetParagraphStyle(const TpdfPDFRichTextLibParagraphStyle &, int, int) override {}
    TpdfPDFRichTextLibParagraphStyle GetParagraphStyle(int, int) override { return {}; }
    int ReservedRichTextFunction2() override { return 0; }
    void ReservedRichTextProcedure2() override {}
    void ReservedRichTextProcedure3() override {}
    void ReservedRichTextProcedure4() override {}
    void ReservedRichTextProcedure5() override {}
    // Clearing goes through the virtual SetText, so an override of SetText also sees this call,
    // with a null string.
    void Clear() override { SetText(QString()); }
    void ReservedRichTextProcedure6() override {}
    void ReservedRichTextProcedure7() override {}
    QString GetRangeText(int, int) override { return {}; }
    // Built from two virtual calls: a subclass that stores ranged text overrides GetRangeText and
    // GetTextLength and gets this one for free.
    QString GetAllText() override { return GetRangeText(0, GetTextLength()); }
    int GetTextLength() override { return 0; }
    QString GetRangeContent(int, int) override { return {}; }
    // Passes the whole length, not what remains after AStart: with length 10 and AStart 3 it asks
    // for 10 from 3, so an override of GetRangeContent has to stop at the end of the text.
    QString GetContentFrom(int AStart) override { return GetRangeContent(AStart, GetTextLength()); }
    void ReservedRichTextProcedure8() override {}
    // Runs through GetContentFrom to GetRangeContent(0, GetTextLength()), so overriding the ranged
    // form serves all three.
    QString GetContent() override { return GetContentFrom(0); }
    // Forwards to the virtual procedure 8, so overriding that one changes both.
    void ReservedRichTextProcedure9() override { ReservedRichTextProcedure8(); }
    QString GetText() override { return m_text; }
    void SetText(const QString &AValue) override { m_text = AValue; }

private:
    // The object's only data member, written by SetText and read back by GetText; the ranged
    // getters answer without it.
    QString m_text;
};

// Answers the factory GUID and returns a separate library object from each call.
class TpdfGeneralPDFRichTextLibService : public TpdfInterfacedObject<IpdfPDFRichTextLibService>
{
public:
    IpdfCustomPDFRichTextLibPtr CreatePDFRichTextLib() override { return CreateRichTextLibInstance(); }

protected:
    // The hook for subclasses: overriding it changes which library is made while the GUID and the
    // public entry point stay the same.
    virtual IpdfCustomPDFRichTextLibPtr CreateRichTextLibInstance();
};

// The facade: the library the registered service makes, or none.
class TpdfCustomPDFRichTextLib
{
public:
    // Leaves the library null when the registry is shut down or no matching service is registered.
    // The lookup happens only here, so a facade built before registration stays empty afterwards.
    TpdfCustomPDFRichTextLib();
    virtual ~TpdfCustomPDFRichTextLib();
    // Test for null before use. The reference lasts as long as the facade; copy the pointer to
    // keep the library beyond that.
    const IpdfCustomPDFRichTextLibPtr &GetPDFRichTextLib() const { return m_lib; }

private:
    // Shared ownership: copies of a facade refer to the same library, and it stays alive after the
    // service has been unregistered.
    IpdfCustomPDFRichTextLibPtr m_lib;
};

// Adds nothing to its base; construction and lookup are inherited.
class TpdfPDFRichTextLib : public TpdfCustomPDFRichTextLib
{
};
