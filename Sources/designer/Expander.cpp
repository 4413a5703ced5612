/*
 * Keeps a header button and a content widget at one fixed height that follows a single open flag.
 * A click and a call from code both go through SetIsExpanded, which changes the flag, the header
 * and the content between its two signals. A handler of ExpandedChanged may call
 * SetExpandedHeight, and the new height applies at once.
 */
#include "Expander.h"
#include <QToolButton>
#include <QVBoxLayout>

TExpander::TExpander(const QString &Text, QWidget *Parent)
    : QWidget(Parent), FHeader(new QToolButton(this)), FContent(new QWidget(this)), FContentLayout(new QVBoxLayout(FContent))
{
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    FHeader->setText(Text);
    FHeader->setCheckable(true);
    FHeader->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FHeader->setArrowType(Qt::RightArrow);
    FHeader->setFixedHeight(HeaderHeight);
    FHeader->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    FHeader->setAutoRaise(true);
    FContentLayout->setContentsMargins(0, 0, 0, 0);
    FContentLayout->setSpacing(0);
    Layout->addWidget(FHeader);
    Layout->addWidget(FContent);
    FContent->setVisible(false);
    // Uses clicked, not toggled: setChecked does not emit clicked, so SetIsExpanded is not entered
    // again.
    connect(FHeader, &QToolButton::clicked, this, [this](bool Checked) { SetIsExpanded(Checked); });
    ApplyHeight();
}

QString TExpander::Text() const
{
    return FHeader->text();
}

void TExpander::SetIsExpanded(bool Value)
{
    if (Value == FExpanded) {
        FHeader->setChecked(Value);
        return;
    }
    emit ExpandedChanging();
    FExpanded = Value;
    FHeader->setChecked(Value);
    FHeader->setArrowType(Value ? Qt::DownArrow : Qt::RightArrow);
    FContent->setVisible(Value);
    ApplyHeight();
    emit ExpandedChanged();
}

void TExpander::SetExpandedHeight(int Value)
{
    // Never below the header: 10 becomes 25. While closed the value is just stored.
    FExpandedHeight = std::max(HeaderHeight, Value);
    ApplyHeight();
}

void TExpander::ApplyHeight()
{
    setFixedHeight(FExpanded ? FExpandedHeight : HeaderHeight);
}
