#pragma once
// TpdfUtils: the routines the PDF library shares (numbers, markup detection, image kinds, JPEG
// encoding, font lists, the desktop's opener, resources and paths). Class functions only.
//
// Threads: no routine keeps shared mutable state, so any thread may call them. OpenFile and
// OpenURL hand the request to the desktop opener, which runs on the UI thread.
#include "UiTypes.h"
#include <QBuffer>
#include <QIODevice>
#include <QString>
#include <memory>

class TBitmap;
class TStrings;
class TComponent;
class TFmxObject;
class TCommonCustomForm;

class TpdfUtils
{
public:
    TpdfUtils() = delete;

    // nNumber * nNumerator / nDenominator rounded half away from zero (64-bit product); -1 for a
    // zero denominator.
    static int MulDivInt(int nNumber, int nNumerator, int nDenominator);
    // The three arguments rounded to integers (halves to even), then MulDivInt.
    static float MulDivSingle(float nNumber, float nNumerator, float nDenominator);

    // True for a text holding "</" or "/>", or "<BR>" in any case of its ASCII letters.
    static bool IsHTML(const QString &AValue);
    static bool IsHTMLUnicode(const QString &AValue) { return IsHTML(AValue); }

    // The extension (".png", ".jpg", ...) named by the stream's first four bytes, read from its
    // start when AResetPosition is set, else from its position; empty for fewer than four bytes or
    // an unknown signature. The stream's position is the same afterwards.
    static QString GetImageType(QIODevice *AData, bool AResetPosition);
    // The bitmap drawn over its background colour (opaque white for 0) and encoded as JPEG with
    // the quality AQuality (0..1) * 100, halves to even. A new stream positioned at its end, or
    // nullptr when the encoder fails.
    static std::unique_ptr<QBuffer> ConvertBitmapToJPEGStream(const TBitmap *ABitmap, float AQuality,
                                                              TAlphaColor ABackgroundColor);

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
