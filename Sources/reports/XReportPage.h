#pragma once
// TXReportPage: one sheet of a report, shown at its real size in points on the designer canvas,
// with its paper size and margins in centimetres or millimetres. Bands, groups and cells are
// placed on it; the page remembers its page and report headers and footers for the output walks
// (the latest of each kind, forgotten when it is removed or destroyed).
//
// A design page (IsPreview true) outlines its paper and margins and keeps its Padding on the
// margins, so that bands aligned inside it line up with them; a page built by a preview walk does
// neither.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "ReportBaseFrame.h"
#include "XLangEvent.h"
#include "GuardedPtr.h"
#include <memory>

class TBounds;
class TBrush;
class TStrokeBrush;
class TXPageHeader;
class TXPageFooter;
class TXReportHeader;
class TXReportFooter;
Q_MOC_INCLUDE("Position.h")

class TXReportPage : public TReportBaseFrame, public TDesignInterfaceForwarder, public IReportInterface
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface IReportInterface)
    Q_PROPERTY(TXLangEvent OnBeforePrint READ OnBeforePrint WRITE SetOnBeforePrint STORED false)
    Q_PROPERTY(int PageNo READ PageNo STORED false)
    Q_PROPERTY(TBounds *PaperMargins READ PaperMargins WRITE SetPaperMargins)
    Q_PROPERTY(float PaperWidth READ PaperWidth WRITE SetPaperWidth)
    Q_PROPERTY(float PaperHeight READ PaperHeight WRITE SetPaperHeight)
    Q_PROPERTY(XReport::TXMesaureUnit PaperUnit READ PaperUnit WRITE SetPaperUnit)
    Q_PROPERTY(XReport::TXPaperOrientation PaperOrientation READ PaperOrientation WRITE SetPaperOrientation)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
    Q_PROPERTY(double Height READ Height WRITE SetHeight STORED false)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TBounds *Margins READ Margins WRITE SetMargins)
public:
    explicit TXReportPage(TComponent *AOwner = nullptr);
    ~TXReportPage() override;

    TXLangEvent OnBeforePrint() const { return FOnBeforePrint.Get(); }
    void SetOnBeforePrint(const TXLangEvent &Value) { FOnBeforePrint.Set(Value); }
    int PageNo() const { return FPageNo; }
    void SetPageNo(int Value) { FPageNo = Value; }
    TBounds *PaperMargins() const { return FPaperMargins; }
    void SetPaperMargins(TBounds *Value);
    float PaperWidth() const { return FPaperWidth; }
    void SetPaperWidth(float Value);
    float PaperHeight() const { return FPaperHeight; }
    void SetPaperHeight(float Value);
    TXMesaureUnit PaperUnit() const { return FPaperUnit; }
    // Another unit converts the paper size and the margins (x10 to MM, x0.1 to CM), except while
    // the page is being read.
    void SetPaperUnit(TXMesaureUnit Value);
    TXPaperOrientation PaperOrientation() const { return FPaperOrientation; }
    // Another orientation swaps width and height.
    void SetPaperOrientation(TXPaperOrientation Value);
    QString Description() const { return FDescription; }
    void SetDescription(const QString &Value) { FDescription = Value; }

    // True for pages the user designs, false for pages a preview walk builds.
    bool IsPreview() const { return FIsPreview; }
    void SetIsPreview(bool Value) { FIsPreview = Value; }
    TStrokeBrush *GridStroke() const { return FGridStroke.get(); }
    TBrush *GridFill() const { return FGridFill.get(); }

    TXPageHeader *PageHeader() const;
    TXPageFooter *PageFooter() const;
    TXReportHeader *ReportHeader() const;
    TXReportFooter *ReportFooter() const;

    // In points: the margins, the paper edges less the right and bottom margins (the difference
    // taken before the conversion), the paper size.
    float GetTopX() const;
    float GetTopY() const;
    float GetBottomX() const;
    float GetBottomY() const;
    float GetWidthPixel() const;
    float GetHeightPixel() const;

    void Loaded() override;

    quint8 GetReportFlags() override { return rfContainer; }
    // Orders the bands, runs the page's value links, then OnBeforePrint.
    void PrepareToPreview() override;

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject.get(); }
    TXClassTypes IDGetClassType() override { return {TXClassType::crReport}; }
    TPelmarkTypes IDGetDesignType() override { return {TPelmarkType::dtRepResetLine, TPelmarkType::dtDontRotate}; }
    void IDSetPopUp(float PosX, float PosY) override;
    void IDDoAfterNew() override { UpdatePadding(); }
    void IRAfterRun() override { FPageNo = 0; }

protected:
    void Paint() override;
    void Resize() override;
    void DoAddObject(TFmxObject *AObject) override;
    void DoRemoveObject(TFmxObject *AObject) override;

private:
    void UpdatePadding();

    TXEventField FOnBeforePrint;
    bool FIsPreview = true;
    TBounds *FPaperMargins;
    float FPaperWidth = 21;
    float FPaperHeight = 29.7f;
    QString FDescription;
    std::unique_ptr<TStrokeBrush> FGridStroke;
    std::unique_ptr<TBrush> FGridFill;
    TGuardedPtr<TXPageHeader> FPageHeader;
    TGuardedPtr<TXPageFooter> FPageFooter;
    TGuardedPtr<TXReportHeader> FReportHeader;
    TGuardedPtr<TXReportFooter> FReportFooter;
    std::unique_ptr<TDesignImplClass> FDsignImplObject;
    TXMesaureUnit FPaperUnit = TXMesaureUnit::CM;
    TXPaperOrientation FPaperOrientation = TXPaperOrientation::poVertical;
    int FPageNo = 0;
};
