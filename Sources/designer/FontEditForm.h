#pragma once
// TFontEditForm ("Font Edit"): the modal editor of a font property. The caller sets CurrentFont
// (not owned) and runs exec(); on QDialog::Accepted it assigns SampleFont() to the property's
// font. The sample shows "A" to "Z" then "a" to "z" in the font being built; the family box
// lists "(default)" and every installed family, sorted, and finds a family by the letters typed
// into it.
//
// UI thread only.
#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class TFont;

class TFontEditForm : public QDialog
{
    Q_OBJECT
public:
    explicit TFontEditForm(QWidget *Parent = nullptr);
    ~TFontEditForm() override;

    TFont *CurrentFont() const { return FCurrentFont; }
    void SetCurrentFont(TFont *Value) { FCurrentFont = Value; }
    // The font the dialog builds (the sample label's font).
    TFont *SampleFont() const { return FSampleFont.get(); }
    QString SearchText() const { return searchText; }

    QComboBox *FontComboBox = nullptr;
    QDoubleSpinBox *SizeSpinBox = nullptr;
    QCheckBox *BoldCheckBox = nullptr;
    QCheckBox *ItalicCheckBox = nullptr;
    QCheckBox *UnderlineCheckBox = nullptr;
    QLabel *TestLabel = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;

protected:
    void showEvent(QShowEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void FormShow();
    void ControlChange();
    void ShowSample();

    TFont *FCurrentFont = nullptr;
    std::unique_ptr<TFont> FSampleFont;
    QString searchText;
    bool FLoading = false;
    // The family box changes the family only once the engineer chose one: a font whose family is
    // not installed keeps it when only its size or style is edited.
    bool FFamilyChosen = false;
};
