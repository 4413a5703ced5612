#pragma once
// The syntax styler model of the code editor: what a styler tells the editor about colouring
// its text. A styler (TXMemoSyntaxStyler) holds an ordered list of element styles (keyword
// lists, quote pairs, symbol sets, comment pairs), the line-comment and block-comment markers,
// four character styles (comments, numbers, links, highlighted text), the literal (escape)
// character used inside quotes and descriptive data. The seven ready stylers derive from it
// (XMemoSyntaxes.h); the base class publishes nothing, each descendant publishes its data.
//
// Element styles are scanned from index 0 upward by the tokenizer, so earlier styles win; the
// position of an element style in AllStyles is the style index that token states carry.
//
// A styler is not owned by the editors that use it: hosts create it (usually with no owner),
// hand it to the editor's SyntaxStyles and free it. Property writes copy the given objects and
// notify nobody; an editor shows a change at its next repaint. UI thread only.
#include "Collection.h"
#include "Component.h"
#include "Font.h"
#include "Strings.h"
#include "UiTypes.h"
#include <QSet>

namespace XSynTypes {
Q_NAMESPACE
enum class TStyleType { stKeyword, stBracket, stSymbol, stComment };
Q_ENUM_NS(TStyleType)
enum class TRegionType { rtOpen, rtClosed, rtFile, rtIgnore };
Q_ENUM_NS(TRegionType)
} // namespace XSynTypes
using XSynTypes::TRegionType;
using XSynTypes::TStyleType;

// A colour pair and a font style for one kind of text (comments, numbers, links, highlights).
class TXCharStyle : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(quint32 TextColor READ TextColor WRITE SetTextColor)
    Q_PROPERTY(quint32 BkColor READ BkColor WRITE SetBkColor)
    Q_PROPERTY(TFontStyles Style READ Style WRITE SetStyle)
public:
    explicit TXCharStyle(QObject *Owner = nullptr) : TPersistent(Owner) {}

    TAlphaColor TextColor() const { return m_textColor; }
    void SetTextColor(TAlphaColor Value) { m_textColor = Value; }
    // Kept and copied; painted under the text of the runs that use this style.
    TAlphaColor BkColor() const { return m_bkColor; }
    void SetBkColor(TAlphaColor Value) { m_bkColor = Value; }
    TFontStyles Style() const { return m_style; }
    void SetStyle(TFontStyles Value) { m_style = Value; }

    void Set(TAlphaColor Text, TAlphaColor Bk, TFontStyles Style);
    // Copies the three values from another character style; other sources are ignored.
    void Assign(const TPersistent *Source) override;

private:
    TAlphaColor m_textColor = 0;
    TAlphaColor m_bkColor = 0;
    TFontStyles m_style;
};

// Settings of a parameter hint for calls. Stored and copied; nothing in the editor reads them.
class TXHintParameter : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(quint32 TextColor READ TextColor WRITE SetTextColor)
    Q_PROPERTY(quint32 BkColor READ BkColor WRITE SetBkColor)
    Q_PROPERTY(QChar HintCharStart READ HintCharStart WRITE SetHintCharStart)
    Q_PROPERTY(QChar HintCharEnd READ HintCharEnd WRITE SetHintCharEnd)
    Q_PROPERTY(QChar HintCharDelimiter READ HintCharDelimiter WRITE SetHintCharDelimiter)
    Q_PROPERTY(TStringList *Parameters READ Parameters WRITE SetParameters)
    Q_PROPERTY(QChar HintCharWriteDelimiter READ HintCharWriteDelimiter WRITE SetHintCharWriteDelimiter)
    Q_PROPERTY(QChar HintClassDelimiter READ HintClassDelimiter WRITE SetHintClassDelimiter)
public:
    explicit TXHintParameter(QObject *Owner = nullptr);

    TAlphaColor TextColor() const { return m_textColor; }
    void SetTextColor(TAlphaColor Value) { m_textColor = Value; }
    TAlphaColor BkColor() const { return m_bkColor; }
    void SetBkColor(TAlphaColor Value) { m_bkColor = Value; }
    QChar HintCharStart() const { return m_start; }
    void SetHintCharStart(QChar Value) { m_start = Value; }
    QChar HintCharEnd() const { return m_end; }
    void SetHintCharEnd(QChar Value) { m_end = Value; }
    QChar HintCharDelimiter() const { return m_delimiter; }
    void SetHintCharDelimiter(QChar Value) { m_delimiter = Value; }
    TStringList *Parameters() const { return m_parameters; }
    // Copies the given list.
    void SetParameters(TStringList *Value) { m_parameters->Assign(Value); }
    QChar HintCharWriteDelimiter() const { return m_writeDelimiter; }
    void SetHintCharWriteDelimiter(QChar Value) { m_writeDelimiter = Value; }
    QChar HintClassDelimiter() const { return m_classDelimiter; }
    void SetHintClassDelimiter(QChar Value) { m_classDelimiter = Value; }

    // Copies the five characters and the two colours (not Parameters) from another hint
    // parameter; other sources are ignored.
    void Assign(const TPersistent *Source) override;

private:
    TAlphaColor m_textColor = 0xFF000000;
    TAlphaColor m_bkColor = 0xFFFFFF00;
    QChar m_start = u'(';
    QChar m_end = u')';
    QChar m_delimiter = u';';
    TStringList *m_parameters;
    QChar m_writeDelimiter = u',';
    QChar m_classDelimiter = u'.';
};

// A collection whose items can be deleted by index (TCollection::Delete).
class TXBaseCollection : public TCollection
{
    Q_OBJECT
public:
    TXBaseCollection(TItemClass ItemClass, QObject *Owner = nullptr) : TCollection(ItemClass, Owner) {}
};

// A named foldable region of source text. Stored and copied; the editor does not fold.
class TXRegionDefinition : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(XSynTypes::TRegionType RegionType READ RegionType WRITE SetRegionType)
    Q_PROPERTY(QString RegionEnd READ RegionEnd WRITE SetRegionEnd)
    Q_PROPERTY(QString Identifier READ Identifier WRITE SetIdentifier)
    Q_PROPERTY(QString RegionStart READ RegionStart WRITE SetRegionStart)
    Q_PROPERTY(bool ShowComments READ ShowComments WRITE SetShowComments)
public:
    explicit TXRegionDefinition(TCollection *Collection = nullptr) : TCollectionItem(Collection) {}

    TRegionType RegionType() const { return m_regionType; }
    void SetRegionType(TRegionType Value) { m_regionType = Value; }
    // The three texts are stored trimmed (characters up to U+0020 removed at both ends).
    QString RegionEnd() const { return m_regionEnd; }
    void SetRegionEnd(const QString &Value);
    QString Identifier() const { return m_identifier; }
    void SetIdentifier(const QString &Value);
    QString RegionStart() const { return m_regionStart; }
    void SetRegionStart(const QString &Value);
    bool ShowComments() const { return m_showComments; }
    void SetShowComments(bool Value) { m_showComments = Value; }

    // Copies RegionType, RegionEnd, Identifier and RegionStart (not ShowComments) from another
    // region definition; any other source raises EConvertError as for unrelated classes.
    void Assign(const TPersistent *Source) override;

private:
    TRegionType m_regionType = TRegionType::rtClosed;
    QString m_regionEnd;
    QString m_identifier;
    QString m_regionStart;
    bool m_showComments = false;
};

class TXRegionDefinitions : public TXBaseCollection
{
    Q_OBJECT
public:
    // Component is the styler that made the collection; it is reported as the owner.
    explicit TXRegionDefinitions(TPersistent *Component = nullptr)
        : TXBaseCollection(ItemClassOf<TXRegionDefinition>(), Component), m_component(Component) {}

    TXRegionDefinition *Add() { return static_cast<TXRegionDefinition *>(TCollection::Add()); }
    TXRegionDefinition *Insert(int Index) { return static_cast<TXRegionDefinition *>(TCollection::Insert(Index)); }
    TXRegionDefinition *Items(int Index) const { return static_cast<TXRegionDefinition *>(TCollection::Items(Index)); }
    TPersistent *GetOwner() const override { return m_component; }

private:
    TPersistent *m_component;
};

class TXElementStyles;

// One element of a styler: a keyword list (stKeyword), a quote pair (stBracket), a symbol set
// (stSymbol) or a comment pair (stComment). Keyword, quote and symbol tokens are painted with
// FontColor and the style of Font; comment text with the styler's CommentStyle.
class TXElementStyle : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(TStringList *KeyWords READ KeyWords WRITE SetKeyWords)
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(quint32 BGColor READ BGColor WRITE SetBGColor)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(XSynTypes::TStyleType StyleType READ StyleType WRITE SetStyleType)
    Q_PROPERTY(QChar BracketStart READ BracketStart WRITE SetBracketStart)
    Q_PROPERTY(QChar BracketEnd READ BracketEnd WRITE SetBracketEnd)
    Q_PROPERTY(QString Symbols READ Symbols WRITE SetSymbols)
    Q_PROPERTY(quint32 FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(QString CommentLeft READ CommentLeft WRITE SetCommentLeft)
    Q_PROPERTY(QString CommentRight READ CommentRight WRITE SetCommentRight)
public:
    explicit TXElementStyle(TCollection *Collection = nullptr);
    // Marks the owning collection modified.
    ~TXElementStyle() override;

    TStringList *KeyWords() const { return m_keyWords; }
    void SetKeyWords(TStringList *Value);
    // Only its Style is used when painting; size 16 after construction.
    TFont *Font() const { return m_font; }
    void SetFont(TFont *Value);
    TAlphaColor BGColor() const { return m_bgColor; }
    void SetBGColor(TAlphaColor Value);
    QString Info() const { return m_info; }
    void SetInfo(const QString &Value) { m_info = Value; }
    TStyleType StyleType() const { return m_styleType; }
    void SetStyleType(TStyleType Value);
    QChar BracketStart() const { return m_bracketStart; }
    void SetBracketStart(QChar Value);
    QChar BracketEnd() const { return m_bracketEnd; }
    void SetBracketEnd(QChar Value);
    QString Symbols() const { return m_symbols; }
    void SetSymbols(const QString &Value);
    TAlphaColor FontColor() const { return m_fontColor; }
    void SetFontColor(TAlphaColor Value) { m_fontColor = Value; }
    QString CommentLeft() const { return m_commentLeft; }
    void SetCommentLeft(const QString &Value) { m_commentLeft = Value; }
    QString CommentRight() const { return m_commentRight; }
    void SetCommentRight(const QString &Value) { m_commentRight = Value; }

    // Info when set, else the default display name.
    QString DisplayName() const override;
    void Assign(const TPersistent *Source) override;

    // True when KeyWords holds Key, compared as the list compares with the given case rule.
    // Answered from a set built on first use and rebuilt after the list changes, so that the
    // tokenizer's look-up does not walk the list for every word.
    bool HasKeyWord(const QString &Key, bool CaseSensitive) const;
    // Length of the longest keyword (no keyword is longer; a longer word is never one).
    int MaxKeyWordLength() const;

private:
    void BuildKeyCache(bool CaseSensitive) const;

    TStringList *m_keyWords;
    TFont *m_font;
    TAlphaColor m_bgColor = 0;
    QString m_info;
    TStyleType m_styleType = TStyleType::stKeyword;
    QChar m_bracketStart;
    QChar m_bracketEnd;
    QString m_symbols;
    TAlphaColor m_fontColor = 0xFF000000;
    QString m_commentLeft;
    QString m_commentRight;

    mutable QSet<QString> m_keyCache;
    mutable int m_keyCacheMode = -1; // -1 none, 0 case-insensitive, 1 case-sensitive
    mutable int m_maxKeyLength = -1;
};

class TXElementStyles : public TOwnedCollection
{
    Q_OBJECT
public:
    explicit TXElementStyles(QObject *Owner = nullptr) : TOwnedCollection(Owner, ItemClassOf<TXElementStyle>()) {}

    TXElementStyle *Add() { return static_cast<TXElementStyle *>(TCollection::Add()); }
    TXElementStyle *Insert(int Index) { return static_cast<TXElementStyle *>(TCollection::Insert(Index)); }
    TXElementStyle *Items(int Index) const { return static_cast<TXElementStyle *>(TCollection::Items(Index)); }
    // The style at Index, or nullptr when Index names none.
    TXElementStyle *StyleAt(int Index) const;

    // True once any element style of the collection was destroyed (Clear included).
    bool Modified() const { return m_modified; }
    void Init() { m_modified = true; }

    // True when an stSymbol style holds Ch in its Symbols, or an stBracket style has Ch as its
    // start or end character.
    bool IsWordBoundary(QChar Ch) const;

private:
    friend class TXElementStyle;
    bool m_modified = false;
};

class TXMemoSyntaxStyler : public TComponent
{
    Q_OBJECT
public:
    explicit TXMemoSyntaxStyler(TComponent *AOwner = nullptr);
    ~TXMemoSyntaxStyler() override;

    TXElementStyles *AllStyles() const { return m_allStyles; }
    void SetAllStyles(TXElementStyles *Value) { m_allStyles->Assign(Value); }
    QString LineComment() const { return m_lineComment; }
    void SetLineComment(const QString &Value) { m_lineComment = Value; }
    QString MultiCommentLeft() const { return m_multiCommentLeft; }
    void SetMultiCommentLeft(const QString &Value) { m_multiCommentLeft = Value; }
    QString MultiCommentRight() const { return m_multiCommentRight; }
    void SetMultiCommentRight(const QString &Value) { m_multiCommentRight = Value; }
    TXCharStyle *CommentStyle() const { return m_commentStyle; }
    void SetCommentStyle(TXCharStyle *Value) { SetCharStyle(1, Value); }
    TXCharStyle *NumberStyle() const { return m_numberStyle; }
    void SetNumberStyle(TXCharStyle *Value) { SetCharStyle(2, Value); }
    TXCharStyle *URLStyle() const { return m_urlStyle; }
    void SetURLStyle(TXCharStyle *Value) { SetCharStyle(3, Value); }
    TStringList *AutoCompletion() const { return m_listAuto; }
    void SetAutoCompletion(TStringList *Value) { m_listAuto->Assign(Value); }
    TXHintParameter *HintParameter() const { return m_hintParameter; }
    void SetHintParameter(TXHintParameter *Value) { m_hintParameter->Assign(Value); }
    QString NumericChars() const { return m_numericChars; }
    QString HexIdentifier() const { return m_hexIdentifier; }
    void SetHexIdentifier(const QString &Value) { m_hexIdentifier = Value; }
    QString BlockEnd() const { return m_blockEnd; }
    void SetBlockEnd(const QString &Value) { m_blockEnd = Value; }
    QString BlockStart() const { return m_blockStart; }
    void SetBlockStart(const QString &Value) { m_blockStart = Value; }
    // Its first character is the literal (escape) character inside quotes.
    QString Literal() const { return m_literal; }
    void SetLiteral(const QString &Value) { m_literal = Value; }
    QString Filter() const { return m_filter; }
    void SetFilter(const QString &Value) { m_filter = Value; }
    QString DefaultExtension() const { return m_defaultExtension; }
    void SetDefaultExtension(const QString &Value) { m_defaultExtension = Value; }
    QString Extensions() const { return m_extensions; }
    void SetExtensions(const QString &Value) { m_extensions = Value; }
    QString Description() const { return m_description; }
    void SetDescription(const QString &Value) { m_description = Value; }
    QString StylerName() const { return m_stylerName; }
    void SetStylerName(const QString &Value) { m_stylerName = Value; }
    TXRegionDefinitions *RegionDefinitions() const { return m_regionDefinitions; }
    void SetRegionDefinitions(TXRegionDefinitions *Value) { m_regionDefinitions->Assign(Value); }
    // One character, U+00FF after construction.
    QString EscapeChar() const { return m_escapeChar; }
    TXCharStyle *HighlightStyle() const { return m_highlightStyle; }
    void SetHighlightStyle(TXCharStyle *Value) { m_highlightStyle->Assign(Value); }

    // Shared write accessor of CommentStyle (1), NumberStyle (2) and URLStyle (3): copies
    // Value; other indexes do nothing.
    virtual void SetCharStyle(int Index, TXCharStyle *Value);

    // Copies everything but RegionDefinitions and Version from another styler; other sources
    // are ignored.
    void Assign(const TPersistent *Source) override;
    // Keeps the element styles as they were read (or as the constructor made them when the text
    // holds none).
    void Loaded() override;

    // Comment markers. HasMultiLineComments: both block markers are set, or an stComment style
    // has both of its markers. FindCommentStart (W, Len): the 1-based position in W of a comment
    // opener, 0 when none: the block opener's first occurrence, taken over by the CommentLeft of
    // an stComment style that occurs earlier (strictly before the best position so far, which is
    // the length of W when there is no block opener). Len is the opener's length.
    // FindCommentEnd does the same with the closers.
    bool HasMultiLineComments() const;
    int FindCommentStart(const QString &W, int &Len) const;
    int FindCommentEnd(const QString &W, int &Len) const;

    // The symbol characters of every stSymbol style, joined in index order.
    QString SymbolSet() const;

private:
    TXElementStyles *m_allStyles;
    QString m_lineComment;
    QString m_multiCommentLeft;
    QString m_multiCommentRight;
    TXCharStyle *m_commentStyle;
    TXCharStyle *m_numberStyle;
    TXCharStyle *m_urlStyle;
    TStringList *m_listAuto;
    TXHintParameter *m_hintParameter;
    QString m_numericChars = QStringLiteral("+-.0123456789");
    QString m_hexIdentifier;
    QString m_blockEnd;
    QString m_blockStart;
    QString m_literal;
    QString m_filter;
    QString m_defaultExtension;
    QString m_extensions;
    QString m_description;
    QString m_stylerName;
    TXRegionDefinitions *m_regionDefinitions;
    QString m_escapeChar = QString(QChar(0x00FF));
    TXCharStyle *m_highlightStyle;
};
