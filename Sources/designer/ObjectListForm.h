#pragma once
// TObjectListForm: picks objects of the active scheme, optionally of given classes and value
// directions. TSelectInListForm: picks one entry of a list its caller fills.
//
// Each remembers the last filter text typed into it for the program's run (one text per class):
// the next opening shows it in the filter edit. The object picker also hides, while filling, the
// rows that do not match it; the list picker applies it when the next key is released. UI thread.
#include "PickerForm.h"

class QLabel;

class TObjectListForm : public TPickerForm
{
    Q_OBJECT
    // The value directions listed, each between dots (".IO.I."); empty for all objects.
    Q_PROPERTY(QString IOFilter READ IOFilter WRITE SetIOFilter)
    Q_PROPERTY(QString DefaultObjectName READ DefaultObjectName WRITE SetDefaultObjectName)
public:
    explicit TObjectListForm(QWidget *Parent = nullptr);
    ~TObjectListForm() override;

    QString IOFilter() const { return FIOFilter; }
    void SetIOFilter(const QString &Value) { FIOFilter = Value; }
    QString DefaultObjectName() const { return FDefaultObjectName; }
    void SetDefaultObjectName(const QString &Value) { FDefaultObjectName = Value; }
    // Several rows may be chosen (off by default).
    void SetMultiSelect(bool Value);

    // Fills the tree with BaseFMXObject and the design objects below it; ClasesFilter: class
    // names separated by "," (empty for all).
    void MakeListTreeView(TFmxObject *BaseFMXObject, const QString &ClasesFilter);

    // The object of the selected row (null without one), and of every selected row in display
    // order.
    TFmxObject *GetSelectedObject() const;
    QList<TFmxObject *> GetSelectedObjects() const;

    // The remembered filter text (for tests: the program's run remembers it).
    static QString &RememberedFilter();

protected:
    void FindEditKeyUp() override;
    // A click in the tree enables "Ok" exactly when a row is selected.
    void TreeClick() override;

private:
    QLabel *FFilterLabel;
    QString FIOFilter;
    QString FDefaultObjectName;
};

class TSelectInListForm : public TPickerForm
{
    Q_OBJECT
    // Cleared at creation; it has no further effect.
    Q_PROPERTY(QString IOFilter READ IOFilter WRITE SetIOFilter)
public:
    explicit TSelectInListForm(QWidget *Parent = nullptr);
    ~TSelectInListForm() override;

    QString IOFilter() const { return FIOFilter; }
    void SetIOFilter(const QString &Value) { FIOFilter = Value; }

    // Rows are sorted by their text unless switched off before they are added.
    void SetSorted(bool Value);
    // A top-level row with the text Value, the grey text ExtText and the picture ImageIndex.
    void AddItem(const QString &value, const QString &ExtText, int ImageIndex);
    // The text of the selected row; empty without one.
    QString GetSelectedText() const;

    static QString &RememberedFilter();

protected:
    void FindEditKeyUp() override;
    // A click in the tree enables "Ok" exactly when a row is selected.
    void TreeClick() override;

private:
    QLabel *FFilterLabel;
    QString FIOFilter;
};

// The top-level rows of Tree: hidden when Filter is not empty and their text does not contain it
// (without regard to case), shown otherwise; answers whether any row is shown.
bool FilterTopLevelRows(TDesignerTreeView *Tree, const QString &Filter, bool CollapseHidden);
