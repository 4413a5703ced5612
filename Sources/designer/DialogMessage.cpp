/*
 * Builds a message panel as a plain child of its host, outside the host's layout, and lets a
 * dialog keep track of one such panel. The panel is deleted after it closes, by its button or by
 * its timer. The dialog holds it through a guarded pointer that then turns null, so the next
 * message and the text lookup can both start from that pointer.
 */
#include "DialogMessage.h"
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

QFrame *BuildMessageInWidget(QWidget *Host, TAlphaColor FormColor, const QString &Caption, const QString &MessageStr,
                             int FormWidth, int FormHeight, int FormTimeOut)
{
    auto *Panel = new QFrame(Host);
    Panel->setObjectName(QStringLiteral("MessagePanel"));
    Panel->setAttribute(Qt::WA_DeleteOnClose);
    const QColor Fill = QColor::fromRgba(FormColor);
    QColor Border = Fill.darker(150);
    // The border is the fill at two thirds of its brightness and half transparent: a red of 139
    // (0x8B) becomes about 93.
    Border.setAlphaF(0.5);
    // HexArgb keeps the alpha, which the plain colour name would drop. The selector names the
    // panel because QLabel is a QFrame too and would otherwise get the border.
    Panel->setStyleSheet(QStringLiteral("QFrame#MessagePanel { background: %1; border: 2px solid %2; }")
                             .arg(Fill.name(QColor::HexArgb), Border.name(QColor::HexArgb)));
    auto *Layout = new QVBoxLayout(Panel);
    Layout->setContentsMargins(5, 2, 5, 5);
    auto *Head = new QHBoxLayout;
    auto *Title = new QLabel(Caption, Panel);
    Title->setObjectName(QStringLiteral("MessageCaption"));
    Title->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    auto *Close = new QToolButton(Panel);
    Close->setText(QStringLiteral("x"));
    QObject::connect(Close, &QToolButton::clicked, Panel, &QWidget::close);
    Head->addWidget(Title, 1);
    Head->addWidget(Close);
    Layout->addLayout(Head);
    auto *Text = new QLabel(MessageStr, Panel);
    Text->setObjectName(QStringLiteral("MessageText"));
    // Messages carry outside texts (a database's error): never read as markup.
    Text->setTextFormat(Qt::PlainText);
    Text->setWordWrap(true);
    Text->setStyleSheet(QStringLiteral("color: black;"));
    Layout->addWidget(Text, 1);
    Panel->resize(FormWidth, FormHeight);
    Panel->move((Host->width() - FormWidth) / 2, (Host->height() - FormHeight) / 2);
    Panel->show();
    Panel->raise();
    // The panel is the timer's receiver, so a shot still pending when the panel is gone is
    // dropped.
    if (FormTimeOut > 0)
        QTimer::singleShot(FormTimeOut, Panel, &QWidget::close);
    return Panel;
}

QFrame *TMessageDialog::BuildMessageIn(TAlphaColor FormColor, const QString &Caption, const QString &MessageStr,
                                       int FormWidth, int FormHeight, int FormTimeOut)
{
    // Deleted at once rather than closed, as a close defers the deletion and two panels would
    // overlap meanwhile.
    delete FMessage;
    FMessage = BuildMessageInWidget(this, FormColor, Caption, MessageStr, FormWidth, FormHeight, FormTimeOut);
    return FMessage;
}

QString TMessageDialog::MessageText() const
{
    const QLabel *Text = FMessage ? FMessage->findChild<QLabel *>(QStringLiteral("MessageText")) : nullptr;
    return Text ? Text->text() : QString();
}
