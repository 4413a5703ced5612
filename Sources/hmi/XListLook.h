#pragma once
// TXListLook: the look that the operator's list objects share (the item list, the memo, the dump
// list and the file list), over the platform control each stands on (TCustomListBox or
// TCustomMemo): an owned fill and outline handed to the style's "background" (a brush written to
// them is copied, the object keeps owning its own), the focus frame drawn at run time while the
// object has the focus and FocusEffect is on, the link markers while designing, the repaint area
// grown for the frame, the palette colours of a new object, a minimum size of 50 x 60 and the
// class kind ctComponent. UI thread only.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "ListBox.h"
#include "Memo.h"
#include "GuardedPtr.h"
#include <functional>
#include <memory>

class TBrush;
class TPathData;
class TShape;
class TStrokeBrush;

template <class TPlatform>
class TXListLook : public TPlatform, public TDesignInterfaceForwarder
{
public:
    explicit TXListLook(TComponent *AOwner);
    ~TXListLook() override;

    TBrush *Fill() const { return FFill; }
    void SetFill(TBrush *Value);
    TStrokeBrush *Stroke() const { return FStroke; }
    void SetStroke(TStrokeBrush *Value);
    bool FocusEffect() const { return FFocusEffect; }
    void SetFocusEffect(bool Value);
    TPathData *SelectPathData() const { return FSelectPathData; }

    TRectF PaintBoundsRect() const override;

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    void IDDoAfterNew() override;

protected:
    // The opacity the focus frame is drawn with.
    double FFocusOpacity = 0.9;
    void ApplyStyle() override;
    void FreeStyle() override;
    void AfterPaint() override;
    void DoEnter() override;
    void DoExit() override;

    TDesignImplClass *FDsignImplObject = nullptr;

private:
    TPathData *FSelectPathData;
    std::unique_ptr<TStrokeBrush> FSelectStroke;
    TGuardedPtr<TShape> FBackRect;
    TBrush *FFill;
    TStrokeBrush *FStroke;
    bool FFocusEffect = false;
};

extern template class TXListLook<TCustomListBox>;
extern template class TXListLook<TCustomMemo>;

// The property buttons of the item list and the memo, at design time: "FilePath" and "FileName"
// open the designer's file picker (the text files) and take the picked file's folder (with a
// separator) and name; a property whose name ends in "Text" opens the designer's text editor on
// GetText and hands an edit closed with OK to SetText. True when handled; without designer
// services nothing opens.
bool ClickListPropertyButton(const QString &Property, QString &FilePath, QString &FileName,
                             const std::function<QString()> &GetText, const std::function<void(const QString &)> &SetText);
