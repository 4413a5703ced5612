/*
 * Keeps a colour panel and a text field in step inside a dialog. Panel changes reach the field
 * through the Changed signal; key releases in the field reach the panel through the event filter.
 * The dialog stores no result of its own: the panel holds the colour.
 */
#include "ColorEditor.h"
#include "ColorWidgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TColorEditor::TColorEditor(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("ColorEditor"));
    setWindowTitle(QStringLiteral("Color Editor"));
    resize(360, 300);
    auto *Layout = new QVBoxLayout(this);
    ColorPanel = new TColorPanel(this);
    ColorPanel->setObjectName(QStringLiteral("ColorPanel"));
    Layout->addWidget(ColorPanel, 1);
    auto *Bar = new QHBoxLayout;
    HexEdit = new QLineEdit(this);
    HexEdit->setObjectName(QStringLiteral("HexEdit"));
    HexEdit->installEventFilter(this);
    OkButton = new QPushButton(QStringLiteral("Ok"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    // With auto-default off on both buttons, Enter in HexEdit does not press one of them and close
    // the dialog.
    OkButton->setAutoDefault(false);
    CancelButton = new QPushButton(QStringLiteral("   Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);
    Bar->addWidget(HexEdit, 1);
    Bar->addWidget(OkButton);
    Bar->addWidget(CancelButton);
    Layout->addLayout(Bar);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ColorPanel, &TColorPanel::Changed, this,
            [this] { HexEdit->setText(AlphaColorToString(ColorPanel->Color())); });
    ColorPanel->SetColor(0xFFFFFFFF);
    // The panel already starts white, so the call above emits no Changed and the field must be
    // filled here.
    HexEdit->setText(AlphaColorToString(ColorPanel->Color()));
}

std::optional<TAlphaColor> TColorEditor::ParseColorNumber(const QString &Text)
{
    QString T = Text.trimmed();
    T.replace(QLatin1Char('#'), QLatin1Char('$'));
    bool Ok = false;
    qulonglong V = 0;
    if (T.startsWith(QLatin1Char('$')))
        V = T.mid(1).toULongLong(&Ok, 16);
    else if (T.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        V = T.mid(2).toULongLong(&Ok, 16);
    else
        V = T.toULongLong(&Ok, 10);
    // Parsing in 64 bits lets 4294967296 be read and then refused, not wrapped to 0. Empty text
    // fails through Ok.
    if (!Ok || V > 0xFFFFFFFFull)
        return std::nullopt;
    return TAlphaColor(V);
}

bool TColorEditor::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == HexEdit && Event->type() == QEvent::KeyRelease) {
        if (const auto Color = ParseColorNumber(HexEdit->text())) {
            // The panel's change would rewrite the text being typed.
            const QSignalBlocker Block(ColorPanel);
            // Just the panel is silenced; its quad still signals inside it, so the box and the
            // alpha strip follow.
            ColorPanel->SetColor(*Color);
        }
    }
    return QDialog::eventFilter(Watched, Event);
}
