#pragma once
// The tool bar over the designer's scene: test run, zoom, details, grid, clipboard, re-parenting,
// drawing order, rotation and move steps. Each button calls one operation of the scene or of its
// active scheme; the tool bar decides which buttons the selection enables and how the step boxes
// read. The groups go into the window's bar around its coordinate group: run, zoom and grid before
// it, the rest after.
//
// The two step boxes read "," and "." alike as the decimal separator, so the comma presets work
// under every locale. A text that is no number shows the conversion error and changes nothing.
//
// UI thread only.
#include <QObject>
#include <QString>
#include <functional>

class QComboBox;
class QFrame;
class QToolButton;
class TXScene;

class TSceneToolBar : public QObject
{
    Q_OBJECT
public:
    // Bar: the window's tool bar (a QHBoxLayout); Coordinates: its coordinate group, if any.
    TSceneToolBar(QFrame *Bar, QFrame *Coordinates);
    ~TSceneToolBar() override;

    void SetScene(TXScene *Value) { FScene = Value; }
    TXScene *Scene() const { return FScene; }

    // What the window does for "Run Test" and "Inspectors Show Details".
    std::function<void()> OnRunTest;
    std::function<void()> OnToggleDetails;

    // Enables the object buttons for the scene's selection. Answers whether the selection is not
    // the scheme (the window enables its object export with it).
    bool DesignerSelectComponent();
    // Enables paste exactly when the clipboard holds text; without a clipboard nothing changes.
    void TestClipboardEmpty();
    // The number in a step box's text ("," or "." as the separator); raises EConvertError.
    static double ReadStep(const QString &Text);

    QToolButton *Button(const QString &ObjectName) const;
    QComboBox *AxisComboBox() const { return FAxisComboBox; }
    QComboBox *RotationAngleStepComboBox() const { return FRotationAngleStepComboBox; }
    QComboBox *MoveStepComboEdit() const { return FMoveStepComboEdit; }

    void barPrjSnapToGridClick();
    void barObjectCopyClick();
    void BarObjectRotalePlusClick();
    void BarObjectRotateMinusClick();
    void barObjectRotateZeroClick();
    void MoveStepComboEditChange();

private:
    // Picture: the name of the button's picture in the designer data module.
    QToolButton *AddButton(QFrame *Group, const char *Name, const char *Picture, const char *Hint,
                           std::function<void()> Action);
    QFrame *AddGroup(const char *Name);
    // Runs Action on the scene, or on its active scheme, when there is one.
    void OnScene(const std::function<void(TXScene *)> &Action);
    // Runs Action with the rotation step; a bad step text shows its error and rotates nothing.
    void WithRotationStep(const std::function<void(const QString &Axis, double Step)> &Action);

    QFrame *FBar;
    TXScene *FScene = nullptr;
    QComboBox *FAxisComboBox = nullptr;
    QComboBox *FRotationAngleStepComboBox = nullptr;
    QComboBox *FMoveStepComboEdit = nullptr;
    QList<QToolButton *> FButtons;
};
