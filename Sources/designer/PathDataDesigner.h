#pragma once
// TPathDataDesigner ("Path Designer"): the modal editor of a path-data property. The path is
// shown as SVG path text (PathDataMemo) and as a preview of the chosen size (HSpinBox x
// VSpinBox); applying the text stretches the path to that size, so the data handed back always
// fills it. Paths come from text in a chosen font (Edit1, Enter or Image2), from one glyph of it
// (ListBox1, characters 32 to 300), from the preset shapes (LibBox, a click on the selected
// item), from the clipboard ("Paste") or point by point ("Add Dot", "Add Arc", enabled while the
// path is open). "Round Points" cuts every fraction to two digits.
//
// The caller: SetText(data, edited object), exec(), and on Accepted GetText(edited object). For a
// path shape both also carry its size. The font chosen at the last OK is remembered for the
// program's run (RememberedFontName) and selected when the dialog shows.
//
// UI thread only.
#include "PathData.h"
#include <QDialog>
#include <memory>

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QToolButton;
class TPathPreview;

class TPathDataDesigner : public QDialog
{
    Q_OBJECT
public:
    explicit TPathDataDesigner(QWidget *Parent = nullptr);
    ~TPathDataDesigner() override;

    void SetText(const QString &Value, QObject *Sender);
    QString GetText(QObject *Sender) const;

    static QString RememberedFontName();
    static void SetRememberedFontName(const QString &Value);

    // The path as the preview shows it.
    TPathData *PreviewData() const { return FPreviewData.get(); }
    QString SearchText() const { return searchText; }
    // -1 while the font box is filled, 1 afterwards: only then does a change rebuild the glyphs.
    int FontTag() const { return FFontTag; }

    // The commands, as their controls run them.
    void TextToPath(const QString &Text);
    void ApplyMemo();
    void RoundPoints();
    void ClearPath();
    void AddDot();
    void AddArc();
    void PastePath();
    void BuildGlyphGrid();

    QComboBox *FontComboBox = nullptr;
    QLineEdit *Edit1 = nullptr;
    QToolButton *Image2 = nullptr;
    QListWidget *ListBox1 = nullptr;
    QScrollArea *PreviewScrollBox = nullptr;
    TPathPreview *FPreviewPath = nullptr;
    QSpinBox *HSpinBox = nullptr;
    QSpinBox *VSpinBox = nullptr;
    QListWidget *LibBox = nullptr;
    QPlainTextEdit *PathDataMemo = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *PasteButton = nullptr;
    QPushButton *ApplayButton = nullptr;
    QPushButton *RoundPointsButton = nullptr;
    QPushButton *ClearButton = nullptr;
    QPushButton *AddDotButton = nullptr;
    QPushButton *AddArcButton = nullptr;

protected:
    void showEvent(QShowEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void UpdateButtons();
    void ResizePreview();
    QFont SelectedFont() const;
    void LibBoxClick(QListWidgetItem *Item);

    std::unique_ptr<TPathData> FPreviewData;
    QString searchText;
    int FFontTag = 0;
};

// The preset shapes of the library, as SVG path text.
QStringList PathDesignerShapes();

// Every fraction cut (not rounded) to two digits; everything else kept.
QString RoundPathNumbers(const QString &Text);
