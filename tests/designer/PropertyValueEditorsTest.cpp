// The property grid's "..." buttons for fonts, string lists, bitmaps, brushes, sets and colours,
// answered the way the main window answers them, with the editors driven through their controls.
#include "Bitmap.h"
#include "BitmapDesigner.h"
#include "BrushDesigner.h"
#include "ColorEditor.h"
#include "ColorWidgets.h"
#include "DesignDataModule.h"
#include "DesignHost.h"
#include "GlobalDataModule.h"
#include "MainForm.h"
#include "PropertyEditors.h"
#include "LogChannel.h"
#include "ShowMessage.h"
#include "FontEditForm.h"
#include "InspectorFixtures.h"
#include "ModalDriver.h"
#include "PropertyInspector.h"
#include "XProject.h"
#include "XScheme.h"
#include "PropertyTypeName.h"
#include "PropertyValueEditors.h"
#include "SetEditForm.h"
#include "StringEditForm.h"
#include "Strings.h"
#include "WaitUntil.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

// A design box with a property for each editor row.
class TEditedSample : public TDesignBox
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(TStrings *Lines READ Lines WRITE SetLines)
    Q_PROPERTY(TBitmap *Picture READ Picture WRITE SetPicture)
    Q_PROPERTY(TXOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(quint32 Color READ Color WRITE SetColor)
public:
    // The font, the string list and the bitmap are created with the sample as owner and live as
    // long as it does, so the getters return a usable pointer from the start.
    explicit TEditedSample(TComponent *AOwner = nullptr)
        : TDesignBox(AOwner), FFont(new TFont(this)), FLines(new TStringList(this)), FPicture(new TBitmap(this))
    {
    }
    TFont *Font() const { return FFont; }
    // The three object setters copy contents into the object the sample already holds. The pointer
    // never changes and the passed value stays the caller's, so a test can assign a bitmap that
    // lives on the stack.
    void SetFont(TFont *Value) { FFont->Assign(Value); }
    TStrings *Lines() const { return FLines; }
    void SetLines(TStrings *Value) { FLines->Assign(Value); }
    TBitmap *Picture() const { return FPicture; }
    void SetPicture(TBitmap *Value) { FPicture->Assign(Value); }
    TXOptions Options() const { return FOptions; }
    void SetOptions(const TXOptions &Value) { FOptions = Value; }
    // The accessors use TAlphaColor but the property is declared as quint32, so its declared type
    // says nothing about colour. SetUp registers the name TAlphaColor for it.
    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor Value) { FColor = Value; }

private:
    TFont *FFont;
    TStringList *FLines;
    TBitmap *FPicture;
    TXOptions FOptions;
    // Alpha FF, red 11, green 22, blue 33. Both grid tests compare against this start value and
    // must change with it.
    TAlphaColor FColor = 0xFF112233;
};

namespace {

// The designer's main window showing the sample in its property grid.
struct EditorGridFixture : ::testing::Test
{
    // Owns the window and, through its scheme, the two boxes below. Their plain pointers dangle
    // once the form is reset.
    std::unique_ptr<TMainForm> Form;
    TEditedSample *Sample = nullptr;
    // This box is never selected or edited; its Notices record what the scheme's other controls
    // are told about an edit.
    TDesignBox *Other = nullptr;

    void SetUp() override
    {
        CreateGlobalDataModule();
        CreateDesignDataModule();
        // Beeps and messages go to empty handlers, so no sound is made and no message box can hold
        // up the run.
        SetBeepHandler([] {});
        SetShowMessageHandler([](const QString &) {});
        // Both registrations are made before the sample is selected, so they are known by the time
        // its rows are built.
        RegisterSetType<InspectorTest::TXOption>();
        RegisterPropertyTypeName(&TEditedSample::staticMetaObject, "Color", QStringLiteral("TAlphaColor"));
        Form = std::make_unique<TMainForm>();
        Form->show();
        TXScheme *Scheme = Form->ActiveScheme();
        Sample = new TEditedSample(Scheme);
        Sample->SetName(QStringLiteral("Sample1"));
        Sample->SetParent(Scheme);
        Sample->SetBoundsRect(TRectF(20, 20, 120, 80));
        Other = new TDesignBox(Scheme);
        Other->SetName(QStringLiteral("Other1"));
        Other->SetParent(Scheme);
        Other->SetBoundsRect(TRectF(150, 20, 200, 60));
        Form->MainScene()->SetSelectedObject(Sample);
        // The rows may appear only after the selection call has returned, so wait for one of them
        // before pressing anything. A failure here is fatal: Google Test then skips the test body
        // but still runs TearDown.
        ASSERT_TRUE(WaitUntil([&] { return Grid()->FindRow(QStringLiteral("Picture")) != nullptr; }));
    }
    void TearDown() override
    {
        // The form goes first, while the silent handlers are still installed, so anything it
        // reports during destruction stays quiet too.
        Form.reset();
        SetShowMessageHandler(nullptr);
        SetBeepHandler(nullptr);
    }
    TZPropertyInspector *Grid() const { return Form->PropertyInspector(); }
    // Gives null when the row is missing or its editor is not a push button; Press turns that into
    // a readable failure.
    QPushButton *Button(const QString &Row) const
    {
        TPropTreeItem *Item = Grid()->FindRow(Row);
        if (!Item)
            return nullptr;
        // An edit row's "..." or "[.]" button, or the button that is the row's editor.
        if (auto *Edit = qobject_cast<TPropertyEdit *>(Item->EditObject.data()))
            return qobject_cast<QPushButton *>(Edit->Button());
        return qobject_cast<QPushButton *>(Item->EditObject.data());
    }
    // The click does not return until the modal editor it opens has closed. A test must therefore
    // arm OnNextModal before calling this, and can read the result straight after. The assertion
    // leaves only this helper, so the calling test goes on to its own expectations.
    void Press(const QString &Row)
    {
        QPushButton *B = Button(Row);
        ASSERT_NE(B, nullptr) << Row.toStdString();
        QTest::mouseClick(B, Qt::LeftButton);
    }
};

// Looks the button up by object name, so it suits only dialogs with a child called OkButton. The
// brush designer is closed through its CloseButton member instead.
void Ok(QDialog *Dialog)
{
    QTest::mouseClick(Dialog->findChild<QPushButton *>(QStringLiteral("OkButton")), Qt::LeftButton);
}

TEST_F(EditorGridFixture, EachRowOpensItsEditorAndOkWritesTheValue)
{
    OnNextModal<TFontEditForm>([](TFontEditForm *F) {
        F->BoldCheckBox->setChecked(true);
        Ok(F);
    });
    Press("Font");
    EXPECT_TRUE(Sample->Font()->Style().Contains(TFontStyle::fsBold));

    Sample->Lines()->SetText(QStringLiteral("one\ntwo"));
    // Filled inside the handler and compared after Press, so what the dialog showed can be checked
    // once it has closed.
    QString Caption, Shown;
    OnNextModal<TStringEditForm>([&](TStringEditForm *F) {
        Caption = F->windowTitle();
        Shown = F->GetText();
        F->SetText(QStringLiteral("three\nfour\nfive"));
        Ok(F);
    });
    Press("Lines");
    EXPECT_EQ(Caption, "Lines General String Editor.");
    EXPECT_EQ(Shown, "one\ntwo");
    EXPECT_EQ(Sample->Lines()->ToStringList(), QStringList({"three", "four", "five"}));

    OnNextModal<TBitmapDesigner>([](TBitmapDesigner *F) {
        // This picture is gone when the handler returns, so the designer must have taken its
        // contents by then. The 6 by 3 size and opaque blue are what the sample's bitmap must show
        // afterwards.
        TBitmap Picture(6, 3);
        Picture.Clear(0xFF0000FF);
        F->AssignFromBitmap(&Picture);
        Ok(F);
    });
    Press("Picture");
    EXPECT_EQ(Sample->Picture()->Width(), 6);
    EXPECT_EQ(Sample->Picture()->Pixel(0, 0), 0xFF0000FFu);
    // Every design control heard of new images about the edited object.
    EXPECT_TRUE(Other->Notices.contains((TDesignBox::TNotice{"Sample1", TXNotificationType::ntRefreshImages})));

    // The brush is made solid first because the handler types into the solid colour's red, green
    // and blue boxes.
    Sample->Fill()->SetKind(TBrushKind::Solid);
    OnNextModal<TBrushDesigner>([](TBrushDesigner *F) {
        F->textSolidR->setValue(0);
        F->textSolidG->setValue(0);
        F->textSolidB->setValue(0xFF);
        QTest::mouseClick(F->CloseButton, Qt::LeftButton);
    });
    Press("Fill");
    // The handler sets no alpha, so the mask drops it: red 0, green 0 and blue FF leave 0x0000FF.
    EXPECT_EQ(Sample->Fill()->Color() & 0x00FFFFFFu, 0x0000FFu);
    // A brush edit is announced with ntRefreshPaths, where the bitmap edit used ntRefreshImages.
    EXPECT_TRUE(Other->Notices.contains((TDesignBox::TNotice{"Sample1", TXNotificationType::ntRefreshPaths})));

    // Starting with opLog alone shows that ticking opBeep adds to the set instead of replacing it:
    // both must be there after OK.
    Sample->SetOptions({InspectorTest::TXOption::opLog});
    QString SetCaption;
    OnNextModal<TSetEditForm>([&](TSetEditForm *F) {
        SetCaption = F->windowTitle();
        // The option is found by its text, so the test does not depend on the order of the list.
        for (int i = 0; i < F->FSetListView->topLevelItemCount(); ++i)
            if (F->FSetListView->topLevelItem(i)->text(0) == QLatin1String("opBeep"))
                F->FSetListView->topLevelItem(i)->setCheckState(0, Qt::Checked);
        Ok(F);
    });
    Press("Options");
    EXPECT_EQ(SetCaption, "Sample1.Options");
    EXPECT_EQ(Sample->Options(), (TXOptions{InspectorTest::TXOption::opBeep, InspectorTest::TXOption::opLog}));

    OnNextModal<TColorEditor>([](TColorEditor *F) {
        EXPECT_EQ(F->ColorPanel->Color(), 0xFF112233u);
        // The new colour has alpha 80, and the check below compares all 32 bits, so transparency
        // has to survive the editor as well.
        F->ColorPanel->SetColor(0x80FF8000);
        Ok(F);
    });
    Press("Color");
    EXPECT_EQ(Sample->Color(), 0x80FF8000u);
    // Read once after all six edits, so it shows that the scene was marked as changed but not by
    // which edit.
    EXPECT_TRUE(Form->MainScene()->NeedSave());
}

TEST_F(EditorGridFixture, ACancelledEditorChangesNothing)
{
    // The lines, the picture and the options get start values of their own, so a value written in
    // spite of Cancel can be told from the untouched one.
    Sample->Lines()->SetText(QStringLiteral("kept"));
    TBitmap Before(5, 5);
    Before.Clear(0xFFFF0000);
    Sample->Picture()->Assign(&Before);
    Sample->SetOptions({InspectorTest::TXOption::opLoop});
    // The handlers capture this lambda by reference. That holds because each of them runs inside
    // the Press that follows it, while the test's locals still exist.
    const auto Cancel = [](QDialog *F) {
        QTest::mouseClick(F->findChild<QPushButton *>(QStringLiteral("CancelButton")), Qt::LeftButton);
    };
    OnNextModal<TFontEditForm>([&](TFontEditForm *F) {
        F->ItalicCheckBox->setChecked(true);
        Cancel(F);
    });
    Press("Font");
    OnNextModal<TStringEditForm>([&](TStringEditForm *F) {
        F->SetText(QStringLiteral("lost"));
        Cancel(F);
    });
    Press("Lines");
    OnNextModal<TBitmapDesigner>([&](TBitmapDesigner *F) {
        // Clearing acts on the picture inside the designer; the sample's bitmap must still equal
        // Before when the dialog is gone.
        QTest::mouseClick(F->ClearButton, Qt::LeftButton);
        Cancel(F);
    });
    Press("Picture");
    OnNextModal<TSetEditForm>([&](TSetEditForm *F) {
        F->FSetListView->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        Cancel(F);
    });
    Press("Options");
    OnNextModal<TColorEditor>([&](TColorEditor *F) {
        F->ColorPanel->SetColor(0xFF000000);
        Cancel(F);
    });
    Press("Color");

    EXPECT_FALSE(Sample->Font()->Style().Contains(TFontStyle::fsItalic));
    EXPECT_EQ(Sample->Lines()->ToStringList(), QStringList({"kept"}));
    EXPECT_EQ(Sample->Picture()->Image(), Before.Image());
    EXPECT_EQ(Sample->Options(), TXOptions{InspectorTest::TXOption::opLoop});
    EXPECT_EQ(Sample->Color(), 0xFF112233u);
    // The bitmap's notices come whatever the editor's result.
    EXPECT_TRUE(Other->Notices.contains((TDesignBox::TNotice{"Sample1", TXNotificationType::ntRefreshImages})));
}

// Runs without the main window: the requests are built by hand and passed straight to the edit
// functions. Each must return false for a value that is not its own, and no modal handler is armed
// because no dialog should open.
TEST(PropertyValueEditorRows, EditorsLeaveOtherValuesAlone)
{
    TEditedSample Sample;
    // Color is not a set and the request carries no property object, so the set and font editors
    // both have to decline.
    TPropertyEditRequest Request{&Sample, nullptr, GetRttiProperty(&Sample, "Color"), nullptr, nullptr};
    EXPECT_FALSE(EditSetValue(Request));
    EXPECT_FALSE(EditFontValue(Request));
    // Now there is an object, but it is a font, so the bitmap, brush and strings editors must
    // judge it by its class and not merely by its presence.
    Request.PropObject = Sample.Font();
    EXPECT_FALSE(EditBitmapValue(Request));
    EXPECT_FALSE(EditBrushValue(Request));
    EXPECT_FALSE(EditStringsValue(Request));
    // Color is the right property for the colour editor, yet without a selected object there is
    // nothing to read or write.
    Request.SelObject = nullptr;
    EXPECT_FALSE(EditColorValue(Request));
    // The designer's registration fills the main window's slots.
    for (TPropertyEditorRow Row : {TPropertyEditorRow::perFont, TPropertyEditorRow::perStrings,
                                   TPropertyEditorRow::perBitmap, TPropertyEditorRow::perBrush,
                                   TPropertyEditorRow::perSet, TPropertyEditorRow::perAlphaColor})
        EXPECT_TRUE(bool(PropertyEditor(Row)));
}

} // namespace

#include "PropertyValueEditorsTest.moc"
