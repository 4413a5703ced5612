#pragma once
// TRTFEngine: builds a rich-text (RTF) document in memory from a sequence of formatting calls,
// imports a small HTML subset (AddHTML), merges RTF fragments (AddRTF) and writes the result to
// a string, a file or a stream. Output is 7-bit ASCII: characters above 127 are written as
// "\u", their signed 16-bit code and "?" (the header declares "\uc1").
//
// Every operation appends to the document body through one writer, which escapes text
// (backslash and braces, CR as a paragraph end, LF dropped), puts "\pard" before an alignment
// word that follows a paragraph end and a space between a control word and the text after it.
// Fonts and colours are numbered in the order of first use in the font and colour tables.
//
// Errors: SaveToFile raises EFCreateError "Cannot Create <file name>" when the file cannot be
// written (the previous file stays as it was). Not thread-safe: one engine per thread.
#include "Collection.h"
#include "Font.h"
#include "Strings.h"
#include "UiTypes.h"
#include "XMemoSyntaxStyler.h"
#include <QString>
#include <functional>

class QIODevice;
class TBitmap;

class TFontItem : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(QString FaceName READ FaceName WRITE SetFaceName)
    Q_PROPERTY(QString Code READ Code STORED false)
public:
    explicit TFontItem(TCollection *Collection = nullptr) : TCollectionItem(Collection) {}
    QString FaceName() const { return m_faceName; }
    void SetFaceName(const QString &Value);
    // "\f" followed by the item's index.
    QString Code() const;

private:
    QString m_faceName;
};

class TFontCollection : public TXBaseCollection
{
    Q_OBJECT
public:
    explicit TFontCollection(QObject *Owner = nullptr) : TXBaseCollection(ItemClassOf<TFontItem>(), Owner) {}
    TFontItem *Add() { return static_cast<TFontItem *>(TCollection::Add()); }
    TFontItem *Items(int Index) const { return static_cast<TFontItem *>(TCollection::Items(Index)); }
    // Index of the face, compared without regard to case; -1 when absent.
    int IndexOf(const QString &FaceName) const;

    std::function<void(TFontCollection *Sender)> OnChange;

protected:
    void Update(TCollectionItem *Item) override;
};

class TFontTable
{
public:
    TFontTable();
    ~TFontTable();
    // The font's code ("\f" and its index), adding the face when it is new.
    QString AddFont(const TFont *Font);
    QString AddFont(const QString &FaceName);
    int IndexOf(const QString &FaceName) const { return m_fonts->IndexOf(FaceName); }
    // Reads the faces of an RTF font table ("{\fonttbl{\f0\fnil Arial;}...}") into this one;
    // answers, per font number of the text, the index it has here.
    QHash<int, int> LoadFonts(const QString &FontTableText);
    // "{\fonttbl{\f0\fnil Arial;}...}", empty without fonts.
    QString Text() const;
    TFontCollection *Fonts() const { return m_fonts.get(); }

private:
    std::unique_ptr<TFontCollection> m_fonts;
};

class TColorTable
{
public:
    // The colour's index, appending it when it is new.
    int AddColor(TAlphaColor Clr);
    // Reads the colours of an RTF colour table ("{\colortbl ;\red255\green0\blue0;}"); answers,
    // per colour number of the text, the index it has here (an empty entry counts as black).
    QHash<int, int> LoadColors(const QString &ColorTableText);
    // "{\colortbl \red0\green0\blue0;...}", empty without colours.
    QString Text() const;
    int Count() const { return m_colorList.Count(); }

private:
    TStringList m_colorList;
};

class TRTFHeader
{
public:
    TFontTable FontTable;
    TColorTable ColorTable;
    int ViewKind = 4;
};

class TRTFEngine
{
public:
    TRTFEngine();
    ~TRTFEngine();

    QString AddFont(const TFont *AFont);
    QString AddFontName(const QString &FontName);
    void AddBold(bool Value);
    void AddItalic(bool Value);
    void AddUnderLine(bool Value);
    void AddStrikeOut(bool Value);
    // Half points.
    void AddFontSize(int Value);
    void AddText(const QString &T);
    // A paragraph end; inside a bullet list the next bullet.
    void AddNewLine();
    void AddTab();
    void AddParagraph(int LeftInd, int RightInd);
    void AddForeColor(TAlphaColor Clr);
    void AddHighLightColor(TAlphaColor Clr);
    void AddBackGroundColor(TAlphaColor Clr);
    void AddHAlignment(TTextAlign Align);
    void AddPageBreak();
    void AddSuperScript();
    void AddSubScript();
    void AddNormalScript();

    // Tables: StartTable, AddColumn per column, then per row StartRow, the cells' text with
    // NextCell between them and EndRow (or AddRow between rows), and EndTable.
    void StartTable(TTextAlign Align, bool WithBorders);
    void AddColumn(int ColWidth);
    void StartRow();
    void NextCell();
    void AddCellColor(TAlphaColor Clr);
    void EndRow();
    void AddRow();
    void ReDefColWidth();
    void EndTable();

    void StartBullet(const QString &FontName, int CharNo);
    void NextBullet();
    void EndBullet();

    void AddHyperLink(const QString &Link, const QString &Text, const TFont *AFont = nullptr);
    // The picture as a 16-colour bitmap in a one-record metafile; transparent pixels take Bkg.
    void AddBitmap(const TBitmap *ABmp, TAlphaColor Bkg);
    // Converts a small HTML subset into engine calls: B, I, U, S, SUB, SUP, BR, P (ALIGN,
    // INDENT), FONT (FACE, COLOR, SIZE), A (HREF), UL and LI, IMG (its ALT text); other tags
    // are skipped, text between tags is added.
    void AddHTML(const QString &S);
    // Merges an RTF document: its fonts and colours join this document's tables and its body is
    // appended with the font and colour numbers translated.
    void AddRTF(const QString &S);

    QString GetText() const;
    void GetBuffer(QString &Buffer, QString &FontTable, QString &ColorTable) const;
    void SaveToFile(const QString &FileName) const;
    void SaveToStream(QIODevice *St) const;

private:
    enum class TPieceKind { Control, ParagraphEnd, Alignment, Text, Table, ListItem };
    void Write(const QString &Piece, TPieceKind Kind);
    QString BorderGroup(bool Cell) const;
    QString AlignmentWord() const;
    QString FontSettings(const TFont *AFont);

    TRTFHeader m_header;
    bool m_newLine = true;
    bool m_previousKW = true;
    std::unique_ptr<TFont> m_font;
    QString m_text;
    bool m_startTable = false;
    int m_tableWidth = 0;
    bool m_startRow = false;
    bool m_bold = false;
    bool m_italic = false;
    bool m_underLine = false;
    TTextAlign m_hAlignment = TTextAlign::Leading;
    int m_fontSize = 12;
    TAlphaColor m_foreColor = 0xFF000000;
    bool m_strikeOut = false;
    bool m_startBullet = false;
    int m_bulletChar = 0;
    QString m_bulletFont;
    TTextAlign m_tableAlignment = TTextAlign::Leading;
    int m_currentCol = -1;
    int m_totalCol = 0;
    TStringList m_colColorList;
    QList<int> m_colRight;
    TAlphaColor m_highLightColor = 0;
    bool m_withBorders = false;
};

// The text escaped for RTF: backslash and braces, CR as "\par ", LF dropped, characters above
// 127 as "\u<signed code>?".
QString RtfEscape(const QString &T);
