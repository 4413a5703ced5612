/*
 * Holds the settings and cached lines of a chart panel's legend and declares the steps that
 * measure and paint them. On a paint the panel reads Lines() first, then asks BoundsRect how much
 * room to take from the plot unless the legend is an overlay, and draws it after the charts.
 * Changes in the charts reach the legend through the panel, which only sets NeedsUpdate; the text
 * is made again at the next read of Lines(). The margins, brush, pen and shadow belong to the
 * legend, and their getters lend plain pointers.
 */
#pragma once
// TCXChartLegend: the panel's list of its charts, or of the values of its active chart, each line
// a coloured box (or the chart's glyph) and a text, in rows and columns beside, above or below
// the plot. Lines are rebuilt lazily when the panel marks them; lines the user assigns are fixed
// and stored.
//
// UI thread; no locks.
#include "CXChartLabels.h"
#include "CXChartParts.h"
#include "Strings.h"

// A forward declaration is enough for a pointer, and it avoids a cycle, since the panel's header
// includes this one.
class TCXCustomChartPanel;

class TCXChartLegend : public TCXChartLabelMetaData
{
    Q_OBJECT
    Q_PROPERTY(CXChartTypes::TCXLegendAlignment Align READ Align WRITE SetAlign)
    Q_PROPERTY(CXChartTypes::TCXLegendStyle LegendStyle READ LegendStyle WRITE SetLegendStyle)
    Q_PROPERTY(CXChartTypes::TCXLegendTextStyle TextStyle READ TextStyle WRITE SetTextStyle)
    Q_PROPERTY(CXChartTypes::TCXLegendRectStyle RectStyle READ RectStyle WRITE SetRectStyle)
    Q_PROPERTY(TCXLegendOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(int BoxSize READ BoxSize WRITE SetBoxSize)
    Q_PROPERTY(int MaxColumns READ MaxColumns WRITE SetMaxColumns)
    Q_PROPERTY(int MaxRows READ MaxRows WRITE SetMaxRows)
    Q_PROPERTY(int MaxWidthPct READ MaxWidthPct WRITE SetMaxWidthPct)
    Q_PROPERTY(int FirstIndex READ FirstIndex WRITE SetFirstIndex)
    Q_PROPERTY(TCXRectangle *Margins READ Margins WRITE SetMargins)
    Q_PROPERTY(TStrings *Lines READ Lines WRITE SetLines)
    Q_PROPERTY(bool Fixed READ Fixed WRITE SetFixed)
    Q_PROPERTY(bool Overlay READ Overlay WRITE SetOverlay)
    Q_PROPERTY(CXChartTypes::TVerticalAlignment TextVerticalAlign READ TextVerticalAlign WRITE SetTextVerticalAlign)
    Q_PROPERTY(CXChartTypes::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(TBrush *Brush READ Brush WRITE SetBrush)
    Q_PROPERTY(TStrokeBrush *Pen READ Pen WRITE SetPen)
    Q_PROPERTY(TCXChartShadow *Shadow READ Shadow WRITE SetShadow)
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(quint32 FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(int Angle READ Angle WRITE SetAngle)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
public:
    using TGetStringsEvent = std::function<void(QObject *Sender, TStrings *Strings)>;

    // For a legend without a panel call this with no argument: a literal nullptr converts equally
    // well to both pointer types, so the call would be ambiguous and not compile.
    Q_INVOKABLE explicit TCXChartLegend(QObject *Owner = nullptr);
    explicit TCXChartLegend(TCXCustomChartPanel *AOwner);
    ~TCXChartLegend() override;

    TCXCustomChartPanel *Owner() const { return FOwner; }

    TCXLegendAlignment Align() const { return FAlign; }
    void SetAlign(TCXLegendAlignment Value);
    TCXLegendStyle LegendStyle() const { return FLegendStyle; }
    void SetLegendStyle(TCXLegendStyle Value);
    TCXLegendTextStyle TextStyle() const { return FTextStyle; }
    void SetTextStyle(TCXLegendTextStyle Value);
    TCXLegendRectStyle RectStyle() const { return FRectStyle; }
    void SetRectStyle(TCXLegendRectStyle Value);
    TCXLegendOptions Options() const { return FOptions; }
    void SetOptions(const TCXLegendOptions &Value);
    int BoxSize() const { return FBoxSize; }
    void SetBoxSize(int Value);
    int MaxColumns() const { return FMaxColumns; }
    void SetMaxColumns(int Value);
    int MaxRows() const { return FMaxRows; }
    void SetMaxRows(int Value);
    int MaxWidthPct() const { return FMaxWidthPct; }
    void SetMaxWidthPct(int Value);
    int FirstIndex() const { return FFirstIndex; }
    void SetFirstIndex(int Value);
    TCXRectangle *Margins() const { return FMargins.get(); }
    // Assigns into the object the legend already holds instead of replacing it, so a pointer
    // obtained earlier from Margins() stays valid. The brush, pen and shadow setters work the same
    // way.
    void SetMargins(const TCXRectangle *Value) { FMargins->Assign(Value); }
    // Rebuilt first when due (unless fixed).
    TStrings *Lines();
    // Casts const away because even a read may have to rebuild the cached lines. Code that must
    // not set off a rebuild, such as a handler running during one, has to use CurrentLines().
    TStrings *Lines() const { return const_cast<TCXChartLegend *>(this)->Lines(); }
    // Takes the lines; an owned legend then keeps them (Fixed).
    void SetLines(const TStrings *Value);
    bool Fixed() const { return FFixed; }
    void SetFixed(bool Value);
    bool Overlay() const { return FOverlay; }
    void SetOverlay(bool Value);
    TVerticalAlignment TextVerticalAlign() const { return FTextVerticalAlign; }
    void SetTextVerticalAlign(TVerticalAlignment Value);
    TBrush *Brush() const { return FBrush.get(); }
    void SetBrush(const TBrush *Value) { FBrush->Assign(Value); }
    TStrokeBrush *Pen() const { return FPen.get(); }
    void SetPen(const TStrokeBrush *Value) { FPen->Assign(Value); }
    TCXChartShadow *Shadow() const { return FShadow.get(); }
    void SetShadow(const TCXChartShadow *Value) { FShadow->Assign(Value); }
    void SetFont(const TFont *Value) override;
    TAlphaColor FontColor() const { return FFontFill->Color(); }
    // The colour lives in the font fill inherited from the base, so no second copy here can drift
    // from it.
    void SetFontColor(TAlphaColor Value) { FFontFill->SetColor(Value); }
    bool NeedsUpdate() const { return FNeedsUpdate; }
    // Stores the flag and nothing more: no rebuild, no repaint. Passing false would drop a rebuild
    // still pending, which is why the panel's LegendNeedsUpdate combines the old flag with its new
    // finding before it calls this.
    void SetNeedsUpdate(bool Value) { FNeedsUpdate = Value; }
    // The lines as they stand, without rebuilding.
    const TStringList *CurrentLines() const { return FLines.get(); }

    // The panel asks this to decide which notices matter: a legend of charts goes stale when a
    // chart changes, a legend of values when the active chart does.
    bool IsShowingCharts() const;
    QString FormatValue(const TCXCustomChart *Chart, int Index) const;
    // The size of the legend and its place in R.
    QSizeF LegendSize(TCanvas &Canvas, const TRectF &R, double &LongestWidth);
    // The panel moves the edge of the plot to the near side of this rectangle. With laRight and a
    // space from 3 to 397, a result whose left is 320 leaves 3 to 320 for axes and plot.
    // LongestWidth is passed by reference; the panel starts it at 0.
    TRectF BoundsRect(TCanvas &Canvas, const TRectF &R, double &LongestWidth);
    virtual void UpdateLines();

    void Assign(const TPersistent *Source) override;

    // Empty until a handler is assigned, and calling an empty std::function throws
    // std::bad_function_call, so test it first.
    TGetStringsEvent OnGetLegendStrings;

protected:
    void DrawContent(TCanvas &Canvas, const TRectF &R) override;
    void ObjectChanged(QObject *Sender) override;
    virtual double DrawLegendGlyph(TCanvas &Canvas, int Index, double X, double Y);
    virtual void DrawLegendLine(TCanvas &Canvas, int Index, double X, double Y, double LongestWidth);

private:
    double LongestLineWidth(TCanvas &Canvas, const TRectF &R);

    // A plain back pointer: the panel holds its legend in a unique_ptr, so ownership runs only
    // from panel to legend.
    TCXCustomChartPanel *FOwner = nullptr;
    TCXLegendAlignment FAlign = TCXLegendAlignment::laRight;
    TCXLegendStyle FLegendStyle = TCXLegendStyle::lsAutomatic;
    TCXLegendTextStyle FTextStyle = TCXLegendTextStyle::ltsValue;
    TCXLegendRectStyle FRectStyle = TCXLegendRectStyle::CXRectangle;
    TCXLegendOptions FOptions;
    int FBoxSize = 10;
    int FMaxColumns = 10;
    int FMaxRows = 10;
    int FMaxWidthPct = 25;
    int FFirstIndex = 0;
    std::unique_ptr<TCXRectangle> FMargins;
    std::unique_ptr<TStringList> FLines;
    bool FFixed = false;
    bool FOverlay = false;
    TVerticalAlignment FTextVerticalAlign = TVerticalAlignment::taVerticalCenter;
    std::unique_ptr<TBrush> FBrush;
    std::unique_ptr<TStrokeBrush> FPen;
    std::unique_ptr<TCXChartShadow> FShadow;
    // Starts true so that a new legend counts as stale and the first read of Lines() fills it.
    bool FNeedsUpdate = true;
};

// Whether the rectangle holds the default margins 3, 4, 3, 4.
bool IsDefaultChartMargins(const TCXRectangle *R);
