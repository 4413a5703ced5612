/*
 * Fills a newly constructed styler with the data of one language: names and file filters, comment
 * markers, keyword lists, quotes, symbols and, for Pascal and C#, named regions. The base
 * constructor runs first, so the collections and style objects already exist when a constructor
 * body here writes through them. SetIdentity and SetSyntax store plain settings, while the Add
 * helpers append to AllStyles and RegionDefinitions. The order of the appending calls matters,
 * because position in AllStyles decides which style wins. Word lists and symbol sets are
 * file-level constants, some used by several stylers, so one edit can change more than one
 * language.
 */
#include "XMemoSyntaxes.h"

namespace {

// Must stay above the symbol sets: constants in one source file are initialised in the order they
// are written, and each set is built by appending this one. Putting CR and LF in a set makes
// IsWordBoundary true for line ends as well as for visible symbols.
const QString CrLf = QStringLiteral("\r\n");
// Symbol sets, each followed by CR and LF.
const QString SetA = QStringLiteral(" ,;:.(){}[]=+-*/^%<>#") + CrLf;
const QString SetB = QStringLiteral(" ,;:.(){}[]=-*/^%<>#") + CrLf;
// Unlike the other two sets this one has no '#', so with it IsWordBoundary('#') is false. The C#
// styler uses it together with keywords that begin with that character, such as "#region"; adding
// '#' here would turn their first character into a boundary.
const QString SetC = QStringLiteral(" ,;:.()[]=-*/^%&^<>|!~") + CrLf;

// Braces matter here: this builds a set holding one flag, the same type that an empty {} gives
// when a caller wants plain text.
const TFontStyles Bold{TFontStyle::fsBold};

// Filled by position from a braced list. Every member is a QString, so two swapped entries still
// compile and simply land in the wrong setting; keep the order of the members and of all the
// constructor calls in step.
struct TIdentity
{
    QString Version, Description, StylerName, Filter, DefaultExtension, Extensions;
};

// Also filled by position. A language without one of these settings passes QString() as a
// placeholder, as Pascal does for Literal, so that the entries after it keep their places.
struct TSyntax
{
    QString LineComment, MultiLeft, MultiRight, BlockStart, BlockEnd, Literal, HexIdentifier;
};

// Version comes in as a reference because the base styler has no setter for it: each constructor
// passes its own m_version, and the other five values go through the base setters.
void SetIdentity(TXMemoSyntaxStyler *S, QString &Version, const TIdentity &Id)
{
    Version = Id.Version;
    S->SetDescription(Id.Description);
    S->SetStylerName(Id.StylerName);
    S->SetFilter(Id.Filter);
    S->SetDefaultExtension(Id.DefaultExtension);
    S->SetExtensions(Id.Extensions);
}

// The syntax settings and the character styles every built-in styler shares.
void SetSyntax(TXMemoSyntaxStyler *S, const TSyntax &Syn)
{
    S->SetLineComment(Syn.LineComment);
    S->SetMultiCommentLeft(Syn.MultiLeft);
    S->SetMultiCommentRight(Syn.MultiRight);
    // Changes the character style objects the styler already holds instead of replacing them.
    // Colours are alpha, red, green, blue: 0xFF000080 is opaque dark blue, and the background 0
    // has alpha 0, so it is fully transparent. URLStyle and HighlightStyle are not touched here.
    S->CommentStyle()->Set(0xFF000080, 0, {TFontStyle::fsItalic});
    S->NumberStyle()->Set(0xFFFF00FF, 0, Bold);
    S->SetBlockStart(Syn.BlockStart);
    S->SetBlockEnd(Syn.BlockEnd);
    S->SetLiteral(Syn.Literal);
    S->SetHexIdentifier(Syn.HexIdentifier);
}

// Appends one keyword style, so a word present in two lists takes the colour of the list added
// first. One style carries a single colour and font style, which is why differently coloured
// groups need separate calls.
void AddKeywords(TXMemoSyntaxStyler *S, const QString &Info, TAlphaColor Color, TFontStyles Style,
                 const QStringList &Words)
{
    TXElementStyle *e = S->AllStyles()->Add();
    e->SetInfo(Info);
    e->SetFontColor(Color);
    e->Font()->SetStyle(Style);
    e->SetStyleType(TStyleType::stKeyword);
    e->KeyWords()->SetStringList(Words);
}

// Uses the same character to open and close the quoted text. Both ends also count as word
// boundaries, since IsWordBoundary checks the start and end characters of stBracket styles.
void AddQuote(TXMemoSyntaxStyler *S, const QString &Info, TAlphaColor Color, QChar Quote)
{
    TXElementStyle *e = S->AllStyles()->Add();
    e->SetInfo(Info);
    e->SetFontColor(Color);
    e->SetStyleType(TStyleType::stBracket);
    e->SetBracketStart(Quote);
    e->SetBracketEnd(Quote);
}

// The text is a set of single characters, not a list of operators: "<>" adds '<' and '>'
// separately. SymbolSet later joins the sets of all stSymbol styles in index order.
void AddSymbols(TXMemoSyntaxStyler *S, TAlphaColor Color, const QString &Symbols)
{
    TXElementStyle *e = S->AllStyles()->Add();
    e->SetInfo(QStringLiteral("Symbols Delimiters"));
    e->SetFontColor(Color);
    e->SetStyleType(TStyleType::stSymbol);
    e->SetSymbols(Symbols);
}

// The quote and symbol rows most stylers share.
void AddQuotesAndSymbols(TXMemoSyntaxStyler *S, TAlphaColor QuoteColor, TAlphaColor SymbolColor, const QString &Symbols)
{
    AddQuote(S, QStringLiteral("Simple Quote"), QuoteColor, u'\'');
    AddQuote(S, QStringLiteral("Double Quote"), QuoteColor, u'"');
    AddSymbols(S, SymbolColor, Symbols);
}

// Identifier need not be unique: Pascal adds "procedure" twice, once ending at "end" and once at
// "forward". The three texts are trimmed by their setters, and an empty start or end is stored as
// given. ShowComments keeps its default of false.
void AddRegion(TXMemoSyntaxStyler *S, const QString &Identifier, const QString &Start, const QString &End, TRegionType Type)
{
    TXRegionDefinition *r = S->RegionDefinitions()->Add();
    r->SetIdentifier(Identifier);
    r->SetRegionStart(Start);
    r->SetRegionEnd(End);
    r->SetRegionType(Type);
}

// Words are stored in upper case, so "begin" matches "BEGIN" only when HasKeyWord is called with
// CaseSensitive false. The longest entries, such as "RESOURCESTRING", have 14 characters, which is
// the value MaxKeyWordLength gives for this list.
const QStringList PascalWords{
    "UNIT", "INTERFACE", "IMPLEMENTATION", "USES", "CONST", "PROGRAM", "PRIVATE", "PUBLIC", "PUBLISHED",
    "PROTECTED", "PROPERTY", "FUNCTION", "FINALISE", "INITIALISE", "VAR", "BEGIN", "WITH", "END", "FOR", "TO",
    "DO", "NOT", "IF", "THEN", "ELSE", "TYPE", "WHILE", "REPEAT", "UNTIL", "BREAK", "CONTINUE", "VIRTUAL",
    "OVERRIDE", "DEFAULT", "CLASS", "STORED", "INHERITED", "PROCEDURE", "CONSTRUCTOR", "DESTRUCTOR", "FINALLY",
    "RAISE", "STRING", "TRY", "EXCEPT", "STDCALL", "CDECL", "PASCAL", "NIL", "CASE", "REINTRODUCE", "PACKED",
    "RECORD", "MESSAGE", "IN", "IS", "SHL", "SHR", "MOD", "DIV", "XOR", "OR", "AND", "OF", "SET", "DOWNTO",
    "EXPORTS", "LIBRARY", "AS", "ASM", "DYNAMIC", "OBJECT", "THREADVAR", "FILE", "ABSTRACT", "OVERLOAD",
    "ASSEMBLER", "ABSOLUTE", "AUTOMATED", "EXTERNAL", "REGISTER", "DISPINTERFACE", "RESOURCESTRING", "NEAR",
    "FAR", "LABEL", "OUT", "SAFECALL", "DISPID", "ARRAY", "INLINE", "FORWARD", "PLATFORM", "DEPRECATED",
    "RESULT"};

const QStringList BasicWords{
    "ALIAS", "ALL", "AND", "AS", "ATTACH", "AUTO", "AUTOX", "CALL", "CASE", "CFUNCTION", "CLEAR", "DCOMPLEX",
    "DEC", "DECLARE", "DEFAULT", "DIM", "DO", "DOUBLE", "EACH", "ELSE", "ELSEIF", "END", "ENDIF", "ERROR",
    "EXIT", "EXPLICIT", "EXPORT", "EXTERNAL", "FALSE", "FINALLY", "FOR", "FOR NEXT", "FUNCADDR", "FUNCTION",
    "GIANT", "GOADDR", "GOSUB", "GOTO", "IF", "IFF", "IFT", "IFZ", "IMPORT", "IN", "INC", "INTERNAL", "IS",
    "LIBRARYS", "LOOP", "MOD", "MODULE", "NEXT", "NEW", "NOT", "NOTHING", "OFF", "ON", "OPTION", "OR", "PRINT",
    "PROGRAM", "PROTECTED", "PUBLIC", "QUIT", "READ", "REDIM", "RETURN", "SBYTE", "SCOMPLEX", "SELECT",
    "SHARED", "SFUNCTION", "SHARED", "SINGLE", "SLONG", "SSHORT", "STATIC", "STEP", "STOP", "STRING", "SUB",
    "SUBADDR", "SWAP", "THEN", "TO", "TRUE", "TRY", "TYPE", "TYPEOF", "UBYTE", "ULONG", "UNION", "UNTIL",
    "USHORT", "VERSION", "VOID", "WHEN", "WHILE", "WRITE", "XLONG", "XOR"};

const QStringList CSharpWords{
    "NAMESPACE", "USING", "GET", "SET", "PRIVATE", "PUBLIC", "INTERNAL", "TYPEOF", "TYPE", "INTERFACE",
    "DELEGATE", "EVENT", "IF", "ELSE", "SWITCH", "CASE", "DEFAULT", "DO", "WHILE", "FOR", "FOREACH", "BREAK",
    "CONTINUE", "RETURN", "THROW", "CATCH", "TRY", "FINALLY", "CHECKED", "UNCHECKED", "LOCK", "THIS", "VALUE",
    "TRUE", "FALSE", "NULL", "CLASS", "STRUCT", "STATIC", "VOID", "UNSAFE", "INT", "BOOL", "STRING", "OBJECT",
    "SBYTE", "SHORT", "LONG", "USHORT", "UBYTE", "UINT", "ULONG", "FLOAT", "DOUBLE", "CHAR", "DECIMAL", "ENUM",
    "IMPLEMENTATION", "CONST", "PROGRAM", "PUBLISHED", "PROTECTED", "SEALED", "PROPERTY", "FUNCTION", "PARAMS",
    "REF", "BASE", "EXTERN", "OPERATOR", "GOTO", "NOT", "TO", "IS", "EXPLICIT", "IMPLICIT", "ABSTRACT",
    "VIRTUAL", "OVERRIDE", "READONLY", "DEFAULT", "FIXED"};

// Kept apart from CSharpWords so that region markers and conditional directives can each have
// their own colour. Unlike the main list these are in lower case and include the leading '#'.
const QStringList CSharpRegionWords{"#region", "#endregion"};
const QStringList CSharpDefineWords{"#if", "#else", "#endif", "#define", "#undef", "#error", "#warning", "#line"};

// Used by both the Java and the HTML styler, so a word added or removed here changes the colouring
// of both.
const QStringList JavaWords{
    "NAMESPACE", "USING", "PRIVATE", "PUBLIC", "TYPEOF", "TYPE", "INTERFACE", "EVENT", "IF", "ELSE", "SWITCH",
    "CASE", "DEFAULT", "DO", "WHILE", "FOR", "FOREACH", "BREAK", "CONTINUE", "RETURN", "THROW", "CATCH", "TRY",
    "FINALLY", "THIS", "VALUE", "TRUE", "FALSE", "NULL", "CLASS", "STRUCT", "STATIC", "VOID", "INT", "BOOL",
    "STRING", "OBJECT", "SHORT", "LONG", "USHORT", "UBYTE", "UINT", "ULONG", "FLOAT", "DOUBLE", "CHAR",
    "DECIMAL", "ENUM", "IMPLEMENTATION", "CONST", "PROTECTED", "PROPERTY", "FUNCTION", "PARAMS", "REF", "BASE",
    "EXTERN", "OPERATOR", "NOT", "TO", "IS", "EXPLICIT", "IMPLICIT", "ABSTRACT", "VIRTUAL", "OVERRIDE",
    "DEFAULT", "FIXED"};

const QStringList SqlWords{
    "INSERT", "SELECT", "TO", "UPDATE", "DELETE", "FROM", "CASE", "SET", "WHERE", "ORDER", "BY", "NOT", "OR",
    "AND", "IF", "IIF", "ELSE", "SWITCH", "CASE", "HAVING", "DISTINCT", "ALIAS", "AS", "INTO", "VALUES",
    "DISTINCT", "OUTER", "LEFT", "JOIN   ", "ON", "COALESCE", "ROWS", "DESC", "ASC", "SUSPEND", "GEN_ID", "DO",
    "INTO", "GROUP", "LIKE", "FOR", "FOREACH", "BREAK", "CONTINUE", "TRUE", "FALSE", "NULL", "NIL", "IN", "AVG",
    "COUNT", "MAX", "MIN", "SUM", "ROUND", "LOWER", "UPPER", "ABS"};

const QStringList HtmlTagWords{
    "VAR", "VIDEO", "CONTENT", "CODE", "CAPTION", "COL", "CLASS", "BUTTON", "BR", "BODY", "DIV", "DIR",
    "DOCTYPE", "TITLE", "TABLE", "TEMPLATE", "TRACK", "TR", "TD", "FONT", "FOOTER", "FORM", "FRAME", "META",
    "SCRIPT", "SRC", "SELECTION", "S", "SMALL", "STYLE", "SUMMARY", "SOURCE", "SPAN", "INPUT", "IFRAME", "IMG",
    "INPUT", "HEAD", "HTML", "HEADER", "HR", "HT", "HREF", "KBD", "LINK", "P", "RT", "UL", "WBR"};

const QString Backslash = QStringLiteral("\\");
const QString Hex0x = QStringLiteral("0x");

} // namespace

TXMemoPascalSyntax::TXMemoPascalSyntax(TComponent *AOwner) : TXMemoSyntaxStyler(AOwner)
{
    SetIdentity(this, m_version,
                {"2.0", "Pascal Syntax", "Pascal",
                 "Pascal Files (*.pas,*.dpr,*.dpk,*.inc)|*.pas;*.dpr;*.dpk;*.inc", ".pas", "pas;dpr;dpk;inc"});
    // The block starters are kept as one comma-separated string, not as a list.
    SetSyntax(this, {"//", "{", "}", "begin,try,case,class,record", "end", QString(), "$"});
    AddKeywords(this, QStringLiteral("Pascal Standard Default"), 0xFF1E90FF, Bold, PascalWords);
    AddQuotesAndSymbols(this, 0xFF008000, 0xFF000000, SetA);
    // The styler has room for one block-comment pair, already taken by the braces, so the second
    // Pascal pair is added as an stComment style. In "x (* {" the brace is at position 6 and "(*"
    // at 3, so FindCommentStart returns 3 with Len 2. No colour is set, because comment text is
    // painted with CommentStyle.
    TXElementStyle *comment = AllStyles()->Add();
    comment->SetInfo(QStringLiteral("Multi line comment"));
    comment->SetStyleType(TStyleType::stComment);
    comment->SetCommentLeft(QStringLiteral("(*"));
    comment->SetCommentRight(QStringLiteral("*)"));
    AutoCompletion()->SetStringList({"ShowMessage()", "MessageDlg()"});
    HintParameter()->Parameters()->SetStringList(
        {"ShowMessage(const Msg: string);",
         "MessageDlg(const Msg: string; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons; HelpCtx: Longint): Integer);"});
    using enum TRegionType;
    AddRegion(this, "procedure", "begin", "end", rtClosed);
    AddRegion(this, "procedure", QString(), "forward", rtClosed);
    AddRegion(this, "constructor", "begin", "end", rtClosed);
    AddRegion(this, "destructor", "begin", "end", rtClosed);
    AddRegion(this, "interface", "interface", QString(), rtOpen);
    AddRegion(this, "unit", "unit", QString(), rtFile);
    AddRegion(this, "implementation", "implementation", QString(), rtOpen);
    AddRegion(this, "case", "case", "end", rtIgnore);
    AddRegion(this, "try", "try", "end", rtIgnore);
    AddRegion(this, "function", "begin", "end", rtClosed);
    AddRegion(this, "{$region", "{$region", "{$endregion", rtClosed);
}

TXMemoBasicSyntax::TXMemoBasicSyntax(TComponent *AOwner) : TXMemoSyntaxStyler(AOwner)
{
    SetIdentity(this, m_version, {"1.0", "Basic Syntax", "Visual Basic", "Basic Files (*.bas)|*.bas", ".bas", "bas"});
    SetSyntax(this, {"'", "{", "}", "begin", "end", QString(), Hex0x});
    AddKeywords(this, QStringLiteral("Basic Standard Default"), 0xFF008000, {}, BasicWords);
    AddQuotesAndSymbols(this, 0xFF0000FF, 0xFF008080, SetB);
    AutoCompletion()->SetStringList({"ShowMessage", "MessageDlg"});
    // Both characters equal the initial values in TXHintParameter; setting them here keeps Basic
    // unchanged if those defaults are ever edited. The semicolon matches the separator used in the
    // parameter texts below.
    HintParameter()->SetHintCharDelimiter(u';');
    HintParameter()->SetHintCharWriteDelimiter(u',');
    HintParameter()->Parameters()->SetStringList(
        {"ShowMessage(string Msg)",
         "MessageDlg(string Msg; TMsgDlgType DlgType; TMsgDlgButtons Buttons; LongInt: HelpCtx)"});
}

TXMemoCSharpSyntax::TXMemoCSharpSyntax(TComponent *AOwner) : TXMemoSyntaxStyler(AOwner)
{
    SetIdentity(this, m_version, {"1.0", "CPP Syntax", "C# Styler", "C# files|*.cs", ".", "cs"});
    SetSyntax(this, {"//", "/*", "*/", "{", "}", Backslash, Hex0x});
    // Three keyword styles go in before the quotes and symbols, so all three lists rank ahead of
    // them when styles are scanned.
    AddKeywords(this, QStringLiteral("C# Standard Default"), 0xFF008000, Bold, CSharpWords);
    AddKeywords(this, QStringLiteral("C# Regions"), 0xFF0000FF, Bold, CSharpRegionWords);
    AddKeywords(this, QStringLiteral("C# Conditional defines"), 0xFF000080, Bold, CSharpDefineWords);
    AddQuotesAndSymbols(this, 0xFF0000FF, 0xFFFF0000, SetC);
    using enum TRegionType;
    AddRegion(this, "namespace", "{", "}", rtClosed);
    AddRegion(this, "#region", "#region", "#endregion", rtClosed);
    AddRegion(this, "public", "{", "}", rtClosed);
    AddRegion(this, "private", "{", "}", rtClosed);
}

TXMemoJavaSyntax::TXMemoJavaSyntax(TComponent *AOwner) : TXMemoSyntaxStyler(AOwner)
{
    SetIdentity(this, m_version, {"1.0", "Java Syntax", "Java Styler", "Java files|*.jar", ".", "jar"});
    SetSyntax(this, {"//", "/*", "*/", "{", "}", Backslash, Hex0x});
    AddKeywords(this, QStringLiteral("JAVA Standard Default"), 0xFF008000, Bold, JavaWords);
    AddQuotesAndSymbols(this, 0xFF0000FF, 0xFFFF0000, SetC);
}

TXMemoSQLSyntax::TXMemoSQLSyntax(TComponent *AOwner) : TXMemoSyntaxStyler(AOwner)
{
    SetIdentity(this, m_version, {"1.0", "SQL Syntax", "SQL Styler", "SQL files|*.sql", ".", "sql"});
    SetSyntax(this, {"--", "/*", "*/", "BEGIN", "END", Backslash, Hex0x});
    AddKeywords(this, QStringLiteral("SQL Standard Default"), 0xFF008000, Bold, SqlWords);
    AddQuotesAndSymbols(this, 0xFF0000FF, 0xFFFF0000, SetC);
}

TXMemoTextSyntax::TXMemoTextSyntax(TComponent *AOwner) : TXMemoSyntaxStyler(AOwner)
{
    SetIdentity(this, m_version, {"1.0", "Text Syntax", "Text Styler", "Text files|*.sql", ".", "txt"});
    // Empty comment markers, with no stComment style added below, make HasMultiLineComments false
    // for plain text.
    SetSyntax(this, {QString(), QString(), QString(), QString(), QString(), Backslash, Hex0x});
    // The list is deliberately empty: no word gets a keyword colour, yet the styles keep the
    // keyword, quotes, symbols order of the other stylers, and a host can fill the list later.
    AddKeywords(this, QStringLiteral("TXT Standard Default"), 0xFF008000, Bold, {});
    AddQuotesAndSymbols(this, 0xFF0000FF, 0xFFFF0000, SetC);
}

TXMemoHTMLSyntax::TXMemoHTMLSyntax(TComponent *AOwner) : TXMemoSyntaxStyler(AOwner)
{
    SetIdentity(this, m_version, {"1.0", "Html Syntax", "Html Styler", "Html files|*.jar", ".", "jar"});
    SetSyntax(this, {"//", "/*", "*/", "{", "}", Backslash, Hex0x});
    // The script words are added before the tag words and therefore win. "CLASS" is in both lists,
    // so it is painted with 0xFF008000 from this call, not with the 0xFF0000FF of the tag list;
    // swapping the two calls would reverse that.
    AddKeywords(this, QStringLiteral("JHtml Standard Default"), 0xFF008000, Bold, JavaWords);
    AddQuotesAndSymbols(this, 0xFF0000FF, 0xFFFF0000, SetC);
    AddKeywords(this, QStringLiteral("Java Standard Default"), 0xFF0000FF, Bold, HtmlTagWords);
    AddQuotesAndSymbols(this, 0xFF00FFFF, 0xFFA52A2A, SetC);
}
