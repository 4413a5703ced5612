/*
 * Loads, shows, edits and saves an SVG text around one parsed document, which the whole preview,
 * the selected-element preview and the tree all share. Text comes from Open or a file, and each
 * successful parse is followed by a new tree. Rows point at the document's elements: the current
 * row drives the selected previews and the path text, its check box sets visibility, and a click
 * in the preview picks the row. Rows must therefore be rebuilt or cleared whenever a parse
 * replaces the elements. Typed edits reach the document when FillFromText runs, as it does before
 * saving.
 */
#include "SvgLoadForm.h"
#include "DesignerServices.h"
#include "DesignerTreeView.h"
#include "Dispatcher.h"
#include "Exception.h"
#include "Form.h"
#include "LogChannel.h"
#include "SVGDocument.h"
#include "SVGDocumentComponent.h"
#include "SVGElementControls.h"
#include "SVGImageControl.h"
#include "SVGPath.h"
#include "Strings.h"
#include "TreeViewRoutines.h"
#include "XMemoSyntaxes.h"
#include "XSynMemo.h"
#include "XTreeViewItem.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int ClientWidth = 764, ClientHeight = 664;
constexpr int BottomHeight = 42, InspectorHeight = 236, TreeWidth = 341;

// Without a parent the widget must be put into a splitter or tab widget, which then takes
// ownership of it.
QWidget *NamedWidget(const char *Name, QWidget *Parent = nullptr)
{
    auto *w = new QWidget(Parent);
    w->setObjectName(QString::fromLatin1(Name));
    return w;
}

// The bar has no layout, so buttons are placed by hand: X and Width come from the caller, and a
// height of 28 in a bar of 42 leaves 7 above and below.
QPushButton *BarButton(const char *Name, const QString &Text, int X, int Width, QWidget *Bar)
{
    auto *b = new QPushButton(Text, Bar);
    b->setObjectName(QString::fromLatin1(Name));
    b->setAutoDefault(false);
    b->setGeometry(X, (BottomHeight - 28) / 2, Width, 28);
    return b;
}

QToolButton *TreeButton(const char *Name, const QString &Hint, int ImageIndex, int X, QWidget *Bar)
{
    auto *b = new QToolButton(Bar);
    b->setObjectName(QString::fromLatin1(Name));
    b->setToolTip(Hint);
    b->setIcon(TDesignerTreeView::ImageIcon(ImageIndex));
    b->setAutoRaise(true);
    b->setGeometry(X, 2, 18, 18);
    return b;
}

// Two panes side by side, the first 0.3 of the window's width, split by a bar Handle wide.
QSplitter *SidePanes(QWidget *Page, QWidget *Left, QWidget *Right, int Handle)
{
    auto *layout = new QHBoxLayout(Page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *split = new QSplitter(Qt::Horizontal, Page);
    split->setHandleWidth(Handle);
    // Dragging the handle cannot shrink a pane to nothing.
    split->setChildrenCollapsible(false);
    split->addWidget(Left);
    split->addWidget(Right);
    // Only the right pane has a stretch factor, so it takes the extra width when the window grows.
    split->setStretchFactor(1, 1);
    // With a width of 764 and a handle of 3, the left pane gets int(229.2) = 229 and the right one
    // 764 - 229 - 3 = 532.
    const int left = int(ClientWidth * 0.3);
    split->setSizes({left, ClientWidth - left - Handle});
    layout->addWidget(split);
    return split;
}

// Lines are joined by LF with none added after the last, so an empty last line shows up as a
// trailing line end.
QString EditorLines(const TXSynMemo *Editor)
{
    return Editor->Lines()->ToStringList().join(QLatin1Char('\n'));
}

void SetEditorLines(TXSynMemo *Editor, const QString &Text)
{
    Editor->Lines()->SetText(Text);
    Editor->Repaint();
}

// The file name with its extension (the part of its name after the last dot) replaced by Ext.
QString ChangeFileExt(const QString &FileName, const QString &Ext)
{
    const QFileInfo info(FileName);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last extension is replaced, so "a.b.txt" becomes "a.b.svg". A dot at position 0
    // does not count as an extension: ".svg" becomes ".svg.svg".
    const QString base = dot > 0 ? name.left(dot) : name;
    // The folder is cut from the given string by length, so its spelling and separators stay as
    // they were: "pics/a.b.txt" has 12 characters, the name 7, which leaves "pics/".
    const QString folder = FileName.left(FileName.size() - name.size());
    return folder + base + Ext;
}

} // namespace

TSvgLoadForm::TSvgLoadForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("SvgLoadForm"));
    setWindowTitle(QStringLiteral("Color Editor"));
    // No title-bar buttons: the window ends by "Ok" or "   Cancel".
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(ClientWidth, ClientHeight);
    // This filter holds until Open replaces it with the caller's; SaveButtonClick uses its own.
    OpenDialogFilter = QStringLiteral("*.svg  files|*.svg");

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The preview and the tree above, the tabs below, split by Splitter1.
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(8);
    Splitter1->setChildrenCollapsible(false);
    Layout1 = NamedWidget("Layout1");
    Layout1->setMinimumHeight(20);
    auto *top = new QHBoxLayout(Layout1);
    top->setContentsMargins(0, 0, 0, 0);
    Splitter2 = new QSplitter(Qt::Horizontal, Layout1);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->setHandleWidth(7);
    Splitter2->setChildrenCollapsible(false);
    QWidget *previewPane = NamedWidget("PreviewPane");
    previewPane->setMinimumWidth(20);
    FPreviewForm = NewHost(previewPane);
    TreeLayout = NamedWidget("TreeLayout");
    TreeLayout->setMinimumWidth(20);
    auto *treeColumn = new QVBoxLayout(TreeLayout);
    treeColumn->setContentsMargins(0, 0, 0, 0);
    treeColumn->setSpacing(0);
    Layout2 = NamedWidget("Layout2", TreeLayout);
    Layout2->setFixedHeight(22);
    mnuOIColapseAllButton = TreeButton("mnuOIColapseAllButton", QStringLiteral("Colapse All"), 116, 10, Layout2);
    mnuOIExpandAllButton = TreeButton("mnuOIExpandAllButton", QStringLiteral("Expand All"), 115, 35, Layout2);
    TreeView1 = new QTreeWidget(TreeLayout);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setItemDelegate(new TXTreeViewItemDelegate(TreeView1));
    treeColumn->addWidget(Layout2);
    treeColumn->addWidget(TreeView1, 1);
    Splitter2->addWidget(previewPane);
    Splitter2->addWidget(TreeLayout);
    Splitter2->setStretchFactor(0, 1);
    // The preview starts with 764 - 341 - 7 = 416, the tree with 341. The stretch factor above
    // gives later growth to the preview.
    Splitter2->setSizes({ClientWidth - TreeWidth - 7, TreeWidth});
    top->addWidget(Splitter2);

    ObjInpectorLayout = NamedWidget("ObjInpectorLayout");
    ObjInpectorLayout->setMinimumHeight(20);
    auto *inspector = new QVBoxLayout(ObjInpectorLayout);
    inspector->setContentsMargins(0, 0, 0, 0);
    TabControl1 = new QTabWidget(ObjInpectorLayout);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabItem1 = NamedWidget("TabItem1");
    TabItem2 = NamedWidget("TabItem2");
    TabControl1->addTab(TabItem1, QStringLiteral("XML Text"));
    TabControl1->addTab(TabItem2, QStringLiteral("Path"));
    TabControl1->setCurrentWidget(TabItem1);
    inspector->addWidget(TabControl1);
    Splitter1->addWidget(Layout1);
    Splitter1->addWidget(ObjInpectorLayout);
    Splitter1->setStretchFactor(0, 1);
    // The upper part starts with 664 - 42 - 236 - 8 = 378: the window's height less the button
    // bar, the tabs and the handle.
    Splitter1->setSizes({ClientHeight - BottomHeight - InspectorHeight - 8, InspectorHeight});
    layout->addWidget(Splitter1, 1);

    Layout3 = NamedWidget("Layout3", this);
    Layout3->setFixedHeight(BottomHeight);
    OkButton = BarButton("OkButton", QStringLiteral("Ok"), 8, 73, Layout3);
    CancelButton = BarButton("CancelButton", QStringLiteral("   Cancel"), 88, 81, Layout3);
    LoadButton = BarButton("LoadButton", QStringLiteral(" Load "), 176, 105, Layout3);
    SaveButton = BarButton("SaveButton", QStringLiteral(" Save "), 288, 105, Layout3);
    layout->addWidget(Layout3);

    // The framework parts: the preview over the whole document, then each tab's preview, a bar
    // and its editor.
    QWidget *selectedPathPane = NamedWidget("SelectedPathPane"), *pathTextPane = NamedWidget("PathTextPane");
    QWidget *selectedImagePane = NamedWidget("SelectedImagePane"), *svgTextPane = NamedWidget("SVGTextPane");
    // In both tabs the left pane holds the preview of the selected element and the right one a
    // text editor.
    SidePanes(TabItem2, selectedPathPane, pathTextPane, 3);
    SidePanes(TabItem1, selectedImagePane, svgTextPane, 3);
    FSelectedPathForm = NewHost(selectedPathPane);
    FPathTextForm = NewHost(pathTextPane);
    FSelectedImageForm = NewHost(selectedImagePane);
    FSVGTextForm = NewHost(svgTextPane);

    // The styler and the document are made before the editors and previews below, which are given
    // bare pointers to them.
    FTextSyntax = std::make_unique<TXMemoTextSyntax>();
    FLoadSVGDocument = std::make_unique<TCXFmxSVGDocument>();
    FillTree();

    PathTextEditor = new TXSynMemo(nullptr);
    PathTextEditor->SetParent(FPathTextForm.get());
    PathTextEditor->SetAlign(TAlignLayout::Client);

    LoadSVGImage = new TCXSVGImage(FPreviewForm.get());
    LoadSVGImage->SetParent(FPreviewForm.get());
    LoadSVGImage->SetAlign(TAlignLayout::Client);
    LoadSVGImage->SetHint(QStringLiteral("Click To Select SVG Element"));
    LoadSVGImage->SetShowHint(true);
    // Both images are given the same document. This one is reset to an empty root ID at each new
    // text, while SellectedSVGImage is narrowed to the chosen element through its root ID.
    LoadSVGImage->SetSVG(FLoadSVGDocument.get());
    LoadSVGImage->OnClickElement = [this](QObject *Sender, TSVGGraphicElement *Element) {
        LoadSVGImageClickElement(Sender, Element);
    };
    LoadSVGImage->SetCursorTracking(true);

    SellectedSVGImage = new TCXSVGImage(FSelectedImageForm.get());
    SellectedSVGImage->SetParent(FSelectedImageForm.get());
    SellectedSVGImage->SetAlign(TAlignLayout::Client);
    SellectedSVGImage->SetWrapMode(TSVGImageWrapMode::iwFit);
    SellectedSVGImage->SetSVG(FLoadSVGDocument.get());

    SellectedSVGPath = new TCXSVGPath(FSelectedPathForm.get());
    SellectedSVGPath->SetParent(FSelectedPathForm.get());
    SellectedSVGPath->SetAlign(TAlignLayout::Client);
    SellectedSVGPath->SetWrapMode(TPathWrapMode::Fit);

    SVGTextEditor = new TXSynMemo(nullptr);
    SVGTextEditor->SetParent(FSVGTextForm.get());
    SVGTextEditor->SetAlign(TAlignLayout::Client);
    SVGTextEditor->SetSyntaxStyles(FTextSyntax.get());

    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(LoadButton, &QPushButton::clicked, this, &TSvgLoadForm::LoadButtonClick);
    connect(SaveButton, &QPushButton::clicked, this, &TSvgLoadForm::SaveButtonClick);
    connect(mnuOIColapseAllButton, &QToolButton::clicked, this, &TSvgLoadForm::mnuOIColapseAllButtonClick);
    connect(mnuOIExpandAllButton, &QToolButton::clicked, this, &TSvgLoadForm::mnuOIExpandAllButtonClick);
    // The tree is connected last, when the previews and editors its handlers write to exist.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { TreeView1Change(); });
    connect(TreeView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *Item) { TreeView1ChangeCheck(Item); });
}

// The forms' widgets sit in panes owned by the dialog. Resetting the forms here, in the
// destructor's body, removes those widgets before the dialog's base class deletes the panes.
TSvgLoadForm::~TSvgLoadForm()
{
    // The editors and previews go with their forms, before the styler and the document.
    PathTextEditor = SVGTextEditor = nullptr;
    LoadSVGImage = SellectedSVGImage = nullptr;
    SellectedSVGPath = nullptr;
    FPathTextForm.reset();
    FSVGTextForm.reset();
    FPreviewForm.reset();
    FSelectedImageForm.reset();
    FSelectedPathForm.reset();
}

// Parent must not have a layout yet, since Qt keeps only the first one set on a widget. The caller
// owns the returned form and has to release it before Parent goes, as the destructor does.
std::unique_ptr<TForm> TSvgLoadForm::NewHost(QWidget *Parent)
{
    auto host = std::make_unique<TForm>();
    host->SetEmbeddedParent(Parent);
    // A widget that changes its parent is hidden until shown again.
    host->Handle()->show();
    auto *layout = new QVBoxLayout(Parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(host->Handle());
    return host;
}

// Options and base folder are set before the text is parsed, so the parse already runs with them.
// The result of FillFromText is not needed: a text that fails to parse stays in the editor with an
// empty tree, where the user can correct it.
void TSvgLoadForm::Open(const TSvgLoaderRequest &Request)
{
    setWindowTitle(objectName() + Request.CaptionSuffix);
    OpenDialogFilter = Request.OpenFilter;
    // The options are taken only when the variant holds exactly a TSVGOptions; otherwise the
    // document keeps the ones it has.
    if (Request.Options.metaType() == QMetaType::fromType<TSVGOptions>())
        FLoadSVGDocument->SetOptions(Request.Options.value<TSVGOptions>());
    FLoadSVGDocument->SVG()->SetBaseFolder(Request.BaseFolder);
    SetEditorText(Request.Text);
    FillFromText();
}

QString TSvgLoadForm::EditorText() const { return EditorLines(SVGTextEditor); }

void TSvgLoadForm::SetEditorText(const QString &Text) { SetEditorLines(SVGTextEditor, Text); }

QString TSvgLoadForm::PathText() const { return EditorLines(PathTextEditor); }

void TSvgLoadForm::ReportError(const QString &Message)
{
    // The dialog's object name goes in front, so a message reads "SvgLoadForm:" followed by the
    // exception's text.
    PostLogMessageFrom(this, objectName() + QLatin1Char(':') + Message, false);
}

// Parses the editor's text into the shared document and rebuilds the tree from it. It answers
// false when the parse throws an Exception, which is reported and not passed on.
bool TSvgLoadForm::FillFromText()
{
    // The root is reset first, because an ID chosen in the old text may not exist in the new one.
    LoadSVGImage->SetSVGRootID(QString());
    try {
        FLoadSVGDocument->Lines()->SetText(EditorText());
    } catch (const Exception &) {
        ReportError(ExceptionText(std::current_exception()));
        // The rows would name the elements the failed parse has freed.
        TreeView1->clear();
        return false;
    }
    FillTree();
    return true;
}

// Rebuilds all rows from the document. The caller must have parsed successfully, since the rows
// take pointers to the present elements.
void TSvgLoadForm::FillTree()
{
    // Clearing and adding rows can change the current item, and TreeView1Change returns at once
    // while this flag is set. The flag is declared before the guard below, so it is put back last,
    // after the tree is enabled again.
    const QScopedValueRollback filling(FFillingTree, true);
    TreeView1->setUpdatesEnabled(false);
    TreeView1->setEnabled(false);
    const auto done = qScopeGuard([&] {
        TreeView1->setEnabled(true);
        TreeView1->setUpdatesEnabled(true);
    });
    TreeView1->clear();
    // The root element gets no row of its own; its children become the top-level rows.
    AddElementRows(nullptr, FLoadSVGDocument->SVG());
}

// Adds a row for each child and then, before the next child, the rows below it, so the tree has
// the document's order and nesting. A group that holds a path gives a row with the path's row
// beneath it. An element without children ends the recursion.
void TSvgLoadForm::AddElementRows(QTreeWidgetItem *ParentItem, const TSVGElement *Element)
{
    for (int i = 0; i < Element->Count(); ++i) {
        TSVGElement *child = Element->Item(i);
        // The row's text is the element's ID, which LoadSVGImageClickElement uses to find the row
        // again.
        TXTreeViewItem *row = AddObjectItem(TreeView1, ParentItem, child->ID(), child);
        SetItemExText(row, u' ' + child->SVGTypeName());
        // Checking the row shows its element in the preview.
        row->setCheckState(0, Qt::Checked);
        AddElementRows(row, child);
    }
}

void TSvgLoadForm::LoadButtonClick()
{
    TDesignerServices *services = DesignerServices();
    if (!services)
        return;
    TFileDialogRequest request;
    request.Filter = OpenDialogFilter;
    const std::optional<QString> file = services->OpenFile(request);
    // An empty result means no file was chosen, and everything stays as it is.
    if (!file)
        return;
    try {
        // The file is read straight into the document, and the editor is filled from it only after
        // that succeeds. When loading fails, the editor therefore keeps its earlier text.
        FLoadSVGDocument->Lines()->LoadFromFile(*file);
    } catch (const Exception &) {
        ReportError(ExceptionText(std::current_exception()));
        // As in FillFromText, rows must not outlive the elements they point at.
        TreeView1->clear();
        return;
    }
    // The editor takes the lines the document has just parsed, so the two agree without a second
    // parse and FillTree can be called directly.
    SetEditorText(FLoadSVGDocument->Lines()->ToStringList().join(QLatin1Char('\n')));
    LoadSVGImage->SetSVGRootID(QString());
    FillTree();
}

void TSvgLoadForm::SaveButtonClick()
{
    TDesignerServices *services = DesignerServices();
    if (!services)
        return;
    TFileDialogRequest request;
    request.Filter = QStringLiteral("*.svg  files|*.svg");
    // The suggested name ends in a random number from 0 to 99, such as "ExportSVG_37", since the
    // upper bound is not included. Two exports can still get the same suggestion.
    request.FileName = QStringLiteral("ExportSVG_") + QString::number(QRandomGenerator::global()->bounded(100));
    const std::optional<QString> file = services->SaveFile(request);
    if (!file)
        return;
    // What is written is the editor's text as it stands, once it parses.
    if (!FillFromText())
        return;
    try {
        // The extension is forced whatever the user typed: "icon" and "icon.txt" are both written
        // as "icon.svg".
        FLoadSVGDocument->Lines()->SaveToFile(ChangeFileExt(*file, QStringLiteral(".svg")));
    } catch (const Exception &) {
        ReportError(ExceptionText(std::current_exception()));
    }
}

void TSvgLoadForm::mnuOIColapseAllButtonClick() { TreeView1->collapseAll(); }

void TSvgLoadForm::mnuOIExpandAllButtonClick() { TreeView1->expandAll(); }

// Shows the current row's element in the lower previews. The two tests are separate: a graphic
// element that is not a path narrows the image but empties the path pane, and an element that is
// not graphic leaves the image at its earlier root.
void TSvgLoadForm::TreeView1Change()
{
    if (FFillingTree)
        return;
    auto *row = dynamic_cast<TXTreeViewItem *>(TreeView1->currentItem());
    // There is no current row once the tree has been cleared; the previews then keep what they
    // show.
    if (!row)
        return;
    QObject *object = row->TagObject;
    if (auto *element = qobject_cast<TSVGGraphicElement *>(object))
        SellectedSVGImage->SetSVGRootID(element->ID());
    if (auto *path = qobject_cast<TSVGPath *>(object)) {
        // The editor gets the path data as text, the preview control the data object itself.
        SetEditorLines(PathTextEditor, path->Data()->Data());
        SellectedSVGPath->SetData(path->Data());
    } else {
        SellectedSVGPath->Data()->Clear();
        SetEditorLines(PathTextEditor, QString());
    }
}

void TSvgLoadForm::TreeView1ChangeCheck(QTreeWidgetItem *Item)
{
    // Rows report every change of their data; only a check box that is there counts.
    auto *row = dynamic_cast<TXTreeViewItem *>(Item);
    // A row without a check box has no value for this role, and checkState would read that as
    // unchecked. Without the test, a change made before the box is set would hide the element.
    if (!row || !Item->data(0, Qt::CheckStateRole).isValid())
        return;
    // Rows of elements that are not graphic also have a check box, but changing it has no effect.
    if (auto *element = qobject_cast<TSVGGraphicElement *>(row->TagObject.data()))
        element->SetVisible(Item->checkState(0) == Qt::Checked);
}

// Only the current row is set here; the tree's signal then runs TreeView1Change, which fills the
// lower panes, so a click and a choice in the tree take the same path.
void TSvgLoadForm::LoadSVGImageClickElement(QObject *Sender, TSVGGraphicElement *Element)
{
    Q_UNUSED(Sender);
    // A null element selects nothing, so the current row stays.
    if (!Element)
        return;
    // The lookup goes by ID text, not by pointer, so it depends on AddElementRows having used the
    // same ID as the row's text. When no row has that text, the selection is left alone.
    if (QTreeWidgetItem *row = FindItemByText(TreeView1, Element->ID()))
        TreeView1->setCurrentItem(row);
}
