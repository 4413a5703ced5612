/*
 * Edits a font on a private sample copy, so that cancelling leaves the caller's font untouched.
 * Showing the dialog loads the current font into the controls with FLoading set. After that each
 * change of a control goes through ControlChange, which writes the controls into the sample font
 * and redraws the sample text. The family is written only after a choice in the box.
 */
#include "FontEditForm.h"
#include "DrawingHelpers.h"
#include "Font.h"
#include "Strings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>

namespace {
// ControlChange turns this entry into an empty family name.
const QString DefaultEntry = QStringLiteral("(default)");
}

TFontEditForm::TFontEditForm(QWidget *Parent) : QDialog(Parent), FSampleFont(std::make_unique<TFont>())
{
    setObjectName(QStringLiteral("FontEditForm"));
    setWindowTitle(QStringLiteral("Font Edit"));
    resize(480, 260);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Select Font :"), this), 0, 0);
    FontComboBox = new QComboBox(this);
    FontComboBox->setObjectName(QStringLiteral("FontComboBox"));
    FontComboBox->setMaxVisibleItems(12);
    // The filter gets the keys before the box does, which lets eventFilter replace the box's own
    // keyboard search.
    FontComboBox->installEventFilter(this);
    grid->addWidget(FontComboBox, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Size :"), this), 1, 0);
    SizeSpinBox = new QDoubleSpinBox(this);
    SizeSpinBox->setObjectName(QStringLiteral("SizeSpinBox"));
    SizeSpinBox->setRange(1, 1000);
    SizeSpinBox->setDecimals(1);
    SizeSpinBox->setValue(TFont::DefaultSize);
    grid->addWidget(SizeSpinBox, 1, 1);
    BoldCheckBox = new QCheckBox(QStringLiteral("Bold"), this);
    BoldCheckBox->setObjectName(QStringLiteral("BoldCheckBox"));
    ItalicCheckBox = new QCheckBox(QStringLiteral("Italic"), this);
    ItalicCheckBox->setObjectName(QStringLiteral("ItalicCheckBox"));
    UnderlineCheckBox = new QCheckBox(QStringLiteral("Underline"), this);
    UnderlineCheckBox->setObjectName(QStringLiteral("UnderlineCheckBox"));
    grid->addWidget(BoldCheckBox, 2, 1);
    grid->addWidget(ItalicCheckBox, 2, 2);
    grid->addWidget(UnderlineCheckBox, 2, 3);
    TestLabel = new QLabel(this);
    TestLabel->setObjectName(QStringLiteral("TestLabel"));
    TestLabel->setWordWrap(false);
    TestLabel->setMinimumHeight(60);
    grid->addWidget(TestLabel, 3, 0, 1, 4);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    grid->addLayout(buttons, 4, 0, 1, 4);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // The index also changes while FormShow clears and refills the box; FLoading keeps that from
    // counting as a choice of family.
    connect(FontComboBox, &QComboBox::currentIndexChanged, this, [this] {
        if (!FLoading)
            FFamilyChosen = true;
        ControlChange();
    });
    connect(SizeSpinBox, &QDoubleSpinBox::valueChanged, this, &TFontEditForm::ControlChange);
    for (QCheckBox *Box : {BoldCheckBox, ItalicCheckBox, UnderlineCheckBox})
        connect(Box, &QCheckBox::toggled, this, &TFontEditForm::ControlChange);
}

TFontEditForm::~TFontEditForm() = default;

void TFontEditForm::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // A spontaneous show comes from the window system, for example when the window is restored.
    // Loading again then would throw away the edits made so far.
    if (!Event->spontaneous())
        FormShow();
}

void TFontEditForm::FormShow()
{
    // The setters below emit the signals ControlChange listens to. Without the flag, the first
    // changed check box would write the old size and styles of the other controls into the sample
    // font. The rollback resets the flag on every way out, also on an exception.
    QScopedValueRollback<bool> Loading(FLoading, true);
    FFamilyChosen = false;
    if (FCurrentFont) {
        FSampleFont->Assign(FCurrentFont);
        const TFontStyles Style = FCurrentFont->Style();
        BoldCheckBox->setChecked(Style.Contains(TFontStyle::fsBold));
        ItalicCheckBox->setChecked(Style.Contains(TFontStyle::fsItalic));
        UnderlineCheckBox->setChecked(Style.Contains(TFontStyle::fsUnderline));
        SizeSpinBox->setValue(FCurrentFont->Size());
    }
    TestLabel->setText(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));

    TStringList Families;
    FillFontFamilies(&Families);
    QStringList Names = Families.ToStringList();
    Names.sort(Qt::CaseInsensitive);
    FontComboBox->clear();
    FontComboBox->addItems(Names);
    if (!Names.isEmpty()) {
        // A family that is not in the list shows row 0, but the sample font keeps its own family,
        // since FFamilyChosen stays false while loading.
        const int Index = FontComboBox->findText(FSampleFont->Family());
        FontComboBox->setCurrentIndex(Index >= 0 ? Index : 0);
    }
    ShowSample();
}

void TFontEditForm::ControlChange()
{
    if (FLoading)
        return;
    if (FFamilyChosen && FontComboBox->currentIndex() >= 0) {
        const QString Family = FontComboBox->currentText();
        FSampleFont->SetFamily(Family == DefaultEntry ? QString() : Family);
    }
    FSampleFont->SetSize(SizeSpinBox->value());
    // Starts from the sample's present style, so a style member without a check box here keeps its
    // state.
    TFontStyles Style = FSampleFont->Style();
    const auto Apply = [&Style](QCheckBox *Box, TFontStyle Member) {
        if (Box->isChecked())
            Style.Include(Member);
        else
            Style.Exclude(Member);
    };
    Apply(BoldCheckBox, TFontStyle::fsBold);
    Apply(ItalicCheckBox, TFontStyle::fsItalic);
    Apply(UnderlineCheckBox, TFontStyle::fsUnderline);
    FSampleFont->SetStyle(Style);
    ShowSample();
}

void TFontEditForm::ShowSample()
{
    TestLabel->setFont(FSampleFont->ToQFont());
}

// Finds a family by typed letters: "t" then "i" searches for "ti" and selects the first entry
// starting with it, in any case. Without a match the selection stays and the letters are kept
// until a key without a printable character clears them. Returning true keeps the key from the
// box, whose own search would move the selection again.
bool TFontEditForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == FontComboBox && Event->type() == QEvent::KeyPress) {
        auto *Key = static_cast<QKeyEvent *>(Event);
        const QString Text = Key->text();
        if (Text.isEmpty() || !Text.at(0).isPrint()) {
            // A key without a character (arrows, Home...) ends the search and works as usual.
            searchText.clear();
            return QDialog::eventFilter(Watched, Event);
        }
        searchText += Text;
        for (int i = 0; i < FontComboBox->count(); ++i)
            if (FontComboBox->itemText(i).startsWith(searchText, Qt::CaseInsensitive)) {
                FontComboBox->setCurrentIndex(i);
                break;
            }
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}
