#pragma once
// TpdfUtils: the routines the PDF library shares (numbers, text search, markup and its character
// entities, image kinds, JPEG encoding, font lists, the desktop's opener, resources and paths).
// Class functions only.
//
// Positions are 1-based, 0 meaning "not found". "ASCII-caseless" compares only the letters a to z
// without regard to case; every other character compares exactly.
//
// Markup is outside input: every markup routine takes any text and runs in time near linear in
// its length.
//
// Threads: no routine keeps shared mutable state, so any thread may call them. OpenFile and
// OpenURL hand the request to the desktop opener, which runs on the UI thread.
#include "UiTypes.h"
#include <QBuffer>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <memory>

class TBitmap;
class TFont;
class TStrings;
class TComponent;
class TFmxObject;
class TCommonCustomForm;

// The letters a to z folded to upper case, nothing else (positions stay where they were).
ushort pdfAsciiUpper(ushort c);
QString pdfAsciiUpper(QStringView s);
// True when ASub stands at the 0-based APos of AText, ASCII-caseless.
bool pdfAsciiCaselessAt(QStringView AText, qsizetype APos, QStringView ASub);

class TpdfUtils
{
public:
    TpdfUtils() = delete;

    // nNumber * nNumerator / nDenominator rounded half away from zero (64-bit product); -1 for a
    // zero denominator.
    static int MulDivInt(int nNumber, int nNumerator, int nDenominator);
    // The three arguments rounded to integers (halves to even), then MulDivInt.
    static float MulDivSingle(float nNumber, float nNumerator, float nDenominator);

    // --- text search ---
    // Position of the first ASCII-caseless occurrence of su in s.
    static int IPos(const QString &su, const QString &s);
    // Replaces the first ASCII-caseless occurrence of Srch in Dest by Repl; false (Dest unchanged)
    // when there is none.
    static bool TagReplaceString(const QString &Srch, const QString &Repl, QString &Dest);
    // Position of the first exact (VarPos) or ASCII-caseless (VarPosNoCase) occurrence, also
    // stored in AResult.
    static int VarPos(const QString &ASubValue, const QString &AValue, int &AResult);
    static int VarPosNoCase(const QString &ASubValue, const QString &AValue, int &AResult);
    // The character at the 1-based Index, or the zero character outside the text.
    static QChar CharInStr(const QString &s, int Index);
    // 0-based index of the first entry equal to AText ASCII-caseless, -1 when none. Names of
    // accented letters ("cute", "grave", "uml", "circ", "tilde" in AText) must match exactly, so
    // "&Eacute;" and "&eacute;" are told apart.
    static int IndexOfTextInArray(const QString &AText, const QStringList &AValues);

    // --- markup ---
    // True for a text holding "</" or "/>", or "<BR>" in any case of its ASCII letters.
    static bool IsHTML(const QString &AValue);
    static bool IsHTMLUnicode(const QString &AValue) { return IsHTML(AValue); }
    // Text to markup: "&", double quotes, "<" and ">" become "&amp;", "&quot;", "&lt;" and
    // "&gt;"; with SpecialChars also the characters of the entity table (a blank becomes
    // "&nbsp;") and every character above code 256 a numeric reference "&#nnn;".
    static QString FixMarkup(const QString &su, bool SpecialChars);
    // Markup to text: "&lt;", "&gt;", "&amp;" and "&quot;" in that order, each replaced again where
    // a replacement forms it anew; with SpecialChars also the markups of the entity table.
    static QString UnFixMarkup(const QString &su, bool SpecialChars);
    // The text of a markup: "<BR>" and "<HR>" become line ends, every other tag is dropped; a
    // "<" without a ">" after it stays with the rest of the text.
    static QString HTMLStrip(const QString &AHTML);
    // 0-based row of the markup in the entity table (as IndexOfTextInArray), -1 when absent.
    static int GetMarkupIndex(const QString &Markup);
    // The character of the entity table's 1-based row Value; empty outside 1 to 86.
    static QString GetSpecialChar(int Value);
    // The markups of the entity table, in row order (86 rows).
    static const QStringList &MarkupTable();

    // The extension (".png", ".jpg", ...) named by the stream's first four bytes, read from its
    // start when AResetPosition is set, else from its position; empty for fewer than four bytes or
    // an unknown signature. The stream's position is the same afterwards.
    static QString GetImageType(QIODevice *AData, bool AResetPosition);
    // The bitmap drawn over its background colour (opaque white for 0) and encoded as JPEG with
    // the quality AQuality (0..1) * 100, halves to even. A new stream positioned at its end, or
    // nullptr when the encoder fails.
    static std::unique_ptr<QBuffer> ConvertBitmapToJPEGStream(const TBitmap *ABitmap, float AQuality,
                                                              TAlphaColor ABackgroundColor);

    // Sets the font's size.
    static void SetFontSize(TFont *AFont, float ASize);
    // Clears the list and fills it with the installed font families, sorted.
    static void GetFonts(TStrings *FontList);

    // Asks the desktop to open the file (or the link) with its associated program.
    // AControlReference is not used.
    static void OpenFile(const QString &AFile, QObject *AControlReference = nullptr);
    static void OpenURL(const QString &AURL);

    // The program's resource of that name (Qt's resource system, ":/" + name), or nullptr.
    // AInstance is not used: the resources of a program are one tree.
    static std::unique_ptr<QIODevice> GetResourceStream(const QString &AResourceName, quintptr AInstance = 0);
    // The program's module handle; resources need none here, so it is 0.
    static quintptr GetHInstance() { return 0; }

    // The program's folder, with a trailing "/".
    static QString GetAppPath();
    static QString GetTempPath();
    static QString GetDocumentsPath();
    // AValue with "/" appended unless it is empty or already ends with it.
    static QString AddBackslash(const QString &AValue);
    static QString AddForwardslash(const QString &AValue);

    // The screen's device pixel ratio (1 offscreen, and without a screen). AOwner is not used.
    static float GetDPIScale(QObject *AOwner = nullptr);
    static bool IsHighDPIScale() { return GetDPIScale(nullptr) > 1; }
    // The mouse position on the screen; (-1, -1) without a desktop.
    static TPointF GetMousePos();
    // The nearest form among AComponent's owners (AComponent itself not counted), or nullptr.
    static TCommonCustomForm *GetOwnerForm(const TComponent *AComponent);
    // The nearest form among AControl's parents (AControl itself not counted), or nullptr.
    static TCommonCustomForm *GetParentForm(const TFmxObject *AControl);

    // Debugger output on other platforms; nothing here.
    static void Log(const QString &) {}
};
