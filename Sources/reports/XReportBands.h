#pragma once
// The bands of a report page: report header and footer, page header and footer, data bands that
// repeat per data row, group headers and footers, and the group that holds a group header, data
// bands and a group footer.
//
// A band (TXGridHolder) is a 20-high caption strip (TGridHeader, not stored) over its content
// area (TXGridContent, stored), which holds the band's cells. The strip shows the band's name
// (a data band adds " : " and its query's name). A parent holds at most one band of each class.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "ReportBaseFrame.h"
#include "XLangEvent.h"
#include "GuardedPtr.h"
#include <memory>

class TXDbComunicator;
class TXGridContent;
Q_MOC_INCLUDE("XDbComunicator.h")
Q_MOC_INCLUDE("Brush.h")

// The caption strip of a band; no design object.
class TGridHeader : public TReportBaseFrame
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TGridHeader(TComponent *AOwner = nullptr) : TReportBaseFrame(AOwner) {}
    QString Caption() const { return FCaption; }
    void SetCaption(const QString &Value);

protected:
    void Paint() override;

private:
    QString FCaption;
};

// The content area of a band: the parent of its cells.
class TXGridContent : public TReportBaseFrame, public TDesignInterfaceForwarder, public IReportInterface
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface IReportInterface)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
public:
    explicit TXGridContent(TComponent *AOwner = nullptr);
    ~TXGridContent() override;

    quint8 GetReportFlags() override { return rfAdvanceY | rfContainer; }
    void PrepareToPreview() override {}

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject.get(); }
    TXClassTypes IDGetClassType() override { return {TXClassType::crReport}; }
    TPelmarkTypes IDGetDesignType() override;
    // Offers a cell and a 2D barcode.
    void IDSetPopUp(float PosX, float PosY) override;
    void IRAfterRun() override { SetCursor(crArrow); }

protected:
    void Paint() override;

private:
    std::unique_ptr<TDesignImplClass> FDsignImplObject;
};

// The common base of the bands.
class TXGridHolder : public TReportBaseFrame
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    explicit TXGridHolder(TComponent *AOwner = nullptr);
    ~TXGridHolder() override;

    TGridHeader *HeaderLayout() const { return FHeaderLayout.get(); }
    TXGridContent *ContentLayout() const { return FContentLayout; }
    // The height of the content area; 0 without one.
    float GetContentHeight() const;
    // The strip shows the name.
    void SetName(const QString &NewName) override;
    void Loaded() override;

protected:
    // A new content area, client aligned, named after its class in the scheme of the band's
    // owner (IDDoAfterNew of the bands).
    void CreateContentLayout();
    virtual void UpdateCaption();

private:
    std::unique_ptr<TGridHeader> FHeaderLayout;
    TGuardedPtr<TXGridContent> FContentLayout;
};

// What the band classes share: the design and report answers, OnBeforePrint, the strip colour.
class TXReportBand : public TXGridHolder, public TDesignInterfaceForwarder, public IReportInterface
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface IReportInterface)
public:
    TXReportBand(TComponent *AOwner, float InitialY, TAlphaColor StripColor);
    ~TXReportBand() override;

    TXLangEvent OnBeforePrint() const { return FOnBeforePrint.Get(); }
    void SetOnBeforePrint(const TXLangEvent &Value) { FOnBeforePrint.Set(Value); }

    quint8 GetReportFlags() override { return rfContainer; }
    // The band's value links, then OnBeforePrint.
    void PrepareToPreview() override;

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject.get(); }
    TXClassTypes IDGetClassType() override { return {TXClassType::crReport}; }
    TPelmarkTypes IDGetDesignType() override;
    int IDGetMaxCountInParent() override { return 1; }
    void IDSetPopUp(float PosX, float PosY) override;
    void IDDoAfterNew() override;
    void IRAfterRun() override { SetCursor(crArrow); }

protected:
    void Resize() override;
    // Footers check their size after IDDoAfterNew.
    virtual bool IsFooter() const { return false; }

private:
    TXEventField FOnBeforePrint;
    std::unique_ptr<TDesignImplClass> FDsignImplObject;
};

#define XS_REPORT_BAND_PROPERTIES                                                                                      \
    Q_PROPERTY(TXLangEvent OnBeforePrint READ OnBeforePrint WRITE SetOnBeforePrint STORED false)                       \
    Q_PROPERTY(QString Name READ Name WRITE SetName)                                                                   \
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)                                                             \
    Q_PROPERTY(double Height READ Height WRITE SetHeight STORED false)

class TXReportHeader : public TXReportBand
{
    Q_OBJECT
    XS_REPORT_BAND_PROPERTIES
public:
    explicit TXReportHeader(TComponent *AOwner = nullptr) : TXReportBand(AOwner, 10, 0xFF2E8B57) {}
    int GetOrderPosition() const override { return 0; }
};

class TXPageHeader : public TXReportBand
{
    Q_OBJECT
    XS_REPORT_BAND_PROPERTIES
public:
    explicit TXPageHeader(TComponent *AOwner = nullptr) : TXReportBand(AOwner, 10, 0xFFA0522D) {}
    int GetOrderPosition() const override { return 1; }
};

class TXGroupHeader : public TXReportBand
{
    Q_OBJECT
    XS_REPORT_BAND_PROPERTIES
public:
    explicit TXGroupHeader(TComponent *AOwner = nullptr) : TXReportBand(AOwner, 10, 0xFF808080) {}
    int GetOrderPosition() const override { return 1; }
};

class TXGroupFooter : public TXReportBand
{
    Q_OBJECT
    XS_REPORT_BAND_PROPERTIES
public:
    explicit TXGroupFooter(TComponent *AOwner = nullptr) : TXReportBand(AOwner, 300, 0xFF808080) {}
    int GetOrderPosition() const override { return 3; }

protected:
    bool IsFooter() const override { return true; }
};

class TXPageFooter : public TXReportBand
{
    Q_OBJECT
    XS_REPORT_BAND_PROPERTIES
public:
    explicit TXPageFooter(TComponent *AOwner = nullptr) : TXReportBand(AOwner, 300, 0xFFA0522D) {}
    int GetOrderPosition() const override { return 4; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }

protected:
    bool IsFooter() const override { return true; }
};

class TXReportFooter : public TXReportBand
{
    Q_OBJECT
    XS_REPORT_BAND_PROPERTIES
public:
    explicit TXReportFooter(TComponent *AOwner = nullptr) : TXReportBand(AOwner, 300, 0xFF2E8B57) {}
    int GetOrderPosition() const override { return 5; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }

protected:
    bool IsFooter() const override { return true; }
};

// A band repeated once per row of its query (or RowCount times without one).
class TXReportDataBand : public TXReportBand
{
    Q_OBJECT
    XS_REPORT_BAND_PROPERTIES
    Q_PROPERTY(int RowCount READ RowCount WRITE SetRowCount)
    Q_PROPERTY(int Row READ Row STORED false)
    Q_PROPERTY(TXDbComunicator *Query READ Query WRITE SetQuery)
public:
    explicit TXReportDataBand(TComponent *AOwner = nullptr);
    int GetOrderPosition() const override { return 2; }

    int RowCount() const { return FRowCount; }
    void SetRowCount(int Value) { FRowCount = Value; }
    int Row() const { return FRow; }
    void SetRow(int Value) { FRow = Value; }
    TXDbComunicator *Query() const;
    // The strip shows "Name : Query".
    void SetQuery(TXDbComunicator *Value);

    TPelmarkTypes IDGetDesignType() override { return {TPelmarkType::dtDontRotate}; }
    // "Query": the object picker " Select: Table " over the scheme's data sources.
    bool IDClickPropertyButton(const QString &Value) override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;

protected:
    void UpdateCaption() override;
    void ParentChanged() override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    TGuardedPtr<TXDbComunicator> FCommunicator;
    int FRowCount = 0;
    int FRow = 1;
};

// A group of bands: a group header, data bands and a group footer. No caption strip.
class TXReportGroup : public TReportBaseFrame, public TDesignInterfaceForwarder, public IReportInterface
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface IReportInterface)
    Q_PROPERTY(TXLangEvent OnBeforePrint READ OnBeforePrint WRITE SetOnBeforePrint STORED false)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(double Height READ Height WRITE SetHeight STORED false)
public:
    explicit TXReportGroup(TComponent *AOwner = nullptr);
    ~TXReportGroup() override;
    int GetOrderPosition() const override { return 3; }

    TXLangEvent OnBeforePrint() const { return FOnBeforePrint.Get(); }
    void SetOnBeforePrint(const TXLangEvent &Value) { FOnBeforePrint.Set(Value); }

    quint8 GetReportFlags() override { return rfContainer; }
    void PrepareToPreview() override;

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject.get(); }
    TPelmarkTypes IDGetDesignType() override;
    void IDSetPopUp(float PosX, float PosY) override;
    void IDDoAfterNew() override;
    void IRAfterRun() override { SetCursor(crArrow); }

protected:
    void Resize() override;

private:
    TXEventField FOnBeforePrint;
    std::unique_ptr<TDesignImplClass> FDsignImplObject;
};
