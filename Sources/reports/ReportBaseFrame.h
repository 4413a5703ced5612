#pragma once
// TReportBaseFrame: the base of the report objects (the report, its content frame, pages, bands,
// groups, content areas and cells). A report is designed in PDF points (1/72 inch); pages give
// their paper in centimetres or millimetres, which UnitToPixel turns into points.
//
// Every frame knows its place among its report siblings (GetOrderPosition: report header first,
// report footer last) so that a page can order its bands for the output walks
// (SortOrderPosition), and passes a change of size up (RecalcReportContents) to the report's
// content frame, which lays the pages out again.
//
// UI thread, as every control.
#include "XRectBase.h"
#include "GuardedPtr.h"

class TPosition;

namespace XReport {
Q_NAMESPACE
enum class TXMesaureUnit { CM, MM };
Q_ENUM_NS(TXMesaureUnit)
enum class TXPaperOrientation { poVertical, poHorizontal };
Q_ENUM_NS(TXPaperOrientation)
enum class TXZoomPercent { zm80, zm90, zm100, zm110, zm120, zm130, zm140, zm150 };
Q_ENUM_NS(TXZoomPercent)
} // namespace XReport
using TXMesaureUnit = XReport::TXMesaureUnit;
using TXPaperOrientation = XReport::TXPaperOrientation;
using TXZoomPercent = XReport::TXZoomPercent;
Q_MOC_INCLUDE("Position.h")

class TReportBaseFrame : public TXRectBase
{
    Q_OBJECT
    Q_PROPERTY(TPosition *HomePosition READ HomePosition WRITE SetHomePosition)
    Q_PROPERTY(TPosition *SchemePosition READ SchemePosition WRITE SetSchemePosition)
    Q_PROPERTY(TFmxObject *HomeParent READ HomeParent WRITE SetHomeParent)
public:
    explicit TReportBaseFrame(TComponent *AOwner = nullptr);
    ~TReportBaseFrame() override;

    TPosition *HomePosition() const { return FHomePosition; }
    void SetHomePosition(TPosition *Value);
    TPosition *SchemePosition() const { return FSchemePosition; }
    void SetSchemePosition(TPosition *Value);
    TFmxObject *HomeParent() const { return FHomeParent; }
    void SetHomeParent(TFmxObject *Value) { FHomeParent = Value; }

    // The place among the report siblings: 0 report header, 1 page and group header, 2 data band,
    // 3 group and group footer, 4 page footer, 5 report footer; -1 for the rest.
    virtual int GetOrderPosition() const { return -1; }
    // Passes the request to the nearest report frame above; the content frame lays the report out.
    virtual void RecalcReportContents();
    // Orders the report frames among the children by GetOrderPosition (equal places keep their
    // order). The frames take the child slots the frames held, in order; other children (event
    // commands, icons) keep theirs.
    void SortOrderPosition();

    // Value in Unit as points: first whole millimetres (halves to the even neighbour), then
    // 72 / 25.4 points each. 21 CM gives 595.2756, 0.25 CM 5.6693 (2 mm).
    static float UnitToPixel(float Value, TXMesaureUnit Unit);

private:
    TPosition *FHomePosition;
    TPosition *FSchemePosition;
    TGuardedPtr<TFmxObject> FHomeParent;
};

// The report frame above Obj (its parent or further up); nullptr when there is none.
TReportBaseFrame *ReportFrameAbove(TFmxObject *Obj);
