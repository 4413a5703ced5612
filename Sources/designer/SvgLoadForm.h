#pragma once
// TSvgLoadForm ("SvgLoadForm"): the SVG loader behind an SVG document object's "LoadSvg" button.
// An SVG file is loaded (" Load ") or its text edited (the "XML Text" tab), the text previewed
// (LoadSVGImage), every element listed in TreeView1 by its id with its type name in grey and a
// check box that shows or hides it in the preview; the selected element is shown alone
// (SellectedSVGImage), a selected path also as path text with its own preview (the "Path" tab);
// a click on an element in the preview selects the first row of its id. " Save " writes the text
// to an ".svg" file. OK hands back the editor's text, as typed.
//
// The preview has a document of its own: the check boxes change only it, never the text. A text
// that does not parse posts "SvgLoadForm:" and the message with the window as sender (the
// designer's Messages pane), empties the tree and leaves the window open. The file dialogs are
// the designer services' (DesignerServices.h), so tests answer them.
//
// The previews and editors are framework controls, each on a framework form embedded in the
// window. UI thread only.
#include <QDialog>
#include <memory>

class QPushButton;
class QSplitter;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TCXFmxSVGDocument;
class TCXSVGImage;
class TCXSVGPath;
class TForm;
class TSVGElement;
class TSVGGraphicElement;
class TXMemoTextSyntax;
class TXSynMemo;
struct TSvgLoaderRequest;

class TSvgLoadForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSvgLoadForm(QWidget *Parent = nullptr);
    ~TSvgLoadForm() override;

    // What the caller sets before showing the window: the caption after the window's name, the
    // open filter, the text, the preview document's options and picture folder; then FillFromText.
    void Open(const TSvgLoaderRequest &Request);

    // The text of the XML editor (its lines joined by LF) and of the path editor.
    QString EditorText() const;
    void SetEditorText(const QString &Text);
    QString PathText() const;

    // The editor's text into the preview and the tree; false when it does not parse.
    bool FillFromText();
    void FillTree();
    void LoadButtonClick();
    void SaveButtonClick();
    void mnuOIColapseAllButtonClick();
    void mnuOIExpandAllButtonClick();
    void TreeView1Change();
    void TreeView1ChangeCheck(QTreeWidgetItem *Item);
    void LoadSVGImageClickElement(QObject *Sender, TSVGGraphicElement *Element);

    // The filter of the open-file dialog.
    QString OpenDialogFilter;

    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *LoadButton = nullptr;
    QPushButton *SaveButton = nullptr;
    QWidget *Layout3 = nullptr;
    QWidget *ObjInpectorLayout = nullptr;
    QTabWidget *TabControl1 = nullptr;
    QWidget *TabItem1 = nullptr;
    QWidget *TabItem2 = nullptr;
    QSplitter *Splitter1 = nullptr;
    QWidget *Layout1 = nullptr;
    QWidget *TreeLayout = nullptr;
    QWidget *Layout2 = nullptr;
    QToolButton *mnuOIColapseAllButton = nullptr;
    QToolButton *mnuOIExpandAllButton = nullptr;
    QTreeWidget *TreeView1 = nullptr;
    QSplitter *Splitter2 = nullptr;

    // The framework parts, in the order they are made.
    TXSynMemo *PathTextEditor = nullptr;
    TCXSVGImage *LoadSVGImage = nullptr;
    TCXSVGImage *SellectedSVGImage = nullptr;
    TCXSVGPath *SellectedSVGPath = nullptr;
    TXMemoTextSyntax *TextSyntax() const { return FTextSyntax.get(); }
    TCXFmxSVGDocument *LoadSVGDocument() const { return FLoadSVGDocument.get(); }
    TXSynMemo *SVGTextEditor = nullptr;
    // The forms the framework parts stand on.
    TForm *PreviewForm() const { return FPreviewForm.get(); }

private:
    // "SvgLoadForm:" and the error's message, posted with the window as sender.
    void ReportError(const QString &Message);
    void AddElementRows(QTreeWidgetItem *ParentItem, const TSVGElement *Element);
    std::unique_ptr<TForm> NewHost(QWidget *Parent);

    // Freed last: the editors point to the styler, the previews to the document.
    std::unique_ptr<TXMemoTextSyntax> FTextSyntax;
    std::unique_ptr<TCXFmxSVGDocument> FLoadSVGDocument;
    std::unique_ptr<TForm> FPreviewForm, FSelectedImageForm, FSVGTextForm, FSelectedPathForm, FPathTextForm;
    // The tree's selection is not followed while the tree is filled.
    bool FFillingTree = false;
};
