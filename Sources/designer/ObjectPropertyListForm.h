#pragma once
// TObjectPropertyListForm: picks a property of an object of the scheme (the object and the
// dotted path below it). TObjectObjectListForm: picks a sub-object an object holds in its
// properties (the object and the dotted path to the sub-object).
//
// Rows are TXTreeViewItem rows: an object row (level 1) carries the object in ReferangeObject and
// is its own FItemMain; a property row carries its dotted path in FullName and the object row
// above it in FItemMain. Each picker remembers its last filter text for the program's run; the
// property picker also remembers its "Show All Propertyes." box. UI thread only.
#include "PickerForm.h"
#include "GuardedPtr.h"

class QCheckBox;
class QComboBox;
class TXTreeViewItem;

class TObjectPropertyListForm : public TPickerForm
{
    Q_OBJECT
    Q_PROPERTY(QString DefaultPropertyName READ DefaultPropertyName WRITE SetDefaultPropertyName)
    Q_PROPERTY(QString DefaultObjectName READ DefaultObjectName WRITE SetDefaultObjectName)
    Q_PROPERTY(QString MethodTypeFilter READ MethodTypeFilter WRITE SetMethodTypeFilter)
    Q_PROPERTY(int MethodDeepLevel READ MethodDeepLevel WRITE SetMethodDeepLevel)
    Q_PROPERTY(QString ExcludeComponentClassNames MEMBER FExcludeComponentClassNames)
    Q_PROPERTY(QString OnlyComponentClassNames MEMBER FOnlyComponentClassNames)
    Q_PROPERTY(QString ExcludeComponentNames MEMBER FExcludeComponentNames)
    Q_PROPERTY(QString OnlyComponentNames MEMBER FOnlyComponentNames)
    Q_PROPERTY(QString OnlyIO MEMBER FOnlyIO)
    Q_PROPERTY(bool HideReadOnly MEMBER FHideReadOnly)
public:
    explicit TObjectPropertyListForm(QWidget *Parent = nullptr);
    ~TObjectPropertyListForm() override;

    QString DefaultPropertyName() const { return FDefaultPropertyName; }
    void SetDefaultPropertyName(const QString &Value) { FDefaultPropertyName = Value; }
    QString DefaultObjectName() const { return FDefaultObjectName; }
    void SetDefaultObjectName(const QString &Value) { FDefaultObjectName = Value; }
    QString MethodTypeFilter() const { return FMethodTypeFilter; }
    // Both the current type filter and the one the "Show All Propertyes." box restores.
    void SetMethodTypeFilter(const QString &Value);
    int MethodDeepLevel() const { return FMethodDeepLevel; }
    void SetMethodDeepLevel(int Value) { FMethodDeepLevel = Value; }
    void SetExcludeComponentClassNames(const QString &Value) { FExcludeComponentClassNames = Value; }
    void SetOnlyComponentClassNames(const QString &Value) { FOnlyComponentClassNames = Value; }
    void SetExcludeComponentNames(const QString &Value) { FExcludeComponentNames = Value; }
    void SetOnlyComponentNames(const QString &Value) { FOnlyComponentNames = Value; }
    void SetOnlyIO(const QString &Value) { FOnlyIO = Value; }
    void SetHideReadOnly(bool Value) { FHideReadOnly = Value; }

    QCheckBox *PrpertyesCheckBox() const { return FPrpertyesCheckBox; }
    QComboBox *MethodObjectComboBox() const { return FMethodObjectComboBox; }

    // Fills the tree (and remembers the base for the check box's refills).
    void MakeListTreeView(TFmxObject *BaseFMXObject);
    TFmxObject *GetSelectedObject() const;
    QString GetSelectedPropertyName() const;

    // Applies the filter edit's text (Enter, "Filter", a change of the combo box).
    void FilterToText();
    // The remembered check state, restored when the box is shown (a refill when checked).
    void RestoreShowAll();

    static QString &RememberedFilter();
    static bool &RememberedShowAll();

protected:
    void showEvent(QShowEvent *Event) override;
    void FindEditEnter() override { FilterToText(); }

private:
    void MakeTreePropObjectList(TXTreeViewItem *ItemRoot, QObject *PropRoot, int Level);
    void ShowAllChanged(bool Checked);

    QComboBox *FMethodObjectComboBox;
    QCheckBox *FPrpertyesCheckBox;
    TGuardedPtr<TFmxObject> FBase;
    QString FDefaultPropertyName;
    QString FDefaultObjectName;
    QString FMethodTypeFilter;
    QString FRememberedTypeFilter;
    int FMethodDeepLevel = 1;
    QString FExcludeComponentClassNames;
    QString FOnlyComponentClassNames;
    QString FExcludeComponentNames;
    QString FOnlyComponentNames;
    QString FOnlyIO;
    bool FHideReadOnly = false;
};

class TObjectObjectListForm : public TPickerForm
{
    Q_OBJECT
    Q_PROPERTY(QString MethodTypeFilter READ MethodTypeFilter WRITE SetMethodTypeFilter)
    Q_PROPERTY(int MethodDeepLevel MEMBER FMethodDeepLevel)
    Q_PROPERTY(QString DefaultObjectName MEMBER FDefaultObjectName)
    Q_PROPERTY(QString ExcludeComponentClassNames MEMBER FExcludeComponentClassNames)
    Q_PROPERTY(QString OnlyComponentClassNames MEMBER FOnlyComponentClassNames)
    Q_PROPERTY(QString ExcludeComponentNames MEMBER FExcludeComponentNames)
    Q_PROPERTY(QString OnlyComponentNames MEMBER FOnlyComponentNames)
    Q_PROPERTY(QString OnlyIO MEMBER FOnlyIO)
public:
    explicit TObjectObjectListForm(QWidget *Parent = nullptr);
    ~TObjectObjectListForm() override;

    QString MethodTypeFilter() const { return FMethodTypeFilter; }
    void SetMethodTypeFilter(const QString &Value) { FMethodTypeFilter = Value; }
    void SetMethodDeepLevel(int Value) { FMethodDeepLevel = Value; }
    void SetDefaultObjectName(const QString &Value) { FDefaultObjectName = Value; }
    void SetExcludeComponentClassNames(const QString &Value) { FExcludeComponentClassNames = Value; }
    void SetOnlyComponentClassNames(const QString &Value) { FOnlyComponentClassNames = Value; }
    void SetExcludeComponentNames(const QString &Value) { FExcludeComponentNames = Value; }
    void SetOnlyComponentNames(const QString &Value) { FOnlyComponentNames = Value; }
    void SetOnlyIO(const QString &Value) { FOnlyIO = Value; }

    void MakeListTreeView(TFmxObject *BaseFMXObject);
    // The object of the selected row's top-level row; null without a selection.
    TFmxObject *GetSelectedObject() const;
    QString GetSelectedPropertyName() const;

    static QString &RememberedFilter();

protected:
    void FindEditKeyUp() override;

private:
    void MakeTreePropObjectList(TXTreeViewItem *ItemRoot, QObject *PropRoot, int Level);

    QString FMethodTypeFilter;
    int FMethodDeepLevel = 1;
    QString FDefaultObjectName;
    QString FExcludeComponentClassNames;
    QString FOnlyComponentClassNames;
    QString FExcludeComponentNames;
    QString FOnlyComponentNames;
    QString FOnlyIO;
};

// Whether Obj passes the name, class and direction lists of the property and sub-object pickers
// (lists separated by ";"; an empty list passes everything).
bool PassesComponentLists(TFmxObject *Obj, const QString &ExcludeClassNames, const QString &OnlyClassNames,
                          const QString &ExcludeNames, const QString &OnlyNames, const QString &OnlyIO);
