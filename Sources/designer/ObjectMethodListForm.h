#pragma once
// TObjectMethosListForm: picks a published (Q_INVOKABLE) method of an object of the scheme, with
// its parameters and result type; its results are the object and the method's name, or a call
// text ("Scope1.SetRange( a , b )"). TObjectEventListForm: picks one event of one object.
// UI thread only.
#include "PickerForm.h"

class QComboBox;
class QMetaMethod;
class TXTreeViewItem;

class TObjectMethosListForm : public TPickerForm
{
    Q_OBJECT
    Q_PROPERTY(bool FuncInlude MEMBER FFuncInlude)
    Q_PROPERTY(bool ProcInclude MEMBER FProcInclude)
    Q_PROPERTY(bool ParameterInclude MEMBER FParameterInclude)
    Q_PROPERTY(QString DefaultMethodName MEMBER FDefaultMethodName)
    Q_PROPERTY(QString DefaultObjectName MEMBER FDefaultObjectName)
public:
    explicit TObjectMethosListForm(QWidget *Parent = nullptr);
    ~TObjectMethosListForm() override;

    void SetFuncInlude(bool Value) { FFuncInlude = Value; }
    void SetProcInclude(bool Value) { FProcInclude = Value; }
    void SetParameterInclude(bool Value) { FParameterInclude = Value; }
    void SetDefaultMethodName(const QString &Value) { FDefaultMethodName = Value; }
    void SetDefaultObjectName(const QString &Value) { FDefaultObjectName = Value; }

    // Fills the tree; ExcludeNameFilter is informative only (the list does not depend on it).
    void MakeListTreeView(TFmxObject *BaseFMXObject, const QString &ExcludeNameFilter);
    // The call text of the selected method; moves the selection up to its object row. Empty
    // without a selection.
    QString GetSelectedMethodBody();
    // MethodName: the selected method's name (empty without a selection); ObjectValue: the object
    // of its object row, to which the selection moves (left as it was without a selection).
    void SetObjectAndProperty(TFmxObject *&ObjectValue, QString &MethodName);
    // The selected method row's object, name and call text, the selection left where it is;
    // false without a selected method row.
    bool SelectedMethod(TFmxObject *&ObjectValue, QString &MethodName, QString &MethodBody) const;

    void FilterToText();
    static QString &RememberedFilter();

protected:
    void showEvent(QShowEvent *Event) override;
    void FindEditEnter() override { FilterToText(); }

private:
    void MakeMethodRows(TXTreeViewItem *ObjectRow, TFmxObject *Obj);
    // The object row above the selected row (the row itself for an object row), selected.
    TXTreeViewItem *SelectObjectRow();

    QComboBox *FMethodObjectComboBox = nullptr;
    bool FFuncInlude = false;
    bool FProcInclude = false;
    bool FParameterInclude = false;
    QString FDefaultMethodName;
    QString FDefaultObjectName;
};

class TObjectEventListForm : public TPickerForm
{
    Q_OBJECT
    Q_PROPERTY(QString DefaultEventName MEMBER FDefaultEventName)
    Q_PROPERTY(QString DefaultObjectName MEMBER FDefaultObjectName)
public:
    explicit TObjectEventListForm(QWidget *Parent = nullptr);
    ~TObjectEventListForm() override;

    void SetDefaultEventName(const QString &Value) { FDefaultEventName = Value; }
    void SetDefaultObjectName(const QString &Value) { FDefaultObjectName = Value; }

    // The one object and its events.
    void MakeListTreeView(TFmxObject *BaseFMXObject);
    // The name of the selected event; empty unless an event row is selected.
    QString GetSelectedEventName() const;

private:
    QString FDefaultEventName;
    QString FDefaultObjectName;
};

// The text of a method's parameters, "( a : v , b : Integer )", and of their names, "( a , b )";
// empty for a method without parameters. " : " and the result type for a function, else empty.
QString MethodParametersText(const QMetaMethod &Method);
QString MethodRawParametersText(const QMetaMethod &Method);
QString MethodResultText(const QMetaMethod &Method);
