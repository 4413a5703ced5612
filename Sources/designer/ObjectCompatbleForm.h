#pragma once
// TObjectCompatbleForm ("Object Nested Model"): for one class, the classes that may be nested in
// it (the compatible sources), the classes it may be nested in (the compatible targets), its
// picture and the platforms that support it. The help menu's "Compatibility" entry and the
// scene's refused nestings show it modally; it closes itself 20 s after it was made.
//
// UI thread only.
#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;
class QFrame;
class TDesignerTreeView;
class TStrings;
struct TNestingDialogRequest;

class TObjectCompatbleForm : public QDialog
{
    Q_OBJECT
public:
    explicit TObjectCompatbleForm(QWidget *Parent = nullptr);
    ~TObjectCompatbleForm() override;

    // The class shown: its picture, its name as the picture's hint, the platform marks.
    void SetCuttentClass(const QString &Value);
    void FillChildClassList(const TStrings *Value);
    void FillParentClassList(const TStrings *Value);
    // One row per line of List (class name and picture); an empty list gives the row "<All>".
    static void FillClass(QTreeWidget *TreeViewValue, const QStringList &ListValue);

    QFrame *ChildCalloutRectangle() const { return FChildCalloutRectangle; }
    QFrame *ParentRectangle() const { return FParentRectangle; }
    QFrame *CurrentCalloutRectangle() const { return FCurrentCalloutRectangle; }
    TDesignerTreeView *ChildTreeView() const { return FChildTreeView; }
    TDesignerTreeView *ParentTreeView() const { return FParentTreeView; }
    QLabel *CurrentImage() const { return FCurrentImage; }
    QLabel *SupportWin() const { return FSupportWin; }
    QLabel *SupportAndroid() const { return FSupportAndroid; }
    QLabel *SupportLinux() const { return FSupportLinux; }
    QPushButton *OkButton() const { return FOkButton; }
    QTimer *Timer1() const { return FTimer1; }

    // Timer1's tick: closes the window.
    void Timer1Timer();

private:
    QFrame *FChildCalloutRectangle;
    QFrame *FParentRectangle;
    QFrame *FCurrentCalloutRectangle;
    TDesignerTreeView *FChildTreeView;
    TDesignerTreeView *FParentTreeView;
    QLabel *FCurrentImage;
    QLabel *FSupportWin;
    QLabel *FSupportAndroid;
    QLabel *FSupportLinux;
    QPushButton *FOkButton;
    QTimer *FTimer1;
};

// The scene's nesting dialog: the window for a refused nesting, captioned with the request's text.
// In child mode the target's allowed children are listed and the targets' box is hidden; in
// parent mode the source's allowed parents, with the sources' box hidden.
void ShowNestingDialogWindow(const TNestingDialogRequest &Request);
// The help menu's "Compatibility": the class's allowed children and parents, both boxes shown.
void ShowClassCompatibility(const QString &ClassName, QWidget *Parent = nullptr);
