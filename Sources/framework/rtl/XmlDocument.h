#pragma once
// A small XML document model: a tree of nodes (elements, text, CDATA, comments, processing
// instructions, entity references, the document type) that keeps what the text said, whitespace
// text and attribute order included, so that a document read and written again loses nothing.
//
// Reading goes through QXmlStreamReader with namespace processing; a plain text (no declarations
// in a document type, no processing instruction, no reference but the five predefined entities
// and character references, names in ASCII) is read by a scanner of its own that builds the same tree at a
// fraction of the cost, and hands any other text to the stream reader. Texts come from anywhere, so
// the reader never fetches anything: no external DTD subset, no external entity (an entity it
// cannot expand stays an entity-reference node without children), and it is bounded: the size
// of the text, the characters after entity expansion, the depth of nesting, the number of
// elements, the attributes of one element and the expansion of one entity (TXMLReadOptions). A
// limit met raises EXMLLimitError naming the limit; malformed text raises EXMLError "XML error in
// line %d, column %d: %s". Both are raised before any document is touched: a failed load leaves
// the document as it was. The attributes of every element are counted before the stream reader
// sees the text (it compares each attribute with all before it), so an element holding more than
// the limit is refused whichever reader would have read it, malformed text after it or not.
//
// Names: an element's or attribute's NodeName is its qualified name (prefix:local); LocalName
// and Prefix are its parts; NamespaceURI the namespace it belongs to. Attribute look-ups by
// name compare the qualified name exactly; the NS forms compare local name and namespace URI
// (an empty URI means no namespace).
//
// Writing (XML): the node as text. Namespace declarations the node carries are written first;
// a prefix or namespace that is not declared in scope is declared where it is used, so that the
// text always reads back. With AutoIndent an element whose children hold no text is written one
// child per line, indented by two blanks a level.
//
// Threads: plain data; a document is used by one thread at a time.
#include "Exception.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

// Malformed XML: the text carries line and column.
class EXMLError : public Exception
{
public:
    using Exception::Exception;
};

// A limit of TXMLReadOptions was met while reading.
class EXMLLimitError : public EXMLError
{
public:
    enum class TLimit { TextSize, Depth, Elements, Attributes };
    EXMLLimitError(TLimit Limit, QString Message) : EXMLError(std::move(Message)), m_limit(Limit) {}
    TLimit Limit() const { return m_limit; }

private:
    TLimit m_limit;
};

struct TXMLNamespace
{
    QString Prefix; // empty for the default namespace
    QString NamespaceURI;
};

struct TXMLReadOptions
{
    // Characters of the text, before and after entity expansion (text and attribute values).
    qint64 MaxTextSize = 64 << 20;
    // Elements nested in each other, the document element being level 1.
    int MaxDepth = 256;
    int MaxElements = 100000;
    // Attributes of one element, namespace declarations included.
    int MaxAttributes = 2048;
    // Characters one entity may expand to, nested expansions included.
    int MaxEntityExpansion = 1 << 20;
    // Prefixes taken as declared on the document element when the text does not declare them.
    std::vector<TXMLNamespace> ExtraNamespaces;
    // Plain texts through the quicker scanner; false sends every text through the stream reader
    // (the tree is the same either way).
    bool QuickScan = true;
};

enum class TNodeType {
    ntReserved,
    ntElement,
    ntAttribute,
    ntText,
    ntCData,
    ntEntityRef,
    ntEntity,
    ntProcessingInstr,
    ntComment,
    ntDocument,
    ntDocType,
    ntDocFragment,
    ntNotation
};

// "ntElement", "ntText"...
QString NodeTypeName(TNodeType Type);

struct TXMLAttribute
{
    QString Prefix;
    QString LocalName;
    QString NamespaceURI;
    QString Value;
    QString Name() const { return Prefix.isEmpty() ? LocalName : Prefix + u':' + LocalName; }
};

class TXMLNode
{
public:
    // An element named Name ("prefix:local" or "local") in NamespaceURI.
    static std::unique_ptr<TXMLNode> CreateElement(const QString &Name, const QString &NamespaceURI = {});
    // A node of another kind: Name is the target of a processing instruction or the name of an
    // entity reference, Value the text, data or document-type text.
    static std::unique_ptr<TXMLNode> Create(TNodeType Type, const QString &Name, const QString &Value);
    ~TXMLNode();
    TXMLNode(const TXMLNode &) = delete;
    TXMLNode &operator=(const TXMLNode &) = delete;

    TNodeType NodeType() const { return m_type; }
    // The qualified name of an element; "#text", "#cdata-section", "#comment", "#document"; the
    // target of a processing instruction; the name of an entity reference or document type.
    QString NodeName() const;
    const QString &LocalName() const { return m_localName; }
    const QString &Prefix() const { return m_prefix; }
    const QString &NamespaceURI() const { return m_namespaceURI; }
    TXMLNode *ParentNode() const { return m_parent; }

    // Attributes in document order.
    const std::vector<TXMLAttribute> &Attributes() const { return m_attributes; }
    int AttributeIndex(const QString &Name) const;
    bool HasAttribute(const QString &Name) const { return AttributeIndex(Name) >= 0; }
    bool HasAttributeNS(const QString &LocalName, const QString &NamespaceURI) const;
    // Empty when absent.
    QString Attribute(const QString &Name) const;
    QString AttributeNS(const QString &LocalName, const QString &NamespaceURI) const;
    // Creates or replaces; a prefixed name takes the namespace its prefix has in scope.
    void SetAttribute(const QString &Name, const QString &Value);
    void SetAttributeNS(const QString &Name, const QString &NamespaceURI, const QString &Value);
    void DeleteAttribute(int Index);
    // Drops every attribute and the room they took.
    void ClearAttributes();

    const std::vector<TXMLNamespace> &NamespaceDeclarations() const { return m_namespaces; }
    // Declares (or re-declares) Prefix on this element; an empty prefix is the default namespace.
    void DeclareNamespace(const QString &Prefix, const QString &NamespaceURI);
    // The namespace Prefix stands for here (declarations of this node and its ancestors); "xml"
    // is always known; empty when undeclared.
    QString FindNamespaceURI(const QString &Prefix) const;

    int ChildCount() const { return int(m_children.size()); }
    TXMLNode *Child(int Index) const { return m_children[size_t(Index)].get(); }
    int IndexOf(const TXMLNode *Node) const;
    // The first child element with this local name; nullptr when none.
    TXMLNode *FindChildElement(const QString &LocalName) const;
    // Appends a new element child.
    TXMLNode *AddChild(const QString &Name, const QString &NamespaceURI = {});
    TXMLNode *AppendChild(std::unique_ptr<TXMLNode> Node);
    TXMLNode *InsertChild(int Index, std::unique_ptr<TXMLNode> Node);
    // Detaches a child and hands it over; nullptr when Node is not a child.
    std::unique_ptr<TXMLNode> TakeChild(TXMLNode *Node);
    // Detaches and frees a child.
    void RemoveChild(TXMLNode *Node) { TakeChild(Node); }
    void ClearChildren();

    // Of a text, CDATA, comment or processing instruction: its value. Of an element or the
    // document: its text and CDATA children joined, deeper elements included.
    QString Text() const;
    // Of an element: replaces the children with one text node (none for an empty text).
    void SetText(const QString &Text);

    // The node as text (an element with its children, "outer XML").
    QString XML(bool AutoIndent = false) const;

private:
    friend class TXMLDocument;
    friend class TXMLBuilder;
    friend class TXMLPlainReader;
    explicit TXMLNode(TNodeType Type) : m_type(Type) {}
    // The declarations in force while a node is written: its own and those the writer added.
    struct TWriteScope
    {
        const TWriteScope *Outer;
        std::vector<TXMLNamespace> Declarations;
    };
    void Write(QString &Out, bool AutoIndent, int Level, const TWriteScope *Scope = nullptr) const;
    void AppendText(QString &Out) const;

    TNodeType m_type;
    QString m_prefix;
    QString m_localName;
    QString m_namespaceURI;
    QString m_value;
    std::vector<TXMLAttribute> m_attributes;
    std::vector<TXMLNamespace> m_namespaces;
    std::vector<std::unique_ptr<TXMLNode>> m_children;
    TXMLNode *m_parent = nullptr;
};

class TXMLDocument
{
public:
    TXMLDocument();
    ~TXMLDocument();

    // Each load replaces the whole document, or raises and leaves it as it was. Bytes are
    // decoded by their declaration or byte-order mark (UTF-8 otherwise).
    void LoadFromBytes(const QByteArray &Bytes, const TXMLReadOptions &Options = {});
    void LoadFromText(const QString &Text, const TXMLReadOptions &Options = {});
    // Raises EFOpenError for a file that cannot be read.
    void LoadFromFile(const QString &FileName, const TXMLReadOptions &Options = {});

    // The document node: the document element and what stands around it.
    TXMLNode *Node() const { return m_root.get(); }
    TXMLNode *DocumentElement() const;
    // Replaces the document element (appended when there was none).
    TXMLNode *SetDocumentElement(std::unique_ptr<TXMLNode> Element);
    void Clear();

    bool AutoIndent() const { return m_autoIndent; }
    void SetAutoIndent(bool Value) { m_autoIndent = Value; }
    // The whole text, with an XML declaration when the document was read with one.
    QString XML() const;
    QByteArray ToUtf8() const { return XML().toUtf8(); }

private:
    void Load(class QXmlStreamReader &Reader, qint64 Size, const TXMLReadOptions &Options);
    // A plain text read by TXMLPlainReader; false (the document untouched) for any other.
    bool LoadPlain(QStringView Text, const TXMLReadOptions &Options);

    std::unique_ptr<TXMLNode> m_root;
    bool m_hasDeclaration = false;
    bool m_autoIndent = false;
};
