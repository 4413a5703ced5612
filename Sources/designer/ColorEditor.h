#pragma once
// TColorEditor ("Color Editor"): the modal editor of a colour property. The caller sets
// ColorPanel's colour to the property's value and runs exec(); on QDialog::Accepted the property
// takes ColorPanel's colour. A change in the panel writes the colour's text into HexEdit; a key
// released in HexEdit reads its text as a number ("#" and "$" both start a hexadecimal one) and
// colours the panel; a text that is no number changes nothing.
//
// UI thread only.
#include "UiTypes.h"
#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;
class TColorPanel;

class TColorEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TColorEditor(QWidget *Parent = nullptr);

    TColorPanel *ColorPanel = nullptr;
    QLineEdit *HexEdit = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;

    // The number a colour text stands for: decimal, or hexadecimal after "#", "$" or "0x";
    // nothing for any other text or one beyond 32 bits.
    static std::optional<TAlphaColor> ParseColorNumber(const QString &Text);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
};
