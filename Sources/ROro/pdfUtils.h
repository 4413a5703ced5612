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
#include "DateUtils.h"
#include "UiTypes.h"
#include <QBuffer>
#include <QIODevice>
#include <QString>
#include <QList>
#include <QStringList>
#include <functional>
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

class TpdfBitmap;
// A character set: characters in order, duplicates allowed.
using TpdfUtilsCharSet = QList<QChar>;
// Hears the final file name and whether the user confirmed the dialog.
using TpdfUtilsFileCallBackEvent = std::function<void(const QString &AFileName, bool AConfirmed)>;
enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes = 0x1, mbNo = 0x2, mbOK = 0x4, mbCancel = 0x8, mbAbort = 0x10, mbRetry = 0x20, mbIgnore = 0x40,
                  mbAll = 0x80, mbNoToAll = 0x100, mbYesToAll = 0x200, mbHelp = 0x400, mbClose = 0x800 };
using TMsgDlgButtons = int;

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
    // the quality AQuality (0..1) * 100, halves to even; an opaque bitmap is encoded from its own
    // pixels (the same bytes, without a copy of the picture). A new stream positioned at its end,
    // or nullptr when the encoder fails. Any thread; several at once.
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
    // --- fields, filters and character sets ---
    // Clears AStrings and fills it with the fields of AInput separated by ADelimiter (strict: blanks
    // are ordinary characters; a field starting with a double quote runs to its closing quote, two
    // quotes inside standing for one); with AClearEmptyStrings the empty fields are dropped.
    static void Split(QChar ADelimiter, const QString &AInput, TStrings *AStrings, bool AClearEmptyStrings);
    // Every blank outside double quotes removed.
    static QString StripLogicSpaces(const QString &AValue);
    // Every thousands separator of the process-wide format settings removed.
    static QString StripThousandSep(const QString &ps);
    // 1-based position of the ")" that balances the "(" seen before it; 0 when none does.
    static int ClosingParenthesis(const QString &s1);
    // The first character of AValue in ACharset outside double quotes, with its 1-based position
    // in spos; the zero character and -1 when there is none.
    static QChar FirstChar(const TpdfUtilsCharSet &ACharset, const QString &AValue, int &spos);
    static TpdfUtilsCharSet NumericCharSet();
    static TpdfUtilsCharSet AlphaCharSet();
    static TpdfUtilsCharSet CreateCharSet(const QString &AValue);
    static TpdfUtilsCharSet AddCharSet(const TpdfUtilsCharSet &ACharSet1, const TpdfUtilsCharSet &ACharSet2);
    static TpdfUtilsCharSet SubCharSet(const TpdfUtilsCharSet &ACharSet1, const TpdfUtilsCharSet &ACharSet2);
    static bool CharInSet(QChar ch, const TpdfUtilsCharSet &ACharSet);

    // The filter matcher: ">x", ">=x", "<x", "<=x" compare numbers, dates or texts; "!" negates;
    // "*" and "?" are wildcards; "&" and "^" combine the comparisons.
    static bool Matches(const QString &s0a, const QString &s1a);
    // Matches, upper-casing the ASCII letters of both first unless ACaseSensitive.
    static bool MatchStr(const QString &AValue1, const QString &AValue2, bool ACaseSensitive);
    // A pattern of MatchStr terms joined by "&" (and), "|", ";" or "^" (or) and parentheses,
    // taken strictly from left to right.
    static bool MatchStrEx(const QString &AValue1, const QString &AValue2, bool ACaseSensitive);

    // --- JSON strings, encodings and scrambling ---
    // Quote, backslash, backspace, form feed, line feed, carriage return and tab as "\u00XX",
    // every character from code 128 as "\u" and four upper-case hexadecimal digits.
    static QString EscapeString(const QString &AValue);
    // The inverse: only "\\" and "\uXXXX" are accepted ("Unexpected end of string",
    // "Invalid code at position N" otherwise).
    static QString UnescapeString(const QString &AValue);
    // UTF-8 bytes, "-", ".", digits, letters and "_" kept, every other byte as "%XX".
    static QString URLEncode(const QString &AURL);
    // "%XX" with upper-case digits only; the bytes read as UTF-8, control characters and blanks
    // at both ends trimmed.
    static QString URLDecode(const QString &AURL);
    // Base64 (with AURL the URL-safe alphabet, padding added).
    static QByteArray Decode64ToBytes(const QString &AValue, bool AURL);
    // Each pair of hexadecimal digits one byte (a last unpaired digit is ignored); EConvertError
    // for a pair that is no number.
    static QByteArray HexStrToBytes(const QString &AValue);
    // The stream's bytes from its start as upper-case hexadecimal.
    static QString SaveStreamToHexStr(QIODevice *AStream);
    // The decoded bytes written at the stream's position.
    static void LoadStreamFromHexStr(const QString &AHexStr, QIODevice *AStream);
    // The bitmap as PNG in hexadecimal; empty for an empty bitmap.
    static QString SaveBitmapToHexStr(const TBitmap *ABitmap);
    // Decodes and loads the bitmap; data holding ";base64," loads nothing.
    static void LoadBitmapFromHexStr(const QString &AHexStr, TBitmap *ABitmap);
    static std::unique_ptr<TpdfBitmap> CreateBitmapFromHexStr(const QString &AHexStr);
    // The library's reversible scramble of the low five bits of each character's low byte
    // (applying it twice restores any text below code 256). Not encryption.
    static QString EnDeCrypt(const QString &AValue);

    // --- numbers and dates ---
    // "512 Bytes", "1.50 KB" ... "TB" (the process-wide decimal separator); empty for -1 or less.
    static QString FormatBytesAsString(double ASize);
    // A date (and optional time) in the process-wide short date order and separators.
    static bool IsDate(const QString &AValue, TDateTime &ADate);
    // Seconds since 1970-01-01 00:00 UTC as a date-time value (UTC, no local time).
    static TDateTime EpochToDateTime(const QString &AEpoch);

    // --- dialogs and the rest ---
    // A save dialog (filter AFilter, overwrite prompt) starting at AFileName's folder (else the
    // documents folder); a chosen name without extension gets AFileName's. ACallBack, when given,
    // hears the final name and whether the user confirmed. UI thread only.
    static bool SaveFile(QString &AFileName, const QString &AFilter, const TpdfUtilsFileCallBackEvent &ACallBack = {});
    // An open dialog for an existing file, starting at ADefaultFolder (else the documents folder).
    static bool SelectFile(QString &AFileName, const QString &ADefaultFolder, const QString &AFilter,
                           const TpdfUtilsFileCallBackEvent &ACallBack = {});
    // A modal message box, Yes the default button; the modal result. UI thread only.
    static int Message(const QString &AMessage);
    static int Message(const QString &AMessage, TMsgDlgType ADialogType, TMsgDlgButtons AButtons, int AHelpContext);
    // Downloads nothing on this platform: always nullptr.
    static std::unique_ptr<QBuffer> DownloadImage(const QString &AURL);
    // A copy of the component without owner, made by the component stream (its name is empty
    // while it is written). The caller owns it.
    static TComponent *Clone(TComponent *AComponent);
    // The names of the clipboard formats of this platform.
    static QStringList ClipboardFormatNames();

    // Tests answer the dialogs through these (nullptr shows the real ones).
    using TFileDialogHook = std::function<bool(bool ASave, const QString &AFolder, const QString &AName,
                                               const QString &AFilter, QString &AChosen)>;
    using TMessageHook = std::function<int(const QString &AMessage, TMsgDlgType ADialogType, TMsgDlgButtons AButtons)>;
    static void SetDialogHooks(TFileDialogHook AFileHook, TMessageHook AMessageHook);
};
