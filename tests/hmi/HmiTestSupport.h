#pragma once
// Helpers shared by the HMI tests.
#include "DesignerRegistries.h"
#include "FormatSettings.h"
#include "ListBox.h"
#include "PopUpMenuForm.h"
#include "HmiRegistration.h"
#include <QStringList>

// Rebuilds the registries for the designer for one test and puts the runner's back afterwards.
class DesignerRegistries : public TDesignerRegistries
{
public:
    DesignerRegistries() : TDesignerRegistries([] { RegisterHmiClasses(); }) {}
};

// Settings with "," as the decimal separator and "." between thousands.
inline TFormatSettings CommaSettings()
{
    TFormatSettings s;
    s.DecimalSeparator = QLatin1Char(',');
    s.ThousandSeparator = QLatin1Char('.');
    return s;
}

// The class names the design menu shown in Window offers, in order; empty without a menu.
inline QStringList OfferedClasses(TFmxObject *Window)
{
    QStringList offered;
    for (TFmxObject *child : Window->ChildList())
        if (auto *menu = qobject_cast<TPopUpMenuForm *>(child))
            for (int i = 0; i < menu->ListBox()->Count(); ++i)
                offered << menu->ListBox()->ListItems(i)->Detail();
    return offered;
}
