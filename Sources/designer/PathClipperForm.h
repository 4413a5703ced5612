#pragma once
// TPathClipperForm ("Path Clipper"): combines one path shape (drawn Original) with the path
// shapes nested in it, in place.
// - "Clipper": the path's first figure with its children's first figures, each moved by the
//   child's position: "Union" (every suitable child), "Intersect", "Cut Bottom" (the path less
//   the topmost suitable child) and "Cut Top" (that child less the path). The result's first
//   polygon becomes the path's first figure; its further figures (holes) are kept behind it.
// - "Add Holes": the children's figures, moved by their positions, appended to the path.
// - "Delete Hole": removes one of the path's further figures.
// A child is suitable when it is not turned and is drawn Original; every other child is named in
// a message inside the dialog and left alone. With "Delete Source" the used children are freed,
// after the path took the result, and "ROI" is posted so that the object tree drops them. A clip
// that fails (points out of range) gives the path and the children back their text and shows
// "\"<path>\" Cliping Execute. ". The only way out is "Close" (rejected).
//
// UI thread only.
#include "UiTypes.h"
#include <QDialog>
#include "GuardedPtr.h"
#include <QStringList>

class QCheckBox;
class QListWidget;
class QPushButton;
class QTabWidget;
#include "XPath.h"

class TPathClipperForm : public QDialog
{
    Q_OBJECT
public:
    explicit TPathClipperForm(QWidget *Parent = nullptr);

    TXPath *Path() const { return FPath; }
    void SetPath(TXPath *Value) { FPath = Value; }

    // Whether Child may take part; shows why not inside the dialog.
    bool CheckState(TXPath *Child);
    // The lists of the second and third tab, as clicking the tabs builds them.
    void BuildAddHolesList();
    void BuildDeleteHoleList();

    QTabWidget *TabControl = nullptr;
    QCheckBox *ClipperDeleteOriginalCheckBox = nullptr;
    QListWidget *ClipperListBox = nullptr;
    QPushButton *ClipperButton = nullptr;
    QCheckBox *AddDeleteOriginalCheckBox = nullptr;
    QListWidget *CildrenPathsListBox = nullptr;
    QPushButton *InflateButton = nullptr;
    QListWidget *IncludePathsListBox = nullptr;
    QPushButton *DleteSpeedButton = nullptr;
    QPushButton *CloseButton = nullptr;

protected:
    void showEvent(QShowEvent *Event) override;

private:
    void ClipperButtonClick();
    void InflateButtonClick();
    void DleteSpeedButtonClick();
    void TabChanged(int Index);
    void UpdateButtons();
    void ShowInfo(const QString &Text);

    TGuardedPtr<TXPath> FPath;
};
