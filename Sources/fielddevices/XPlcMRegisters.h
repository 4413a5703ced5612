#pragma once
// TXPlcMRegisters: a list of register ranges (TXPlcMRegister) describing the memory map of a
// device, for the designer's register picker. It takes no part in a run and hides itself then.
// A tag container: its header adds ranges and lays them out in the grid.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "XBaseTagContiner.h"
#include "XPlcMTag.h"

class TXPlcMRegister;

// One register of a range, as the register picker lists it and the communicators' wizard turns
// it into a tag.
struct TRegisterPick
{
    TXPlcMRegister *Range = nullptr;
    QString Name;
    int Address = 0;
};

// Every register of every range under Base (depth first, in child order). Raises EConvertError
// for a range whose addresses are not numbers.
QList<TRegisterPick> RegisterPicks(TFmxObject *Base);

class TXPlcMRegisters : public TXBaseTagContiner, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(double MaxWidth READ MaxWidth WRITE SetMaxWidth)
    Q_PROPERTY(double MaxHeight READ MaxHeight WRITE SetMaxHeight)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
public:
    explicit TXPlcMRegisters(TComponent *AOwner = nullptr);
    ~TXPlcMRegisters() override;

    QString Description() const { return FDescription; }
    void SetDescription(const QString &Value) { FDescription = Value; }

    // Adds one range at a small random offset, named uniquely in the owner.
    Q_INVOKABLE void AddNewRegister();

    // The caption in the header shows the name.
    void SetName(const QString &NewName) override;

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctHideChildLinkTo, TXClassType::ctTag}; }
    TPelmarkTypes IDGetDesignType() override;
    void IDSetPopUp(float PosX, float PosY) override { ShowChildClassesPopUp(this, PosX, PosY); }
    QString IDGetShortInfo() override { return {}; }
    // Resizing in the designer defines the expanded size.
    void IDResize() override;
    // Ten ranges in five columns and two rows.
    void IDDoAfterNew() override;
    void IRAfterRun() override { SetVisible(false); }

protected:
    void HeaderMade() override;

private:
    QString FDescription = QStringLiteral("ModBus Registers Define For ... PLC");
    TDesignImplClass *FDsignImplObject;
};
