/*
 * Holds the rules by which the editor colours text: character styles for comments, numbers, URLs
 * and highlights, and a collection of element styles for keywords, symbols, brackets and comments.
 * The styler does no colouring itself but answers questions about a piece of text, such as where a
 * comment starts or ends, by combining its own markers with those of the element styles. Keyword
 * lookups go through a cache in each element style that is built on first use and dropped when the
 * keywords change. Assign copies into the existing sub-objects, so two stylers never share one.
 */
#include "XMemoSyntaxStyler.h"

namespace {

// Characters up to U+0020 removed at both ends.
QString TrimControl(const QString &S)
{
    qsizetype b = 0, e = S.size();
    while (b < e && S.at(b).unicode() <= 32)
        ++b;
    while (e > b && S.at(e - 1).unicode() <= 32)
        --e;
    return S.mid(b, e - b);
}

// Delphi's Pos: 1-based first occurrence, 0 when absent or Sub is empty.
int Pos(const QString &Sub, const QString &S)
{
    if (Sub.isEmpty())
        return 0;
    // indexOf counts from 0 and gives -1 when nothing is found, so adding 1 yields both the
    // 1-based position and the 0 for absent.
    return int(S.indexOf(Sub)) + 1;
}

} // namespace

// --- TXCharStyle

void TXCharStyle::Set(TAlphaColor Text, TAlphaColor Bk, TFontStyles Style)
{
    m_textColor = Text;
    m_bkColor = Bk;
    m_style = Style;
}

void TXCharStyle::Assign(const TPersistent *Source)
{
    if (auto *s = qobject_cast<const TXCharStyle *>(Source))
        Set(s->m_textColor, s->m_bkColor, s->m_style);
}

// --- TXHintParameter

TXHintParameter::TXHintParameter(QObject *Owner) : TPersistent(Owner), m_parameters(new TStringList(this)) {}

void TXHintParameter::Assign(const TPersistent *Source)
{
    auto *s = qobject_cast<const TXHintParameter *>(Source);
    if (!s)
        return;
    m_textColor = s->m_textColor;
    m_bkColor = s->m_bkColor;
    m_start = s->m_start;
    m_end = s->m_end;
    m_delimiter = s->m_delimiter;
    m_writeDelimiter = s->m_writeDelimiter;
    m_classDelimiter = s->m_classDelimiter;
}

// --- TXRegionDefinition

void TXRegionDefinition::SetRegionEnd(const QString &Value) { m_regionEnd = TrimControl(Value); }
// Blanks at both ends are dropped and inner ones kept, so " end if " is stored as "end if".
void TXRegionDefinition::SetIdentifier(const QString &Value) { m_identifier = TrimControl(Value); }
void TXRegionDefinition::SetRegionStart(const QString &Value) { m_regionStart = TrimControl(Value); }

void TXRegionDefinition::Assign(const TPersistent *Source)
{
    auto *s = qobject_cast<const TXRegionDefinition *>(Source);
    if (!s) {
        TCollectionItem::Assign(Source);
        return;
    }
    m_regionType = s->m_regionType;
    m_regionEnd = s->m_regionEnd;
    m_identifier = s->m_identifier;
    m_regionStart = s->m_regionStart;
}

// --- TXElementStyle

TXElementStyle::TXElementStyle(TCollection *Collection)
    : TCollectionItem(Collection), m_keyWords(new TStringList(this)), m_font(new TFont(this))
{
    m_font->SetStyle({});
    m_font->SetSize(16);
    // Catches edits made directly on the keyword list, which do not pass SetKeyWords. A mode of -1
    // marks the cache as stale and the next lookup rebuilds it.
    m_keyWords->OnChange = [this](TStringList *) { m_keyCacheMode = -1; };
}

TXElementStyle::~TXElementStyle()
{
    // A style that is destroyed marks its collection as modified. The cast gives null for a style
    // without a collection or in one of another type, and nothing is marked then.
    if (auto *styles = qobject_cast<TXElementStyles *>(Collection()))
        styles->m_modified = true;
}

void TXElementStyle::SetKeyWords(TStringList *Value)
{
    m_keyWords->Assign(Value);
    m_keyCacheMode = -1;
    Changed();
}

void TXElementStyle::SetFont(TFont *Value)
{
    // Calls Changed even when the font is equal, unlike the setters below, which return early on
    // an equal value.
    m_font->Assign(Value);
    Changed();
}

void TXElementStyle::SetBGColor(TAlphaColor Value)
{
    if (Value == m_bgColor)
        return;
    m_bgColor = Value;
    Changed();
}

void TXElementStyle::SetStyleType(TStyleType Value)
{
    if (Value == m_styleType)
        return;
    m_styleType = Value;
    Changed();
}

void TXElementStyle::SetBracketStart(QChar Value)
{
    if (Value == m_bracketStart)
        return;
    m_bracketStart = Value;
    Changed();
}

void TXElementStyle::SetBracketEnd(QChar Value)
{
    if (Value == m_bracketEnd)
        return;
    m_bracketEnd = Value;
    Changed();
}

void TXElementStyle::SetSymbols(const QString &Value)
{
    if (Value == m_symbols)
        return;
    m_symbols = Value;
    Changed();
}

QString TXElementStyle::DisplayName() const
{
    // The info text serves as the name when there is one; otherwise the name of the base class is
    // used.
    return m_info.isEmpty() ? TCollectionItem::DisplayName() : m_info;
}

void TXElementStyle::Assign(const TPersistent *Source)
{
    auto *s = qobject_cast<const TXElementStyle *>(Source);
    if (!s)
        return;
    // Fields are copied directly and not through the setters, so this method makes no call to
    // Changed of its own.
    m_keyWords->Assign(s->m_keyWords);
    m_keyCacheMode = -1;
    m_font->Assign(s->m_font);
    m_bgColor = s->m_bgColor;
    m_styleType = s->m_styleType;
    m_bracketStart = s->m_bracketStart;
    m_bracketEnd = s->m_bracketEnd;
    m_symbols = s->m_symbols;
    m_info = s->m_info;
    m_fontColor = s->m_fontColor;
    m_commentLeft = s->m_commentLeft;
    m_commentRight = s->m_commentRight;
}

// Fills the lookup set and notes which comparison it was built for: 1 for case-sensitive, 0 for
// folded. Keywords "Begin" and "if" without case sensitivity give the set "begin", "if" and a
// greatest length of 5.
void TXElementStyle::BuildKeyCache(bool CaseSensitive) const
{
    m_keyCache.clear();
    m_maxKeyLength = 0;
    for (int i = 0; i < m_keyWords->Count(); ++i) {
        const QString k = m_keyWords->Get(i);
        m_maxKeyLength = std::max(m_maxKeyLength, int(k.size()));
        m_keyCache.insert(CaseSensitive ? k : k.toCaseFolded());
    }
    m_keyCacheMode = CaseSensitive ? 1 : 0;
}

bool TXElementStyle::HasKeyWord(const QString &Key, bool CaseSensitive) const
{
    // The set fits only one kind of comparison, so asking for the other rebuilds it. Callers that
    // keep switching pay for a rebuild each time.
    if (m_keyCacheMode != (CaseSensitive ? 1 : 0))
        BuildKeyCache(CaseSensitive);
    // A key longer than the longest keyword cannot match, so it is turned down before the cost of
    // folding and hashing.
    if (Key.size() > m_maxKeyLength)
        return false;
    return m_keyCache.contains(CaseSensitive ? Key : Key.toCaseFolded());
}

int TXElementStyle::MaxKeyWordLength() const
{
    // Lengths are taken from the keywords before folding, so a cache built for either comparison
    // gives the same answer and only a stale one needs rebuilding.
    if (m_keyCacheMode < 0)
        BuildKeyCache(m_keyWords->CaseSensitive());
    return m_maxKeyLength;
}

// --- TXElementStyles

TXElementStyle *TXElementStyles::StyleAt(int Index) const
{
    if (Index < 0 || Index >= Count())
        return nullptr;
    return Items(Index);
}

bool TXElementStyles::IsWordBoundary(QChar Ch) const
{
    // Only characters named by a symbol or bracket style count here. A space is not a boundary
    // unless one of these styles lists it, so callers must handle blanks themselves.
    for (TCollectionItem *item : ItemList()) {
        auto *s = static_cast<TXElementStyle *>(item);
        if (s->StyleType() == TStyleType::stSymbol && s->Symbols().contains(Ch))
            return true;
        if (s->StyleType() == TStyleType::stBracket && (Ch == s->BracketEnd() || Ch == s->BracketStart()))
            return true;
    }
    return false;
}

// --- TXMemoSyntaxStyler

TXMemoSyntaxStyler::TXMemoSyntaxStyler(TComponent *AOwner)
    : TComponent(AOwner),
      m_allStyles(new TXElementStyles(this)),
      m_commentStyle(new TXCharStyle(this)),
      m_numberStyle(new TXCharStyle(this)),
      m_urlStyle(new TXCharStyle(this)),
      m_listAuto(new TStringList(this)),
      m_hintParameter(new TXHintParameter(this)),
      m_regionDefinitions(new TXRegionDefinitions(this)),
      m_highlightStyle(new TXCharStyle(this))
{
    // Colours are written alpha first, so 0xFFC0C0C0 is an opaque light grey, and a background of
    // 0 has zero alpha, which makes it fully transparent.
    m_commentStyle->Set(0xFFC0C0C0, 0, {TFontStyle::fsItalic});
    m_numberStyle->Set(0xFF000080, 0, {TFontStyle::fsBold});
    m_urlStyle->Set(0xFF0000FF, 0, {TFontStyle::fsUnderline});
    m_highlightStyle->Set(0xFFFFFFFF, 0xFF008000, {});
}

TXMemoSyntaxStyler::~TXMemoSyntaxStyler() = default;

void TXMemoSyntaxStyler::SetCharStyle(int Index, TXCharStyle *Value)
{
    // Only 1 to 3 are valid; any other index is ignored without an error. The highlight style has
    // no index here.
    switch (Index) {
    case 1: m_commentStyle->Assign(Value); break;
    case 2: m_numberStyle->Assign(Value); break;
    case 3: m_urlStyle->Assign(Value); break;
    default: break;
    }
}

void TXMemoSyntaxStyler::Assign(const TPersistent *Source)
{
    auto *s = qobject_cast<const TXMemoSyntaxStyler *>(Source);
    if (!s)
        return;
    m_description = s->m_description;
    m_filter = s->m_filter;
    m_defaultExtension = s->m_defaultExtension;
    m_extensions = s->m_extensions;
    m_stylerName = s->m_stylerName;
    m_blockStart = s->m_blockStart;
    m_blockEnd = s->m_blockEnd;
    m_lineComment = s->m_lineComment;
    m_literal = s->m_literal;
    m_multiCommentLeft = s->m_multiCommentLeft;
    m_multiCommentRight = s->m_multiCommentRight;
    // The collection and the style objects copy by value through their own Assign, so later edits
    // to the source do not reach this styler.
    m_allStyles->Assign(s->m_allStyles);
    m_commentStyle->Assign(s->m_commentStyle);
    m_numberStyle->Assign(s->m_numberStyle);
    m_urlStyle->Assign(s->m_urlStyle);
    m_listAuto->Assign(s->m_listAuto);
    m_hintParameter->Assign(s->m_hintParameter);
    m_numericChars = s->m_numericChars;
    m_hexIdentifier = s->m_hexIdentifier;
    m_escapeChar = s->m_escapeChar;
    m_highlightStyle->Assign(s->m_highlightStyle);
}

void TXMemoSyntaxStyler::Loaded()
{
    // A text without AllStyles leaves the constructor's element styles; one with AllStyles has
    // replaced them already (the reader clears a collection before it reads its items).
    TComponent::Loaded();
}

bool TXMemoSyntaxStyler::HasMultiLineComments() const
{
    // Both markers of a pair must be set. A left marker without a right one does not count, either
    // here or in the element styles below.
    if (!m_multiCommentLeft.isEmpty() && !m_multiCommentRight.isEmpty())
        return true;
    for (TCollectionItem *item : m_allStyles->ItemList()) {
        auto *s = static_cast<TXElementStyle *>(item);
        if (s->StyleType() == TStyleType::stComment && !s->CommentLeft().isEmpty() && !s->CommentRight().isEmpty())
            return true;
    }
    return false;
}

namespace {

// Gives the 1-based position of the leftmost comment marker found in W, or 0 if none is found. Len
// receives that marker's length and is left untouched when the result is 0, so callers must check
// the result first.
int FindComment(const TXMemoSyntaxStyler &Styler, const QString &W, int &Len, bool Start)
{
    int result = 0;
    int best = int(W.size());
    const QString multi = Start ? Styler.MultiCommentLeft() : Styler.MultiCommentRight();
    // The styler's own marker is tried first and sets the position that the element styles have to
    // beat.
    if (const int p = Pos(multi, W); p > 0) {
        result = p;
        best = p;
        Len = int(multi.size());
    }
    for (TCollectionItem *item : Styler.AllStyles()->ItemList()) {
        auto *s = static_cast<TXElementStyle *>(item);
        if (s->StyleType() != TStyleType::stComment)
            continue;
        const QString marker = Start ? s->CommentLeft() : s->CommentRight();
        const int q = Pos(marker, W);
        // With "{" as the styler's marker and "(*" in an element style, the text "x (* {" gives 6
        // first and then 3, so the result is 3 and Len is 2. The strict comparison lets the
        // earlier candidate win a tie.
        if (q > 0 && q < best) {
            result = q;
            best = q;
            Len = int(marker.size());
        }
    }
    return result;
}

} // namespace

int TXMemoSyntaxStyler::FindCommentStart(const QString &W, int &Len) const
{
    return FindComment(*this, W, Len, true);
}

int TXMemoSyntaxStyler::FindCommentEnd(const QString &W, int &Len) const
{
    return FindComment(*this, W, Len, false);
}

QString TXMemoSyntaxStyler::SymbolSet() const
{
    // Joins the symbols in collection order without removing repeats: styles with ";" and ";,"
    // give ";;,". This suits membership tests, not counting.
    QString set;
    for (TCollectionItem *item : m_allStyles->ItemList()) {
        auto *s = static_cast<TXElementStyle *>(item);
        if (s->StyleType() == TStyleType::stSymbol)
            set += s->Symbols();
    }
    return set;
}
