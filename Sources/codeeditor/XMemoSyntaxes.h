/*
 * Declares seven sibling classes over TXMemoSyntaxStyler, which supplies the accessors named in
 * the property lists apart from Version. A class here adds a constructor, a version string and the
 * list of properties it publishes. Those lists are where the declarations differ: Pascal also has
 * HighlightStyle, C# and Java have RegionDefinitions in place of URLStyle, and Basic, SQL, Text
 * and HTML share one set. After the constructor has run, a styler can be read or changed through
 * the inherited accessors or, by property name, through Qt's meta-object.
 */
#pragma once
// The seven ready syntax stylers. Each constructor fills in its identity, comment markers,
// character styles, element styles (in index order, earlier ones win), keyword lists,
// completion and hint data and region definitions; each publishes its data, with Version
// read-only. Hosts create them with no owner and keep them (TXSynMemo::SyntaxStyles).
#include "XMemoSyntaxStyler.h"

// The property list makes the inherited accessors reachable by name at run time. The names act as
// strings: after a rename the code still compiles, but a lookup or a stored form that uses the old
// name no longer finds its property. None of the properties has a NOTIFY signal, so code that
// watches the meta-object is not told when a style or marker changes. This is the one class here
// that lists HighlightStyle.
class TXMemoPascalSyntax : public TXMemoSyntaxStyler
{
    Q_OBJECT
    Q_PROPERTY(QString Version READ Version STORED false)
    Q_PROPERTY(QString BlockStart READ BlockStart WRITE SetBlockStart)
    Q_PROPERTY(QString BlockEnd READ BlockEnd WRITE SetBlockEnd)
    Q_PROPERTY(QString LineComment READ LineComment WRITE SetLineComment)
    Q_PROPERTY(QString MultiCommentLeft READ MultiCommentLeft WRITE SetMultiCommentLeft)
    Q_PROPERTY(QString MultiCommentRight READ MultiCommentRight WRITE SetMultiCommentRight)
    Q_PROPERTY(TXCharStyle *CommentStyle READ CommentStyle WRITE SetCommentStyle)
    Q_PROPERTY(TXCharStyle *NumberStyle READ NumberStyle WRITE SetNumberStyle)
    Q_PROPERTY(TXCharStyle *URLStyle READ URLStyle WRITE SetURLStyle)
    Q_PROPERTY(TXElementStyles *AllStyles READ AllStyles WRITE SetAllStyles)
    Q_PROPERTY(TStringList *AutoCompletion READ AutoCompletion WRITE SetAutoCompletion)
    Q_PROPERTY(TXHintParameter *HintParameter READ HintParameter WRITE SetHintParameter)
    Q_PROPERTY(QString HexIdentifier READ HexIdentifier WRITE SetHexIdentifier)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
    Q_PROPERTY(QString DefaultExtension READ DefaultExtension WRITE SetDefaultExtension)
    Q_PROPERTY(QString StylerName READ StylerName WRITE SetStylerName)
    Q_PROPERTY(QString Extensions READ Extensions WRITE SetExtensions)
    Q_PROPERTY(TXCharStyle *HighlightStyle READ HighlightStyle WRITE SetHighlightStyle)
public:
    // explicit keeps a bare TComponent pointer from turning silently into a styler. Without an
    // argument the owner is null, so whoever creates the object also has to delete it.
    explicit TXMemoPascalSyntax(TComponent *AOwner = nullptr);
    // Backs a property with no WRITE, so setProperty("Version", ...) returns false and leaves
    // m_version as it is. STORED false marks the value as one not to save: a writer that honours
    // the flag skips it, and a reloaded styler keeps the version its own constructor gave it.
    QString Version() const { return m_version; }

private:
    // Has no initializer and no setter here: until code of this class assigns it, it is a null
    // QString and Version() returns an empty text.
    QString m_version;
};

// Q_OBJECT stands in each class because a meta-object describes one class. Without it,
// metaObject()->className() would give the name of the base class, and the properties listed here
// would not be registered.
class TXMemoBasicSyntax : public TXMemoSyntaxStyler
{
    Q_OBJECT
    Q_PROPERTY(QString Version READ Version STORED false)
    Q_PROPERTY(QString BlockStart READ BlockStart WRITE SetBlockStart)
    Q_PROPERTY(QString BlockEnd READ BlockEnd WRITE SetBlockEnd)
    Q_PROPERTY(QString LineComment READ LineComment WRITE SetLineComment)
    Q_PROPERTY(QString MultiCommentLeft READ MultiCommentLeft WRITE SetMultiCommentLeft)
    Q_PROPERTY(QString MultiCommentRight READ MultiCommentRight WRITE SetMultiCommentRight)
    Q_PROPERTY(TXCharStyle *CommentStyle READ CommentStyle WRITE SetCommentStyle)
    Q_PROPERTY(TXCharStyle *NumberStyle READ NumberStyle WRITE SetNumberStyle)
    Q_PROPERTY(TXCharStyle *URLStyle READ URLStyle WRITE SetURLStyle)
    Q_PROPERTY(TXElementStyles *AllStyles READ AllStyles WRITE SetAllStyles)
    Q_PROPERTY(TStringList *AutoCompletion READ AutoCompletion WRITE SetAutoCompletion)
    Q_PROPERTY(TXHintParameter *HintParameter READ HintParameter WRITE SetHintParameter)
    Q_PROPERTY(QString HexIdentifier READ HexIdentifier WRITE SetHexIdentifier)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
    Q_PROPERTY(QString DefaultExtension READ DefaultExtension WRITE SetDefaultExtension)
    Q_PROPERTY(QString StylerName READ StylerName WRITE SetStylerName)
    Q_PROPERTY(QString Extensions READ Extensions WRITE SetExtensions)
public:
    explicit TXMemoBasicSyntax(TComponent *AOwner = nullptr);
    // Returns the string by value, so a caller that edits the result does not change the styler.
    QString Version() const { return m_version; }

private:
    // Belongs to this class alone, so a new version for one styler leaves the other six as they
    // are.
    QString m_version;
};

// Lists RegionDefinitions but not URLStyle, so code that walks stylers by property name must allow
// for differing sets. For a name that no class in the inheritance chain declares, property()
// returns an invalid QVariant, and setProperty() adds a dynamic property to the object instead of
// reaching a styler setting.
class TXMemoCSharpSyntax : public TXMemoSyntaxStyler
{
    Q_OBJECT
    Q_PROPERTY(QString Version READ Version STORED false)
    Q_PROPERTY(QString BlockStart READ BlockStart WRITE SetBlockStart)
    Q_PROPERTY(QString BlockEnd READ BlockEnd WRITE SetBlockEnd)
    Q_PROPERTY(QString LineComment READ LineComment WRITE SetLineComment)
    Q_PROPERTY(QString MultiCommentLeft READ MultiCommentLeft WRITE SetMultiCommentLeft)
    Q_PROPERTY(QString MultiCommentRight READ MultiCommentRight WRITE SetMultiCommentRight)
    Q_PROPERTY(TXCharStyle *CommentStyle READ CommentStyle WRITE SetCommentStyle)
    Q_PROPERTY(TXCharStyle *NumberStyle READ NumberStyle WRITE SetNumberStyle)
    Q_PROPERTY(TXElementStyles *AllStyles READ AllStyles WRITE SetAllStyles)
    Q_PROPERTY(TStringList *AutoCompletion READ AutoCompletion WRITE SetAutoCompletion)
    Q_PROPERTY(TXHintParameter *HintParameter READ HintParameter WRITE SetHintParameter)
    Q_PROPERTY(QString HexIdentifier READ HexIdentifier WRITE SetHexIdentifier)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
    Q_PROPERTY(QString DefaultExtension READ DefaultExtension WRITE SetDefaultExtension)
    Q_PROPERTY(QString StylerName READ StylerName WRITE SetStylerName)
    Q_PROPERTY(QString Extensions READ Extensions WRITE SetExtensions)
    Q_PROPERTY(TXRegionDefinitions *RegionDefinitions READ RegionDefinitions WRITE SetRegionDefinitions)
public:
    explicit TXMemoCSharpSyntax(TComponent *AOwner = nullptr);
    // Through a plain TXMemoSyntaxStyler pointer, property("Version") still reaches this function,
    // because the lookup starts at the meta-object of the object's real class.
    QString Version() const { return m_version; }

private:
    QString m_version;
};

// The property list matches the C# one entry for entry, yet the two classes are only siblings:
// qobject_cast from one to the other gives null, and a property added to one has to be added to
// the other by hand.
class TXMemoJavaSyntax : public TXMemoSyntaxStyler
{
    Q_OBJECT
    Q_PROPERTY(QString Version READ Version STORED false)
    Q_PROPERTY(QString BlockStart READ BlockStart WRITE SetBlockStart)
    Q_PROPERTY(QString BlockEnd READ BlockEnd WRITE SetBlockEnd)
    Q_PROPERTY(QString LineComment READ LineComment WRITE SetLineComment)
    Q_PROPERTY(QString MultiCommentLeft READ MultiCommentLeft WRITE SetMultiCommentLeft)
    Q_PROPERTY(QString MultiCommentRight READ MultiCommentRight WRITE SetMultiCommentRight)
    Q_PROPERTY(TXCharStyle *CommentStyle READ CommentStyle WRITE SetCommentStyle)
    Q_PROPERTY(TXCharStyle *NumberStyle READ NumberStyle WRITE SetNumberStyle)
    Q_PROPERTY(TXElementStyles *AllStyles READ AllStyles WRITE SetAllStyles)
    Q_PROPERTY(TStringList *AutoCompletion READ AutoCompletion WRITE SetAutoCompletion)
    Q_PROPERTY(TXHintParameter *HintParameter READ HintParameter WRITE SetHintParameter)
    Q_PROPERTY(QString HexIdentifier READ HexIdentifier WRITE SetHexIdentifier)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
    Q_PROPERTY(QString DefaultExtension READ DefaultExtension WRITE SetDefaultExtension)
    Q_PROPERTY(QString StylerName READ StylerName WRITE SetStylerName)
    Q_PROPERTY(QString Extensions READ Extensions WRITE SetExtensions)
    Q_PROPERTY(TXRegionDefinitions *RegionDefinitions READ RegionDefinitions WRITE SetRegionDefinitions)
public:
    explicit TXMemoJavaSyntax(TComponent *AOwner = nullptr);
    QString Version() const { return m_version; }

private:
    QString m_version;
};

// Publishes the same property names as Basic, Text and HTML, so the list cannot tell these four
// apart. qobject_cast can; StylerName is a weaker test because it is writable and a host may have
// changed it.
class TXMemoSQLSyntax : public TXMemoSyntaxStyler
{
    Q_OBJECT
    Q_PROPERTY(QString Version READ Version STORED false)
    Q_PROPERTY(QString BlockStart READ BlockStart WRITE SetBlockStart)
    Q_PROPERTY(QString BlockEnd READ BlockEnd WRITE SetBlockEnd)
    Q_PROPERTY(QString LineComment READ LineComment WRITE SetLineComment)
    Q_PROPERTY(QString MultiCommentLeft READ MultiCommentLeft WRITE SetMultiCommentLeft)
    Q_PROPERTY(QString MultiCommentRight READ MultiCommentRight WRITE SetMultiCommentRight)
    Q_PROPERTY(TXCharStyle *CommentStyle READ CommentStyle WRITE SetCommentStyle)
    Q_PROPERTY(TXCharStyle *NumberStyle READ NumberStyle WRITE SetNumberStyle)
    Q_PROPERTY(TXCharStyle *URLStyle READ URLStyle WRITE SetURLStyle)
    Q_PROPERTY(TXElementStyles *AllStyles READ AllStyles WRITE SetAllStyles)
    Q_PROPERTY(TStringList *AutoCompletion READ AutoCompletion WRITE SetAutoCompletion)
    Q_PROPERTY(TXHintParameter *HintParameter READ HintParameter WRITE SetHintParameter)
    Q_PROPERTY(QString HexIdentifier READ HexIdentifier WRITE SetHexIdentifier)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
    Q_PROPERTY(QString DefaultExtension READ DefaultExtension WRITE SetDefaultExtension)
    Q_PROPERTY(QString StylerName READ StylerName WRITE SetStylerName)
    Q_PROPERTY(QString Extensions READ Extensions WRITE SetExtensions)
public:
    explicit TXMemoSQLSyntax(TComponent *AOwner = nullptr);
    QString Version() const { return m_version; }

private:
    QString m_version;
};

// Carries the same block, comment and number properties as the language stylers, so a property
// editor or loader written for SQL or HTML handles plain text without a special case.
class TXMemoTextSyntax : public TXMemoSyntaxStyler
{
    Q_OBJECT
    Q_PROPERTY(QString Version READ Version STORED false)
    Q_PROPERTY(QString BlockStart READ BlockStart WRITE SetBlockStart)
    Q_PROPERTY(QString BlockEnd READ BlockEnd WRITE SetBlockEnd)
    Q_PROPERTY(QString LineComment READ LineComment WRITE SetLineComment)
    Q_PROPERTY(QString MultiCommentLeft READ MultiCommentLeft WRITE SetMultiCommentLeft)
    Q_PROPERTY(QString MultiCommentRight READ MultiCommentRight WRITE SetMultiCommentRight)
    Q_PROPERTY(TXCharStyle *CommentStyle READ CommentStyle WRITE SetCommentStyle)
    Q_PROPERTY(TXCharStyle *NumberStyle READ NumberStyle WRITE SetNumberStyle)
    Q_PROPERTY(TXCharStyle *URLStyle READ URLStyle WRITE SetURLStyle)
    Q_PROPERTY(TXElementStyles *AllStyles READ AllStyles WRITE SetAllStyles)
    Q_PROPERTY(TStringList *AutoCompletion READ AutoCompletion WRITE SetAutoCompletion)
    Q_PROPERTY(TXHintParameter *HintParameter READ HintParameter WRITE SetHintParameter)
    Q_PROPERTY(QString HexIdentifier READ HexIdentifier WRITE SetHexIdentifier)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
    Q_PROPERTY(QString DefaultExtension READ DefaultExtension WRITE SetDefaultExtension)
    Q_PROPERTY(QString StylerName READ StylerName WRITE SetStylerName)
    Q_PROPERTY(QString Extensions READ Extensions WRITE SetExtensions)
public:
    explicit TXMemoTextSyntax(TComponent *AOwner = nullptr);
    QString Version() const { return m_version; }

private:
    QString m_version;
};

// Pointer properties such as AllStyles hand out an address, so an edit made through that pointer
// does not pass through SetAllStyles. Text properties such as Filter are returned by value, and a
// changed copy has to be written back through the setter.
class TXMemoHTMLSyntax : public TXMemoSyntaxStyler
{
    Q_OBJECT
    Q_PROPERTY(QString Version READ Version STORED false)
    Q_PROPERTY(QString BlockStart READ BlockStart WRITE SetBlockStart)
    Q_PROPERTY(QString BlockEnd READ BlockEnd WRITE SetBlockEnd)
    Q_PROPERTY(QString LineComment READ LineComment WRITE SetLineComment)
    Q_PROPERTY(QString MultiCommentLeft READ MultiCommentLeft WRITE SetMultiCommentLeft)
    Q_PROPERTY(QString MultiCommentRight READ MultiCommentRight WRITE SetMultiCommentRight)
    Q_PROPERTY(TXCharStyle *CommentStyle READ CommentStyle WRITE SetCommentStyle)
    Q_PROPERTY(TXCharStyle *NumberStyle READ NumberStyle WRITE SetNumberStyle)
    Q_PROPERTY(TXCharStyle *URLStyle READ URLStyle WRITE SetURLStyle)
    Q_PROPERTY(TXElementStyles *AllStyles READ AllStyles WRITE SetAllStyles)
    Q_PROPERTY(TStringList *AutoCompletion READ AutoCompletion WRITE SetAutoCompletion)
    Q_PROPERTY(TXHintParameter *HintParameter READ HintParameter WRITE SetHintParameter)
    Q_PROPERTY(QString HexIdentifier READ HexIdentifier WRITE SetHexIdentifier)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
    Q_PROPERTY(QString DefaultExtension READ DefaultExtension WRITE SetDefaultExtension)
    Q_PROPERTY(QString StylerName READ StylerName WRITE SetStylerName)
    Q_PROPERTY(QString Extensions READ Extensions WRITE SetExtensions)
public:
    explicit TXMemoHTMLSyntax(TComponent *AOwner = nullptr);
    QString Version() const { return m_version; }

private:
    QString m_version;
};
