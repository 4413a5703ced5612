#pragma once
// TExpander: a block of the designer's left column: a header 25 high that opens and closes it, and
// the content below. Its height is the header's while closed; while open the owner sets it
// (ExpandedChanged: the list box's height + 25). Tag is the block's kind (-1 for "File", "Find
// Object" and "About", 0 for the palettes).
//
// UI thread only.
#include <QWidget>

class QToolButton;
class QVBoxLayout;

class TExpander : public QWidget
{
    Q_OBJECT
public:
    static constexpr int HeaderHeight = 25;

    TExpander(const QString &Text, QWidget *Parent = nullptr);

    QString Text() const;
    QToolButton *Header() const { return FHeader; }
    QWidget *Content() const { return FContent; }
    QVBoxLayout *ContentLayout() const { return FContentLayout; }
    int Tag() const { return FTag; }
    void SetTag(int Value) { FTag = Value; }
    bool IsExpanded() const { return FExpanded; }
    // Announces the change (ExpandedChanging, before anything moved), shows or hides the content,
    // then ExpandedChanged.
    void SetIsExpanded(bool Value);
    // The height while open.
    void SetExpandedHeight(int Value);

signals:
    void ExpandedChanging();
    void ExpandedChanged();

private:
    void ApplyHeight();

    QToolButton *FHeader;
    QWidget *FContent;
    QVBoxLayout *FContentLayout;
    int FTag = 0;
    int FExpandedHeight = HeaderHeight;
    bool FExpanded = false;
};
