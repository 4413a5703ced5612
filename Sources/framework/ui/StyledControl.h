#pragma once
// TStyledControl: a control that shows a style (a tree of parts from the style book) beneath its
// own children. The style is built when the control first joins a parent (or is loaded, or on
// ApplyStyleLookup), so that ApplyStyle of the most derived class sees it; the parts are not
// stored and take no mouse hits.
#include "Control.h"

class TStyledControl : public TControl
{
    Q_OBJECT
    Q_PROPERTY(QString StyleLookup READ StyleLookup WRITE SetStyleLookup)
public:
    explicit TStyledControl(TComponent *AOwner = nullptr);

    QString StyleLookup() const { return m_styleLookup; }
    // A new name replaces an applied style at once.
    void SetStyleLookup(const QString &Value);
    // The style used when StyleLookup is empty: the class name without its "T", lower case,
    // followed by "style" ("scrollboxstyle").
    virtual QString DefaultStyleLookupName() const;

    // Builds the style when it is not built yet; then ApplyStyle and OnApplyStyleLookup.
    void ApplyStyleLookup();
    // The root of the applied style; nullptr before.
    TControl *ResourceControl() const { return m_resource; }
    // The part of the applied style with that StyleName; nullptr when none.
    TFmxObject *FindStyleResource(const QString &AStyleName) const;

    std::function<void(TFmxObject *Sender)> OnApplyStyleLookup;

protected:
    // A new tree of the style's parts for the control, owned by the caller; nullptr when there is
    // none. The default asks the default style book for the lookup name (StyleLookup, else
    // DefaultStyleLookupName, which is also tried when StyleLookup names no style).
    virtual TControl *GetStyleObject();
    // The style's parts are in place: take what the control needs from them.
    virtual void ApplyStyle();
    // The style is about to go: drop every pointer into it.
    virtual void FreeStyle();
    void ParentChanged() override;
    void Loaded() override;

private:
    void DropStyle();
    QString m_styleLookup;
    TControl *m_resource = nullptr;
};
