#include "CodeEditorRegistration.h"
#include "ClassRegistry.h"
#include "PropertyDefaults.h"
#include "XMemoActions.h"
#include "XMemoSyntaxes.h"
#include "XSynMemo.h"

// Outside any namespace, as the resource's init function is global.
static void InitCodeEditorResources()
{
    // The default style text lives in this static library's resources.
    Q_INIT_RESOURCE(codeeditor);
}

namespace {

void RegisterMemoDefaults()
{
    // An element style's font is made 16 high: a stored 12 must be written.
    RegisterPropertyDefault(&TXElementStyle::staticMetaObject, "Font.Size", 16);

    const QMetaObject *memo = &TXSynMemo::staticMetaObject;
    // What the constructor changes of inherited and sub-object properties.
    RegisterPropertyDefault(memo, "CanFocus", true);
    RegisterPropertyDefault(memo, "Font.Family", QStringLiteral("Courier New"));
    RegisterPropertyDefault(memo, "Font.Size", 16);
    RegisterPropertyDefault(memo, "AutoIndent", true);
    RegisterPropertyDefault(memo, "AutoExpand", true);
    RegisterPropertyDefault(memo, "CharCase", QStringLiteral("ecNormal"));
    RegisterPropertyDefault(memo, "DelErase", true);
    RegisterPropertyDefault(memo, "EnhancedHomeKey", false);
    // The constructor's colour, so that black survives a round trip.
    RegisterPropertyDefault(memo, "FontColor", 0xFF4682B4u);
    RegisterPropertyDefault(memo, "HideSelection", false);
    RegisterPropertyDefault(memo, "LineSpacing", 2);
    RegisterPropertyDefault(memo, "RightMargin", 80);
    RegisterPropertyDefault(memo, "ShowBands", false);
    RegisterPropertyDefault(memo, "ShowRightMargin", true);
    RegisterPropertyDefault(memo, "SmartTabs", false);
    RegisterPropertyDefault(memo, "UrlAware", true);
    RegisterPropertyDefault(memo, "WantTab", false);
    RegisterPropertyDefault(memo, "UndoLimit", 100);
    RegisterPropertyDefault(memo, "UndoLineByLine", false);

    const QMetaObject *gutter = &TXMemoGutter::staticMetaObject;
    RegisterPropertyDefault(gutter, "DigitCount", 4);
    RegisterPropertyDefault(gutter, "LineNumberAt", 1);
    RegisterPropertyDefault(gutter, "LineNumberStart", 1);
    RegisterPropertyDefault(gutter, "ShowLineNumbers", true);
    RegisterPropertyDefault(gutter, "ShowLeadingZeros", false);

    // The constructor's value, so that False survives a round trip.
    RegisterPropertyDefault(&TXMemoActiveLineSettings::staticMetaObject, "ActiveLineAtCursor", true);

    const QMetaObject *completion = &TXMemoAutoCompletion::staticMetaObject;
    RegisterPropertyDefault(completion, "Active", true);
    RegisterPropertyDefault(completion, "FromFirstChar", true);
    RegisterPropertyDefault(completion, "AutoWidth", true);
    RegisterPropertyDefault(completion, "AutoCompletionCount", 8);
    RegisterPropertyDefault(completion, "Height", 100);
    RegisterPropertyDefault(completion, "Width", 200);
    RegisterPropertyDefault(completion, "MaxWidth", 0);
    RegisterPropertyDefault(completion, "SizeDropDown", true);
}

} // namespace

void RegisterCodeEditorClasses()
{
    InitCodeEditorResources();
    RegisterClasses<TXMemoSyntaxStyler, TXMemoPascalSyntax, TXMemoBasicSyntax, TXMemoCSharpSyntax, TXMemoJavaSyntax,
                    TXMemoSQLSyntax, TXMemoTextSyntax, TXMemoHTMLSyntax>();
    RegisterClasses<TXSynMemo, TXMemoComboListBox>();
    RegisterClasses<TXMemoAction, TXMemoCut, TXMemoCopy, TXMemoPaste, TXMemoSelectAll, TXMemoUndo, TXMemoRedo,
                    TXMemoDelete>();
    RegisterMemoDefaults();
}
