/*
 * Holds an XML text as a tree of nodes, reads it from bytes, text or a file under set limits, and
 * writes it back. Loading first tries a quick scanner for plain documents; when that gives up, a
 * linear pass checks the attribute limit and the Qt stream reader reads the text from its start.
 * Both roads build a new tree and put it in the document only on success, so a failed load leaves
 * the old one in place. A node owns its children and points back to its parent, a link that prefix
 * lookup and writing climb.
 */
#include "XmlDocument.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QHash>
#include <QStringDecoder>
#include <array>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

QString NodeTypeName(TNodeType Type)
{
    // Indexed by the enumerator's value, so the names must stand in the numbering of TNodeType,
    // from 0 to 12; a new node type needs its name here, or the lookup runs past the array.
    static const std::array<const char *, 13> names = {
        "ntReserved", "ntElement", "ntAttribute", "ntText", "ntCData", "ntEntityRef", "ntEntity",
        "ntProcessingInstr", "ntComment", "ntDocument", "ntDocType", "ntDocFragment", "ntNotation"};
    return QString::fromLatin1(names[size_t(Type)]);
}

namespace {

const QString xmlNamespace = QStringLiteral("http://www.w3.org/XML/1998/namespace");

// Splits at the first colon: "svg:rect" gives prefix "svg" and local name "rect", "a:b:c" gives
// "a" and "b:c". A name without a colon, or with one at the very start, becomes the local name as
// a whole.
void SplitName(const QString &Name, QString &Prefix, QString &Local)
{
    const qsizetype colon = Name.indexOf(u':');
    Prefix = colon > 0 ? Name.left(colon) : QString();
    Local = colon > 0 ? Name.mid(colon + 1) : Name;
}

// One string for each name (and short value) met again while a document is read: thousands of
// elements repeat the same few tag and attribute names, and sharing them saves an allocation per
// copy in the node tree and in whatever keeps the names after it. The table (open addressing,
// grown to at most 4096 texts) is searched by a hash of the characters; a text met after it is
// full gets a string of its own.
class TSharedTexts
{
public:
    explicit TSharedTexts(qsizetype MaxLength) : m_maxLength(MaxLength) {}
    QString Get(QStringView Text)
    {
        if (Text.isEmpty())
            return {};
        if (Text.size() > m_maxLength)
            return Text.toString();
        size_t hash = 14695981039346656037ull;
        for (const QChar c : Text)
            hash = (hash ^ c.unicode()) * 1099511628211ull;
        if (m_slots.empty())
            m_slots.resize(64);
        // The slot count is a power of two, so masking with size - 1 takes the place of a
        // remainder. The probe ends because at most half of the slots stay filled: the 33rd text
        // turns 64 slots into 128, and the cap of 4096 texts is reached with 8192 slots.
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            TSlot &slot = m_slots[i];
            if (slot.Text.isNull()) {
                QString text = Text.toString();
                if (m_count < 4096) {
                    // Grow moves the slots, so the reference slot must not be used after it; the
                    // local text shares its characters with the stored one and is what gets
                    // returned.
                    slot = {hash, text};
                    if (++m_count * 2 > m_slots.size())
                        Grow();
                }
                return text;
            }
            if (slot.Hash == hash && slot.Text == Text)
                return slot.Text;
        }
    }

private:
    struct TSlot
    {
        size_t Hash = 0;
        QString Text;
    };
    void Grow()
    {
        std::vector<TSlot> old(m_slots.size() * 2);
        old.swap(m_slots);
        const size_t mask = m_slots.size() - 1;
        for (TSlot &s : old)
            if (!s.Text.isNull()) {
                size_t i = s.Hash & mask;
                while (!m_slots[i].Text.isNull())
                    i = (i + 1) & mask;
                m_slots[i] = std::move(s);
            }
    }

    qsizetype m_maxLength;
    std::vector<TSlot> m_slots;
    size_t m_count = 0;
};

// Characters XML 1.0 cannot carry are left out: a text holding them would not read back.
bool Representable(char16_t c)
{
    return c >= 0x20 ? c != 0xFFFE && c != 0xFFFF : c == u'\t' || c == u'\n' || c == u'\r';
}

// Escapes for one of two places. In an attribute, tabs and line feeds become character references,
// because a reader turns the raw characters into blanks; a carriage return is a reference in both
// places, because raw it would come back as a line feed. Escaping '>' keeps "]]>" out of text,
// where XML does not allow it.
void Escape(QString &Out, const QString &Text, bool InAttribute)
{
    for (const QChar ch : Text) {
        const char16_t c = ch.unicode();
        switch (c) {
        case u'&': Out += u"&amp;"; break;
        case u'<': Out += u"&lt;"; break;
        case u'>': Out += u"&gt;"; break;
        case u'"': Out += InAttribute ? u"&quot;" : u"\""; break;
        case u'\t': Out += InAttribute ? u"&#9;" : u"\t"; break;
        case u'\n': Out += InAttribute ? u"&#10;" : u"\n"; break;
        case u'\r': Out += u"&#13;"; break;
        default:
            if (Representable(c))
                Out += ch;
        }
    }
}

EXMLLimitError AttributesLimit(const TXMLReadOptions &Options)
{
    return EXMLLimitError(EXMLLimitError::TLimit::Attributes,
                          QStringLiteral("XML element has more than %1 attributes").arg(Options.MaxAttributes));
}

// Raises the attribute limit when an element of the text may hold more attributes than it, before
// the stream reader, whose cost grows with the square of an element's attributes, sees the text.
// One linear pass: in a start tag every '=' outside quotes begins an attribute; comments, CDATA,
// instructions and end tags are passed over. Elements an entity brings in are written in its
// quoted value in the document type, where quotes may be character references: there every '='
// (or a reference to one) after a '<' (or a reference to one) counts, which a well-formed tag
// never undercounts. Bytes in an encoding of two or four bytes a character are read by their
// ASCII units; the zero bytes between are passed over.
template <class TUnit>
void CheckAttributes(const TUnit *P, const TUnit *End, const TXMLReadOptions &Options)
{
    // A negative limit counts as 0, so the first attribute is already too many. With a limit of 2,
    // the third '=' of a tag raises.
    const size_t limit = size_t(std::max(Options.MaxAttributes, 0));
    // Gives 0 at the end of the text, which the scanning loops take as their stop. The cast to
    // unsigned keeps bytes from 0x80 up from becoming huge values by sign extension.
    const auto next = [&]() -> char32_t {
        while (P < End && *P == 0)
            ++P;
        return P < End ? char32_t(std::make_unsigned_t<TUnit>(*P++)) : 0;
    };
    // Past the units that end with Close (ASCII); false at the end of the text.
    const auto skipPast = [&](const char *Close) {
        const size_t n = std::strlen(Close);
        // A window of the last n units, moved on by one each time, so that the mark is found even
        // after a false start: in "--->" the window is "---" and then "-->". It holds four units,
        // and Close may not be longer.
        std::array<char32_t, 4> last{};
        for (char32_t c; (c = next()) != 0;) {
            std::move(last.begin() + 1, last.begin() + qsizetype(n), last.begin());
            last[n - 1] = c;
            if (std::equal(last.begin(), last.begin() + qsizetype(n), Close, [](char32_t a, char b) { return a == char32_t(b); }))
                return;
        }
    };
    // Steps past Word only when it matches in full; otherwise P goes back, so that alternatives
    // can be tried one after another.
    const auto peekIs = [&](const char *Word) {
        const TUnit *at = P;
        for (const char *w = Word; *w; ++w)
            if (next() != char32_t(*w)) {
                P = at;
                return false;
            }
        return true;
    };
    // A character reference after its '&': the character, or 0 for anything else.
    const auto reference = [&]() -> char32_t {
        // On failure P returns to just after the '&', and what follows is scanned as ordinary
        // units. "#61;" gives '=' and "#x3C;" gives '<'.
        const TUnit *at = P;
        if (next() != u'#') {
            P = at;
            return 0;
        }
        char32_t c = next(), code = 0;
        const bool hex = c == u'x';
        if (hex)
            c = next();
        for (int digits = 0; c != u';'; c = next(), ++digits) {
            const int d = c >= u'0' && c <= u'9' ? int(c - u'0')
                          : hex && c >= u'a' && c <= u'f' ? int(c - u'a' + 10)
                          : hex && c >= u'A' && c <= u'F' ? int(c - u'A' + 10)
                                                          : -1;
            if (d < 0 || digits > 8) {
                P = at;
                return 0;
            }
            code = code * (hex ? 16 : 10) + char32_t(d);
        }
        return code;
    };
    // A quoted value of the document type, after its quote.
    const auto literal = [&](char32_t Quote) {
        size_t count = 0;
        for (char32_t c; (c = next()) != 0 && c != Quote;) {
            if (c == u'&')
                c = reference();
            if (c == u'<')
                count = 0;
            else if (c == u'=' && ++count > limit)
                throw AttributesLimit(Options);
        }
    };
    const auto documentType = [&] {
        // A '>' ends the document type only outside the square brackets of the internal subset;
        // inside, it merely closes one declaration. Comments and instructions are skipped whole,
        // so that an apostrophe in them does not open a quoted value.
        int brackets = 0;
        for (char32_t c; (c = next()) != 0;) {
            if (c == u'"' || c == u'\'')
                literal(c);
            else if (c == u'[')
                ++brackets;
            else if (c == u']')
                --brackets;
            else if (c == u'>' && brackets <= 0)
                return;
            else if (c == u'<' && peekIs("!--"))
                skipPast("-->");
            else if (c == u'<' && peekIs("?"))
                skipPast("?>");
        }
    };
    for (char32_t c; (c = next()) != 0;) {
        if (c != u'<')
            continue;
        // The order of the tests matters: comments and CDATA also begin with '!' and would be read
        // as a document type if that shorter test came first.
        if (peekIs("!--")) {
            skipPast("-->");
        } else if (peekIs("![CDATA[")) {
            skipPast("]]>");
        } else if (peekIs("?")) {
            skipPast("?>");
        } else if (peekIs("!")) {
            documentType();
        } else if (peekIs("/")) {
            skipPast(">");
        } else {
            size_t count = 0;
            // Quotes are tracked because a value may hold '>' and '=': in a="x>y=1" only the first
            // '=' counts, and the tag goes on after the '>'.
            for (char32_t quote = 0; (c = next()) != 0;) {
                if (quote)
                    quote = c == quote ? 0 : quote;
                else if (c == u'"' || c == u'\'')
                    quote = c;
                else if (c == u'>')
                    break;
                else if (c == u'=' && ++count > limit)
                    throw AttributesLimit(Options);
            }
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TXMLNode

TXMLNode::~TXMLNode() = default;

// Takes the namespace as given: a prefix in Name is not looked up, and the node belongs to no tree
// yet.
std::unique_ptr<TXMLNode> TXMLNode::CreateElement(const QString &Name, const QString &NamespaceURI)
{
    std::unique_ptr<TXMLNode> node(new TXMLNode(TNodeType::ntElement));
    SplitName(Name, node->m_prefix, node->m_localName);
    node->m_namespaceURI = NamespaceURI;
    return node;
}

std::unique_ptr<TXMLNode> TXMLNode::Create(TNodeType Type, const QString &Name, const QString &Value)
{
    if (Type == TNodeType::ntElement)
        return CreateElement(Name);
    std::unique_ptr<TXMLNode> node(new TXMLNode(Type));
    node->m_localName = Name;
    node->m_value = Value;
    return node;
}

QString TXMLNode::NodeName() const
{
    switch (m_type) {
    case TNodeType::ntElement:
        return m_prefix.isEmpty() ? m_localName : m_prefix + u':' + m_localName;
    case TNodeType::ntText: return QStringLiteral("#text");
    case TNodeType::ntCData: return QStringLiteral("#cdata-section");
    case TNodeType::ntComment: return QStringLiteral("#comment");
    case TNodeType::ntDocument: return QStringLiteral("#document");
    default: return m_localName;
    }
}

// Searches by the name as written, prefix included, and gives the first match or -1; the namespace
// plays no part. A prefixed attribute is compared piece by piece without joining a string: "x:id"
// matches prefix "x" and local name "id", as its length is 1 + 1 + 2. The length test comes first
// so that the colon's position exists in Name.
int TXMLNode::AttributeIndex(const QString &Name) const
{
    // Compared in place: a reader asks for many names an element lacks.
    const auto same = [](const QString &A, const QString &B) {
        return A.size() == B.size() && std::memcmp(A.constData(), B.constData(), size_t(A.size()) * sizeof(QChar)) == 0;
    };
    for (size_t i = 0; i < m_attributes.size(); ++i) {
        const TXMLAttribute &a = m_attributes[i];
        if (a.Prefix.isEmpty() ? same(a.LocalName, Name)
                               : Name.size() == a.Prefix.size() + 1 + a.LocalName.size() && Name.startsWith(a.Prefix)
                                     && Name[a.Prefix.size()] == u':' && Name.endsWith(a.LocalName))
            return int(i);
    }
    return -1;
}

// Unlike AttributeIndex, matches by local name and namespace, whatever the prefix; an empty
// NamespaceURI finds attributes without a namespace.
bool TXMLNode::HasAttributeNS(const QString &LocalName, const QString &NamespaceURI) const
{
    for (const TXMLAttribute &a : m_attributes)
        if (a.LocalName == LocalName && a.NamespaceURI == NamespaceURI)
            return true;
    return false;
}

QString TXMLNode::Attribute(const QString &Name) const
{
    const int i = AttributeIndex(Name);
    return i < 0 ? QString() : m_attributes[size_t(i)].Value;
}

QString TXMLNode::AttributeNS(const QString &LocalName, const QString &NamespaceURI) const
{
    for (const TXMLAttribute &a : m_attributes)
        if (a.LocalName == LocalName && a.NamespaceURI == NamespaceURI)
            return a.Value;
    return {};
}

void TXMLNode::SetAttribute(const QString &Name, const QString &Value)
{
    const int i = AttributeIndex(Name);
    if (i >= 0) {
        m_attributes[size_t(i)].Value = Value;
        return;
    }
    TXMLAttribute a;
    SplitName(Name, a.Prefix, a.LocalName);
    // The prefix is resolved now, not when writing: declare it on this node, or on an ancestor the
    // node is already attached to, before setting the attribute, or the namespace stays empty.
    if (!a.Prefix.isEmpty())
        a.NamespaceURI = FindNamespaceURI(a.Prefix);
    a.Value = Value;
    m_attributes.push_back(std::move(a));
}

// Looks for the same local name in the same namespace. When it is found, only the value changes
// and the attribute keeps its old prefix; the prefix in Name counts for a new attribute only.
void TXMLNode::SetAttributeNS(const QString &Name, const QString &NamespaceURI, const QString &Value)
{
    TXMLAttribute a;
    SplitName(Name, a.Prefix, a.LocalName);
    for (TXMLAttribute &old : m_attributes)
        if (old.LocalName == a.LocalName && old.NamespaceURI == NamespaceURI) {
            old.Value = Value;
            return;
        }
    a.NamespaceURI = NamespaceURI;
    a.Value = Value;
    m_attributes.push_back(std::move(a));
}

void TXMLNode::DeleteAttribute(int Index)
{
    if (Index >= 0 && size_t(Index) < m_attributes.size())
        m_attributes.erase(m_attributes.begin() + Index);
}

void TXMLNode::ClearAttributes()
{
    // Swapping with an empty vector also gives back the memory, which clear() would keep reserved.
    std::vector<TXMLAttribute>().swap(m_attributes);
}

// Keeps one declaration per prefix: a second call with the same prefix replaces the URI. The empty
// prefix stands for the default namespace. Namespaces already stored in nodes and attributes are
// not changed.
void TXMLNode::DeclareNamespace(const QString &Prefix, const QString &NamespaceURI)
{
    for (TXMLNamespace &d : m_namespaces)
        if (d.Prefix == Prefix) {
            d.NamespaceURI = NamespaceURI;
            return;
        }
    m_namespaces.push_back({Prefix, NamespaceURI});
}

// Climbs from this node to the root, so the nearest declaration wins and an inner one hides an
// outer one. "xml" is bound without a declaration; an unknown prefix gives an empty string.
QString TXMLNode::FindNamespaceURI(const QString &Prefix) const
{
    if (Prefix == u"xml")
        return xmlNamespace;
    for (const TXMLNode *n = this; n; n = n->m_parent)
        for (const TXMLNamespace &d : n->m_namespaces)
            if (d.Prefix == Prefix)
                return d.NamespaceURI;
    return {};
}

int TXMLNode::IndexOf(const TXMLNode *Node) const
{
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i].get() == Node)
            return int(i);
    return -1;
}

TXMLNode *TXMLNode::FindChildElement(const QString &LocalName) const
{
    for (const auto &c : m_children)
        if (c->m_type == TNodeType::ntElement && c->m_localName == LocalName)
            return c.get();
    return nullptr;
}

TXMLNode *TXMLNode::AddChild(const QString &Name, const QString &NamespaceURI)
{
    return AppendChild(CreateElement(Name, NamespaceURI));
}

TXMLNode *TXMLNode::AppendChild(std::unique_ptr<TXMLNode> Node)
{
    return InsertChild(ChildCount(), std::move(Node));
}

// Takes ownership of Node, which must not be null. The index is clamped: -5 inserts in front, one
// past the end appends. The returned pointer stays valid when siblings are added or removed, as
// the list moves owning pointers and not the nodes.
TXMLNode *TXMLNode::InsertChild(int Index, std::unique_ptr<TXMLNode> Node)
{
    Index = std::clamp(Index, 0, ChildCount());
    Node->m_parent = this;
    return m_children.insert(m_children.begin() + Index, std::move(Node))->get();
}

// Hands the child over to the caller, who then owns it; null when Node is not a direct child. The
// parent link is cleared, so prefixes declared by former ancestors are no longer found from the
// taken node.
std::unique_ptr<TXMLNode> TXMLNode::TakeChild(TXMLNode *Node)
{
    const int i = IndexOf(Node);
    if (i < 0)
        return nullptr;
    std::unique_ptr<TXMLNode> taken = std::move(m_children[size_t(i)]);
    m_children.erase(m_children.begin() + i);
    taken->m_parent = nullptr;
    return taken;
}

void TXMLNode::ClearChildren() { m_children.clear(); }

// Walks the subtree in document order. Comments, instructions and the document type fall to the
// default branch and add nothing.
void TXMLNode::AppendText(QString &Out) const
{
    switch (m_type) {
    case TNodeType::ntText:
    case TNodeType::ntCData:
        Out += m_value;
        break;
    case TNodeType::ntElement:
    case TNodeType::ntDocument:
    case TNodeType::ntEntityRef:
        for (const auto &c : m_children)
            c->AppendText(Out);
        break;
    default:
        break;
    }
}

QString TXMLNode::Text() const
{
    if (m_type != TNodeType::ntElement && m_type != TNodeType::ntDocument && m_type != TNodeType::ntEntityRef)
        return m_value;
    QString out;
    AppendText(out);
    return out;
}

// On an element or document, replaces the whole content, child elements included, by one text
// node; empty text leaves no children, so an element is then written in its short closed form.
void TXMLNode::SetText(const QString &Text)
{
    if (m_type != TNodeType::ntElement && m_type != TNodeType::ntDocument) {
        m_value = Text;
        return;
    }
    m_children.clear();
    if (!Text.isEmpty())
        AppendChild(Create(TNodeType::ntText, {}, Text));
}

QString TXMLNode::XML(bool AutoIndent) const
{
    QString out;
    Write(out, AutoIndent, 0);
    return out;
}

// Writes this node and what is below it. Level is the depth used for indentation, and Scope links
// the declarations of the enclosing elements written in the same call, the innermost first.
void TXMLNode::Write(QString &Out, bool AutoIndent, int Level, const TWriteScope *Scope) const
{
    switch (m_type) {
    case TNodeType::ntText:
        Escape(Out, m_value, false);
        return;
    case TNodeType::ntCData:
        Out += u"<![CDATA[";
        // A section cannot hold its own end mark, so it is split between the brackets and the '>':
        // "a]]>b" becomes two sections with the contents "a]]" and ">b".
        Out += QString(m_value).replace(u"]]>"_qs, u"]]]]><![CDATA[>"_qs);
        Out += u"]]>";
        return;
    case TNodeType::ntComment:
        Out += u"<!--";
        Out += QString(m_value).replace(u"--"_qs, u"- -"_qs);
        Out += m_value.endsWith(u'-') ? u" -->" : u"-->";
        return;
    case TNodeType::ntProcessingInstr:
        Out += u"<?"_qs + m_localName;
        // The end mark inside the data gets a blank, so "a?>b" is written as "a? >b" and reads
        // back with that blank.
        if (!m_value.isEmpty())
            Out += u' ' + QString(m_value).replace(u"?>"_qs, u"? >"_qs);
        Out += u"?>";
        return;
    case TNodeType::ntEntityRef:
        Out += u'&' + m_localName + u';';
        return;
    case TNodeType::ntDocType:
        Out += m_value;
        return;
    case TNodeType::ntElement:
        break;
    default:
        for (const auto &c : m_children)
            c->Write(Out, AutoIndent, Level, Scope);
        return;
    }

    const QString name = NodeName();
    Out += u'<' + name;
    // Declarations: the node's own, then whatever its names need and the scope lacks.
    TWriteScope scope{Scope, m_namespaces};
    // Looks first through the scopes of this write, from the element itself outwards, as these
    // include declarations added on the way that the nodes do not hold.
    const auto inScope = [&](const QString &prefix) {
        for (const TWriteScope *s = &scope; s; s = s->Outer)
            for (const TXMLNamespace &d : s->Declarations)
                if (d.Prefix == prefix)
                    return d.NamespaceURI;
        // Outside the part being written: what the tree declares.
        const TXMLNode *outer = this;
        // One step up for each scope, the element's own included, lands on the parent of the
        // topmost element being written. Declarations from there upwards count as in scope, so the
        // text of an inner element written alone relies on them.
        for (const TWriteScope *s = &scope; s; s = s->Outer)
            outer = outer ? outer->m_parent : nullptr;
        return outer ? outer->FindNamespaceURI(prefix) : prefix == u"xml" ? xmlNamespace : QString();
    };
    // The scope holds a copy of the node's declarations, so additions below reach the text and the
    // children's scope but leave the node unchanged.
    std::vector<TXMLNamespace> &declarations = scope.Declarations;
    // Adds a declaration where the prefix in scope means something else. An element without a
    // namespace, below one that declares xmlns="u", needs the empty URI while "u" is in scope, so
    // it gets xmlns="".
    const auto need = [&](const QString &prefix, const QString &uri) {
        if (prefix == u"xml" || inScope(prefix) == uri)
            return;
        declarations.push_back({prefix, uri});
    };
    need(m_prefix, m_namespaceURI);
    for (const TXMLAttribute &a : m_attributes)
        if (!a.Prefix.isEmpty())
            need(a.Prefix, a.NamespaceURI);
    for (const TXMLNamespace &d : declarations) {
        Out += d.Prefix.isEmpty() ? u" xmlns=\""_qs : u" xmlns:"_qs + d.Prefix + u"=\""_qs;
        Escape(Out, d.NamespaceURI, true);
        Out += u'"';
    }
    for (const TXMLAttribute &a : m_attributes) {
        Out += u' ' + a.Name() + u"=\""_qs;
        Escape(Out, a.Value, true);
        Out += u'"';
    }
    if (m_children.empty()) {
        Out += u"/>";
        return;
    }
    Out += u'>';
    // White space between children would become part of mixed content, so one text, CDATA or
    // entity child switches indentation off for this element. Its child elements decide again for
    // themselves from AutoIndent.
    bool indent = AutoIndent;
    for (const auto &c : m_children)
        if (c->m_type == TNodeType::ntText || c->m_type == TNodeType::ntCData || c->m_type == TNodeType::ntEntityRef)
            indent = false;
    const QString step = u"  "_qs;
    for (const auto &c : m_children) {
        if (indent)
            Out += u'\n' + step.repeated(Level + 1);
        c->Write(Out, AutoIndent, Level + 1, &scope);
    }
    if (indent)
        Out += u'\n' + step.repeated(Level);
    Out += u"</"_qs + name + u'>';
}

// ---------------------------------------------------------------------------------------------
// TXMLPlainReader

// Reads the plain kind of text most documents are (ASCII names, the predefined entities and
// character references, comments, CDATA) straight into nodes, giving the tree the stream reader
// would give. Anything else, every fault and every limit met make it give up (nullptr), and the
// stream reader then reads the text from its start, raising what it raises: the scanner never
// accepts a text the stream reader refuses, and the limits hold as they do there.
class TXMLPlainReader
{
public:
    // The text and Options are referred to, not copied, and must outlive the reader. Extra
    // namespaces are bound first and so lie under the bindings of the elements: they stay for the
    // whole scan, and an element may declare the same prefix again.
    TXMLPlainReader(QStringView Text, const TXMLReadOptions &Options)
        : m_p(Text.utf16()), m_end(Text.utf16() + Text.size()), m_options(Options)
    {
        for (const TXMLNamespace &d : Options.ExtraNamespaces)
            Bind(d.Prefix, d.NamespaceURI);
    }

    // Reads the whole text or gives nullptr. The helpers return false as soon as something is not
    // plain, and may leave m_p in the middle of a construct; this works only because a false
    // travels up to here and ends the scan. Outside the document element, white space is dropped
    // and other text refused.
    std::unique_ptr<TXMLNode> Read(bool &HasDeclaration)
    {
        std::unique_ptr<TXMLNode> root(new TXMLNode(TNodeType::ntDocument));
        // The sixth character must be white space: "<?xml-stylesheet" is an instruction, not a
        // declaration, and is refused in the loop below. The length test keeps m_p[5] inside the
        // text.
        HasDeclaration = At(u"<?xml") && m_end - m_p > 5 && IsSpace(m_p[5]);
        if (HasDeclaration && !Declaration())
            return nullptr;
        // The two flags keep the order: at most one document type, standing before the element,
        // and exactly one element. A second element falls to the last branch.
        bool element = false, documentType = false;
        for (;;) {
            SkipSpace();
            if (m_p == m_end)
                return element ? std::move(root) : nullptr;
            if (At(u"<!--")) {
                if (!Comment(root.get()))
                    return nullptr;
            } else if (!element && !documentType && At(u"<!DOCTYPE")) {
                if (!DocumentType(root.get()))
                    return nullptr;
                documentType = true;
            } else if (!element && m_end - m_p > 1 && m_p[0] == u'<' && IsNameStart(m_p[1])) {
                if (!Element(root.get()))
                    return nullptr;
                element = true;
            } else {
                return nullptr;
            }
        }
    }

private:
    struct TBinding
    {
        QString Prefix;
        QString URI;
        qsizetype Hidden; // the binding of the same prefix this one hides; -1 when none
    };
    struct TViewHash
    {
        size_t operator()(QStringView View) const { return qHash(View); }
    };
    // An attribute's name within its element: its local name and its namespace.
    struct TNameKey
    {
        QStringView Local;
        // Points into m_bindings or to a constant, so a key holds only until a binding is added or
        // removed.
        const QString *URI;
        bool operator==(const TNameKey &Other) const { return Local == Other.Local && *URI == *Other.URI; }
    };
    struct TNameHash
    {
        size_t operator()(const TNameKey &Key) const { return qHash(Key.Local) ^ (qHash(*Key.URI) * 31); }
    };
    // An attribute set aside until its whole tag is read: a prefix may be declared after the
    // attribute that uses it, so URI is filled in only then.
    struct TPending
    {
        QStringView Prefix;
        QStringView Local;
        QStringView View;  // the value as it stands in the text,
        QString Replaced; // or with its references and white space replaced
        const QString *URI = nullptr;
        QStringView Value() const { return Replaced.isNull() ? View : QStringView(Replaced); }
    };
    // An element waiting for its end tag. Name is the qualified name as written, to be compared
    // with that tag; Bindings is the height the binding stack goes back to when the element ends.
    struct TOpen
    {
        TXMLNode *Node;
        QStringView Name;
        size_t Bindings;
    };

    static bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
    // ASCII only. A name with other letters can be well-formed too, but is left to the stream
    // reader.
    static bool IsNameStart(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }
    static bool IsNameChar(char16_t c) { return IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.'; }

    bool At(QStringView s) const { return m_end - m_p >= s.size() && QStringView(m_p, s.size()) == s; }
    // The words the scanner looks for, measured where they are written.
    template <size_t N>
    bool At(const char16_t (&s)[N]) const
    {
        return m_end - m_p >= qsizetype(N - 1) && std::equal(s, s + N - 1, m_p);
    }
    template <size_t N>
    static bool Is(QStringView View, const char16_t (&s)[N])
    {
        return View.size() == qsizetype(N - 1) && std::equal(s, s + N - 1, View.utf16());
    }
    void SkipSpace()
    {
        while (m_p < m_end && IsSpace(*m_p))
            ++m_p;
    }
    bool Count(qsizetype n)
    {
        // One total for the whole document, taking in what Load counts as well (text, comments,
        // CDATA, attribute names and values), so that both roads hold like sums against the limit.
        m_characters += n;
        return m_characters <= m_options.MaxTextSize;
    }
    // One character of content; a surrogate only with its partner.
    bool Char()
    {
        // Expects m_p before m_end. A high half must be followed by a low one, and the pair is
        // passed in one step: 0xD83D 0xDE00 moves m_p by two. A low half standing alone is
        // refused.
        const char16_t c = *m_p;
        if ((c >= 0x20 && c < 0xD800) || c == u'\t' || c == u'\n' || c == u'\r') {
            ++m_p;
            return true;
        }
        if (c < 0x20 || c == 0xFFFE || c == 0xFFFF || (c >= 0xDC00 && c < 0xE000))
            return false;
        if (c < 0xDC00) {
            if (m_end - m_p < 2 || m_p[1] < 0xDC00 || m_p[1] >= 0xE000)
                return false;
            ++m_p;
        }
        ++m_p;
        return true;
    }
    bool NCName(QStringView &Name)
    {
        const char16_t *start = m_p;
        if (m_p == m_end || !IsNameStart(*m_p))
            return false;
        while (++m_p < m_end && IsNameChar(*m_p)) {
        }
        Name = QStringView(start, m_p - start);
        return true;
    }
    bool QName(QStringView &Prefix, QStringView &Local)
    {
        // The first part is read as the local name and becomes the prefix when a colon follows. A
        // second colon, as in "a:b:c", is refused.
        if (!NCName(Local))
            return false;
        Prefix = {};
        if (m_p < m_end && *m_p == u':') {
            ++m_p;
            Prefix = Local;
            if (!NCName(Local))
                return false;
        }
        return m_p == m_end || *m_p != u':';
    }
    bool Eq()
    {
        SkipSpace();
        if (m_p == m_end || *m_p != u'=')
            return false;
        ++m_p;
        SkipSpace();
        return true;
    }
    // A quoted value of the declaration.
    bool Literal(QStringView &Value)
    {
        if (m_p == m_end || (*m_p != u'"' && *m_p != u'\''))
            return false;
        const char16_t quote = *m_p++;
        const char16_t *start = m_p;
        while (m_p < m_end && *m_p != quote) {
            if (*m_p < 0x21 || *m_p > 0x7E)
                return false;
            ++m_p;
        }
        if (m_p == m_end)
            return false;
        // The subtraction uses m_p before the increment, so the view leaves out the closing quote
        // while m_p steps past it.
        Value = QStringView(start, m_p++ - start);
        return true;
    }
    bool Declaration()
    {
        // Accepts version "1.0", then optionally encoding "UTF-8", then optionally standalone, in
        // this order; another version or encoding is left to the stream reader.
        m_p += 5;
        QStringView name, value;
        SkipSpace();
        if (!NCName(name) || !Is(name, u"version") || !Eq() || !Literal(value) || !Is(value, u"1.0"))
            return false;
        // White space must stand before each further part: when it is missing, encoding is not
        // looked for and the test for "?>" fails.
        bool space = m_p < m_end && IsSpace(*m_p);
        SkipSpace();
        if (space && At(u"encoding")) {
            if (!NCName(name) || !Is(name, u"encoding") || !Eq() || !Literal(value)
                || value.compare(u"UTF-8", Qt::CaseInsensitive) != 0)
                return false;
            space = m_p < m_end && IsSpace(*m_p);
            SkipSpace();
        }
        if (space && At(u"standalone")) {
            if (!NCName(name) || !Is(name, u"standalone") || !Eq() || !Literal(value) || (!Is(value, u"yes") && !Is(value, u"no")))
                return false;
            SkipSpace();
        }
        if (!At(u"?>"))
            return false;
        m_p += 2;
        return true;
    }
    // At '&': the character it stands for, appended.
    bool Reference(QString &Out)
    {
        // Looks at most 12 characters ahead, enough for "&#x10FFFF;" with its ten; a longer
        // reference gives up.
        const char16_t *semicolon = m_p + 1;
        while (semicolon < m_end && semicolon - m_p < 12 && *semicolon != u';')
            ++semicolon;
        if (semicolon == m_end || *semicolon != u';')
            return false;
        const QStringView name(m_p + 1, semicolon - m_p - 1);
        m_p = semicolon + 1;
        if (Is(name, u"lt"))
            Out += u'<';
        else if (Is(name, u"gt"))
            Out += u'>';
        else if (Is(name, u"amp"))
            Out += u'&';
        else if (Is(name, u"quot"))
            Out += u'"';
        else if (Is(name, u"apos"))
            Out += u'\'';
        else if (name.size() > 1 && name[0] == u'#') {
            const bool hex = name[1] == u'x';
            const QStringView digits = name.mid(hex ? 2 : 1);
            if (digits.isEmpty())
                return false;
            char32_t code = 0;
            for (const QChar ch : digits) {
                const char16_t c = ch.unicode();
                int digit;
                if (c >= u'0' && c <= u'9')
                    digit = c - u'0';
                else if (hex && c >= u'a' && c <= u'f')
                    digit = c - u'a' + 10;
                else if (hex && c >= u'A' && c <= u'F')
                    digit = c - u'A' + 10;
                else
                    return false;
                code = code * (hex ? 16 : 10) + char32_t(digit);
                // Testing after each digit stops the number before it can overflow 32 bits.
                if (code > 0x10FFFF)
                    return false;
            }
            // Excludes surrogates, 0xFFFE and 0xFFFF, and control characters other than tab, line
            // feed and carriage return, so "&#0;" is refused.
            const bool legal = code >= 0x20 ? (code < 0xD800 || (code >= 0xE000 && code <= 0xFFFD) || code >= 0x10000)
                                            : code == 0x9 || code == 0xA || code == 0xD;
            if (!legal)
                return false;
            if (code < 0x10000) {
                Out += QChar(char16_t(code));
            } else {
                // Above 0xFFFF a character takes two units: 0x1F600 is appended as 0xD83D and
                // 0xDE00.
                Out += QChar(QChar::highSurrogate(code));
                Out += QChar(QChar::lowSurrogate(code));
            }
        } else {
            return false;
        }
        return true;
    }
    // Text up to Stop ('<' in content, a quote in an attribute): references replaced, line ends
    // made '\n' (in an attribute, each white space character a blank). Value is a view of the
    // text when nothing was replaced, else m_buffer.
    bool CharData(char16_t Stop, bool InAttribute, QStringView &Value)
    {
        // Nothing is copied while the characters can stand as they are. The loop breaks at the
        // first one that needs replacing, and the part before it is then copied to m_buffer.
        const char16_t *start = m_p;
        while (m_p < m_end && *m_p != Stop) {
            const char16_t c = *m_p;
            if (c == u'&' || c == u'\r' || (InAttribute && (c == u'\t' || c == u'\n')))
                break;
            // In content "]]>" is an error; in an attribute value XML allows it, but it gives up
            // here as well and is settled by the stream reader.
            if (c == u']' ? At(u"]]>") : InAttribute && c == u'<')
                return false;
            if (!Char())
                return false;
        }
        // Reaching the end of the text without Stop also gives true, so callers must test m_p
        // against m_end themselves.
        if (m_p == m_end || *m_p == Stop) {
            Value = QStringView(start, m_p - start);
            return true;
        }
        // A value returned in m_buffer lasts until the next call that replaces something, so
        // callers must copy it before reading on.
        m_buffer = QStringView(start, m_p - start).toString();
        while (m_p < m_end && *m_p != Stop) {
            const char16_t c = *m_p;
            if (c == u'&') {
                // A character from a reference is appended as it is: "&#10;" in an attribute stays
                // a line feed, while a raw one becomes a blank.
                if (!Reference(m_buffer))
                    return false;
            } else if (c == u'\r' || (InAttribute && (c == u'\t' || c == u'\n'))) {
                m_buffer += InAttribute ? u' ' : u'\n';
                // A carriage return and a line feed after it count as one line end. For '\r' the
                // condition itself steps past it, and then past a following '\n'; the other branch
                // steps past a tab or line feed on its own.
                if (c == u'\r' && ++m_p < m_end && *m_p == u'\n')
                    ++m_p;
                else if (c != u'\r')
                    ++m_p;
            } else if (c == u']' ? At(u"]]>") : InAttribute && c == u'<') {
                return false;
            } else {
                const char16_t *from = m_p;
                if (!Char())
                    return false;
                m_buffer.append(QStringView(from, m_p - from));
            }
        }
        Value = m_buffer;
        return true;
    }
    // Characters up to Close (a line end gives up: the stream reader normalises it), left at Close.
    bool RunUntil(QStringView Close, QStringView &Text)
    {
        const char16_t *start = m_p;
        // Close is tested before the end of the text, so a run still succeeds when Close is the
        // last thing there.
        while (!At(Close)) {
            if (m_p == m_end || *m_p == u'\r' || !Char())
                return false;
        }
        Text = QStringView(start, m_p - start);
        return true;
    }
    // A quoted identifier of the document type: a public one holds only the characters a public
    // identifier may.
    bool Identifier(bool Public)
    {
        if (m_p == m_end || (*m_p != u'"' && *m_p != u'\''))
            return false;
        const char16_t quote = *m_p++;
        static constexpr std::u16string_view publicMarks = u" \n-'()+,./:=?;!*#@$_%";
        while (m_p < m_end && *m_p != quote) {
            const char16_t c = *m_p;
            if (!Public) {
                if (c == u'\r' || !Char())
                    return false;
            } else if ((c >= u'0' && c <= u'9') || IsNameStart(c) || publicMarks.find(c) != publicMarks.npos) {
                ++m_p;
            } else {
                return false;
            }
        }
        if (m_p == m_end)
            return false;
        ++m_p;
        return true;
    }
    // A document type without internal subset ("<!DOCTYPE svg>", or with a public or system
    // identifier): its name and its text; one with declarations goes to the stream reader.
    bool DocumentType(TXMLNode *Parent)
    {
        const char16_t *start = m_p;
        m_p += 9;
        if (m_p == m_end || !IsSpace(*m_p))
            return false;
        SkipSpace();
        QStringView name;
        if (!NCName(name))
            return false;
        const bool space = m_p < m_end && IsSpace(*m_p);
        SkipSpace();
        if (space && (At(u"SYSTEM") || At(u"PUBLIC"))) {
            // A public identifier must be followed by white space and a system identifier; after
            // SYSTEM there is only the one.
            const bool isPublic = At(u"PUBLIC");
            m_p += 6;
            if (m_p == m_end || !IsSpace(*m_p))
                return false;
            SkipSpace();
            if (isPublic) {
                if (!Identifier(true) || m_p == m_end || !IsSpace(*m_p))
                    return false;
                SkipSpace();
            }
            if (!Identifier(false))
                return false;
            SkipSpace();
        }
        // An internal subset begins with '[' and so fails this test.
        if (m_p == m_end || *m_p != u'>')
            return false;
        ++m_p;
        const QStringView text(start, m_p - start);
        // The text is stored exactly as written, and a carriage return in it would have to be
        // normalised first.
        if (text.contains(u'\r'))
            return false;
        TXMLNode *node = Append(Parent, TNodeType::ntDocType, text.toString());
        node->m_localName = name.toString();
        return true;
    }
    bool Comment(TXMLNode *Parent)
    {
        m_p += 4;
        QStringView text;
        // Stopping at "--" and then asking for "-->" refuses a comment with two hyphens inside,
        // which XML forbids.
        if (!RunUntil(u"--", text) || !At(u"-->"))
            return false;
        m_p += 3;
        if (!Count(text.size()))
            return false;
        Append(Parent, TNodeType::ntComment, text.toString());
        return true;
    }
    bool CData(TXMLNode *Parent)
    {
        m_p += 9;
        QStringView text;
        if (!RunUntil(u"]]>", text))
            return false;
        m_p += 3;
        // An empty section gives up too, so the stream reader decides what becomes of it.
        if (text.isEmpty() || !Count(text.size()))
            return false;
        Append(Parent, TNodeType::ntCData, text.toString());
        return true;
    }
    static TXMLNode *Append(TXMLNode *Parent, TNodeType Type, QString Value)
    {
        std::unique_ptr<TXMLNode> node(new TXMLNode(Type));
        node->m_value = std::move(Value);
        node->m_parent = Parent;
        Parent->m_children.push_back(std::move(node));
        return Parent->m_children.back().get();
    }
    // The prefixes in scope: a stack of bindings, and for each prefix its innermost binding, so
    // that an element declaring thousands of prefixes, or nested under such elements, costs no
    // more per name than one declaring two.
    void Bind(const QString &Prefix, const QString &URI)
    {
        // The map's key views the characters of a binding's own prefix string. The old entry is
        // erased and a new one added, so that a key belongs to the same binding its value names.
        // When m_bindings grows, the strings move but their characters do not, and the keys stay
        // valid.
        const auto it = m_innermost.find(Prefix);
        const qsizetype hidden = it == m_innermost.end() ? -1 : it->second;
        if (it != m_innermost.end())
            m_innermost.erase(it);
        m_bindings.push_back({Prefix, URI, hidden});
        m_innermost.emplace(QStringView(m_bindings.back().Prefix), qsizetype(m_bindings.size() - 1));
    }
    void Unbind(size_t Outer)
    {
        // The entry is erased while the prefix it views still exists. If prefix "a" is bound at
        // index 0 and again at 3, the second has Hidden 0, and unbinding down to 3 makes index 0
        // the innermost once more.
        while (m_bindings.size() > Outer) {
            const TBinding &b = m_bindings.back();
            m_innermost.erase(QStringView(b.Prefix));
            if (b.Hidden >= 0)
                m_innermost.emplace(QStringView(m_bindings[size_t(b.Hidden)].Prefix), b.Hidden);
            m_bindings.pop_back();
        }
    }
    // The binding of Prefix in scope; -1 when none.
    qsizetype Binding(QStringView Prefix) const
    {
        // Few bindings are searched from the top of the stack, so the innermost wins without
        // hashing; with more than 8 the map gives the same answer.
        if (m_bindings.size() <= 8) {
            for (size_t i = m_bindings.size(); i-- > 0;)
                if (m_bindings[i].Prefix == Prefix)
                    return qsizetype(i);
            return -1;
        }
        const auto it = m_innermost.find(Prefix);
        return it == m_innermost.end() ? -1 : it->second;
    }
    const QString *Lookup(QStringView Prefix) const
    {
        const qsizetype i = Binding(Prefix);
        return i < 0 ? nullptr : &m_bindings[size_t(i)].URI;
    }
    // One attribute or declaration more on the element being read; past the limit, the text is
    // refused here, as the stream road refuses it before reading (CheckAttributes).
    void CountAttribute(size_t Count) const
    {
        if (Count > size_t(std::max(m_options.MaxAttributes, 0)))
            throw AttributesLimit(m_options);
    }
    // At '<' and a name start: the start tag; an element with content is left open.
    bool StartTag(TXMLNode *Parent, std::vector<TOpen> &Open)
    {
        ++m_p;
        const char16_t *nameStart = m_p;
        QStringView prefix, local;
        if (!QName(prefix, local))
            return false;
        const QStringView name(nameStart, m_p - nameStart);
        // Bindings from this height up belong to this tag: it tells a prefix declared twice in one
        // tag from one that hides an outer declaration.
        const size_t outer = m_bindings.size();
        m_pending.clear();
        std::vector<TXMLNamespace> declarations;
        bool empty = false;
        for (;;) {
            const bool space = m_p < m_end && IsSpace(*m_p);
            SkipSpace();
            if (m_p == m_end)
                return false;
            if (*m_p == u'>') {
                ++m_p;
                break;
            }
            if (*m_p == u'/') {
                if (!At(u"/>"))
                    return false;
                m_p += 2;
                empty = true;
                break;
            }
            QStringView aPrefix, aLocal, value;
            // White space is required before each attribute, though it may be missing before '>'
            // or "/>".
            if (!space || !QName(aPrefix, aLocal) || !Eq() || m_p == m_end || (*m_p != u'"' && *m_p != u'\''))
                return false;
            const char16_t quote = *m_p++;
            if (!CharData(quote, true, value) || m_p == m_end)
                return false;
            ++m_p;
            const bool declaresDefault = aPrefix.isEmpty() && Is(aLocal, u"xmlns");
            if (declaresDefault || Is(aPrefix, u"xmlns")) {
                const QStringView declared = declaresDefault ? QStringView() : aLocal;
                // The names "xml" and "xmlns" may not be declared here, nor their URIs given to
                // another prefix. An empty value for a prefix is refused as well, but xmlns=""
                // passes and ends the default namespace.
                if (Is(declared, u"xml") || Is(declared, u"xmlns") || (!declaresDefault && value.isEmpty())
                    || value == xmlNamespace || Is(value, u"http://www.w3.org/2000/xmlns/"))
                    return false;
                if (const qsizetype b = Binding(declared); b >= 0 && size_t(b) >= outer)
                    return false;
                CountAttribute(declarations.size() + m_pending.size() + 1);
                declarations.push_back({m_names.Get(declared), m_names.Get(value)});
                Bind(declarations.back().Prefix, declarations.back().NamespaceURI);
            } else {
                if (Is(aPrefix, u"xmlns"))
                    return false;
                CountAttribute(declarations.size() + m_pending.size() + 1);
                // CharData answers with a view of m_buffer when it replaced something, and the
                // next attribute may overwrite that buffer. In that case the string is kept;
                // otherwise the view into the text is enough.
                const bool replaced = !value.isEmpty() && value.data() == m_buffer.constData();
                m_pending.push_back({aPrefix, aLocal, replaced ? QStringView() : value, replaced ? m_buffer : QString(), nullptr});
                // The colon is counted with the prefix, as in the qualified name Load counts:
                // x:id="ab" adds 2 + 2 + 2 = 6.
                if (!Count(value.size() + (aPrefix.isEmpty() ? 0 : aPrefix.size() + 1) + aLocal.size()))
                    return false;
            }
        }
        if (++m_depth > m_options.MaxDepth || ++m_elements > m_options.MaxElements)
            return false;
        // Names are resolved only now, with the tag's own declarations in force. From here until
        // the node is built no binding is added or removed, so the URI pointers hold.
        static const QString none;
        const QString *uri = &none;
        if (Is(prefix, u"xml") || Is(prefix, u"xmlns"))
            return false;
        if (prefix.isEmpty()) {
            if (const QString *d = Lookup(QStringView()))
                uri = d;
        } else if (!(uri = Lookup(prefix))) {
            return false;
        }
        // Duplicates: a few names are compared with each other, many are found by hash.
        constexpr size_t compared = 16;
        m_seen.clear();
        for (size_t i = 0; i < m_pending.size(); ++i) {
            TPending &a = m_pending[i];
            a.URI = &none;
            if (Is(a.Prefix, u"xml"))
                a.URI = &xmlNamespace;
            else if (!a.Prefix.isEmpty() && !(a.URI = Lookup(a.Prefix)))
                return false;
            // Duplicates are judged by local name and namespace, not by the written name: a:x and
            // b:x clash when both prefixes are bound to one URI.
            if (m_pending.size() <= compared) {
                for (size_t j = 0; j < i; ++j)
                    if (m_pending[j].Local == a.Local && *m_pending[j].URI == *a.URI)
                        return false;
            } else if (!m_seen.insert({a.Local, a.URI}).second) {
                return false;
            }
        }
        std::unique_ptr<TXMLNode> node(new TXMLNode(TNodeType::ntElement));
        node->m_prefix = m_names.Get(prefix);
        node->m_localName = m_names.Get(local);
        node->m_namespaceURI = m_names.Get(*uri);
        node->m_namespaces = std::move(declarations);
        node->m_attributes.reserve(m_pending.size());
        // A replaced value over 16 characters shares the string already made for it. Shorter ones
        // go through the table, and a long one that was not replaced gets a string of its own
        // there.
        for (const TPending &a : m_pending)
            node->m_attributes.push_back({m_names.Get(a.Prefix), m_names.Get(a.Local), m_names.Get(*a.URI),
                                          a.Replaced.size() > 16 ? a.Replaced : m_values.Get(a.Value())});
        node->m_parent = Parent;
        Parent->m_children.push_back(std::move(node));
        TXMLNode *added = Parent->m_children.back().get();
        // An empty element gives up its bindings and its level at once; for others the entry in
        // Open carries the height to go back to.
        if (empty) {
            Unbind(outer);
            --m_depth;
        } else {
            Open.push_back({added, name, outer});
        }
        return true;
    }
    // At the document element: it and all it holds.
    bool Element(TXMLNode *Root)
    {
        // An explicit stack in place of recursion, so the depth of the document does not use up
        // the call stack. For a document element without content it stays empty and the loop is
        // not entered.
        std::vector<TOpen> open;
        if (!StartTag(Root, open))
            return false;
        while (!open.empty()) {
            if (m_p == m_end)
                return false;
            TXMLNode *current = open.back().Node;
            if (*m_p != u'<') {
                QStringView text;
                if (!CharData(u'<', false, text) || !Count(text.size()))
                    return false;
                TXMLNode *last = current->m_children.empty() ? nullptr : current->m_children.back().get();
                if (last && last->m_type == TNodeType::ntText)
                    last->m_value += text;
                else
                    Append(current, TNodeType::ntText, text.toString());
            } else if (At(u"</")) {
                m_p += 2;
                const QStringView name = open.back().Name;
                // This matches only the beginning of the end tag's name; the test for '>' after
                // optional white space rejects a longer name, such as "ab" where "a" is open.
                if (!At(name))
                    return false;
                m_p += name.size();
                SkipSpace();
                if (m_p == m_end || *m_p != u'>')
                    return false;
                ++m_p;
                Unbind(open.back().Bindings);
                open.pop_back();
                --m_depth;
            } else if (At(u"<!--")) {
                if (!Comment(current))
                    return false;
            } else if (At(u"<![CDATA[")) {
                if (!CData(current))
                    return false;
            } else if (m_end - m_p > 1 && IsNameStart(m_p[1])) {
                if (!StartTag(current, open))
                    return false;
            } else {
                return false;
            }
        }
        return true;
    }

    const char16_t *m_p;
    const char16_t *m_end;
    const TXMLReadOptions &m_options;
    TSharedTexts m_names{std::numeric_limits<qsizetype>::max()};
    TSharedTexts m_values{16};
    std::vector<TBinding> m_bindings;
    // Leads from a prefix to the index of its innermost binding in m_bindings; the keys view the
    // prefix strings held there.
    std::unordered_map<QStringView, qsizetype, TViewHash> m_innermost;
    std::unordered_set<TNameKey, TNameHash> m_seen;
    std::vector<TPending> m_pending;
    QString m_buffer;
    qint64 m_characters = 0;
    // Counts the levels open at present, while m_elements counts the whole document and does not
    // go down.
    int m_depth = 0;
    int m_elements = 0;
};

// ---------------------------------------------------------------------------------------------
// TXMLDocument

TXMLDocument::TXMLDocument() : m_root(new TXMLNode(TNodeType::ntDocument)) {}

TXMLDocument::~TXMLDocument() = default;

TXMLNode *TXMLDocument::DocumentElement() const
{
    for (int i = 0; i < m_root->ChildCount(); ++i)
        if (m_root->Child(i)->NodeType() == TNodeType::ntElement)
            return m_root->Child(i);
    return nullptr;
}

// Puts the new element where the old one stood, so a document type or comments around it keep
// their places: with the old one at index 1 of 3, the new one is inserted at 1. Without an old one
// it goes to the end.
TXMLNode *TXMLDocument::SetDocumentElement(std::unique_ptr<TXMLNode> Element)
{
    TXMLNode *old = DocumentElement();
    const int at = old ? m_root->IndexOf(old) : m_root->ChildCount();
    if (old)
        m_root->RemoveChild(old);
    return m_root->InsertChild(at, std::move(Element));
}

void TXMLDocument::Clear()
{
    m_root->ClearChildren();
    m_hasDeclaration = false;
}

// The declaration has one fixed text, as only its presence is remembered from loading. It names
// UTF-8, so the string must be stored in that encoding.
QString TXMLDocument::XML() const
{
    QString out;
    if (m_hasDeclaration)
        out += u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    for (int i = 0; i < m_root->ChildCount(); ++i) {
        if (i > 0)
            out += u'\n';
        m_root->Child(i)->Write(out, m_autoIndent, 0);
    }
    return out;
}

// Gives false, with the document untouched, when the quick scan is switched off, the text is too
// long or the scanner gives up; the caller then takes the other road, where an oversized text
// raises its error. The attribute limit is the exception: it is raised from inside Read and passes
// through here.
bool TXMLDocument::LoadPlain(QStringView Text, const TXMLReadOptions &Options)
{
    if (!Options.QuickScan || Text.size() > Options.MaxTextSize)
        return false;
    bool hasDeclaration = false;
    std::unique_ptr<TXMLNode> root = TXMLPlainReader(Text, Options).Read(hasDeclaration);
    if (!root)
        return false;
    m_root = std::move(root);
    m_hasDeclaration = hasDeclaration;
    return true;
}

void TXMLDocument::LoadFromBytes(const QByteArray &Bytes, const TXMLReadOptions &Options)
{
    if (Options.QuickScan && Bytes.size() <= Options.MaxTextSize) {
        QStringDecoder decode(QStringDecoder::Utf8);
        // The conversion to QString is what runs the decoder, so hasError has a meaning only after
        // this line. Bytes that are not UTF-8 go on undecoded to the stream reader, which works
        // out their encoding itself.
        const QString text = decode(Bytes);
        if (!decode.hasError() && LoadPlain(text, Options))
            return;
    }
    // An oversized input skips this pass, because Load refuses it by its size before reading.
    if (Bytes.size() <= Options.MaxTextSize)
        CheckAttributes(Bytes.constData(), Bytes.constData() + Bytes.size(), Options);
    QXmlStreamReader reader(Bytes);
    Load(reader, Bytes.size(), Options);
}

void TXMLDocument::LoadFromText(const QString &Text, const TXMLReadOptions &Options)
{
    if (LoadPlain(Text, Options))
        return;
    if (Text.size() <= Options.MaxTextSize)
        CheckAttributes(Text.utf16(), Text.utf16() + Text.size(), Options);
    QXmlStreamReader reader(Text);
    Load(reader, Text.size(), Options);
}

void TXMLDocument::LoadFromFile(const QString &FileName, const TXMLReadOptions &Options)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file.errorString()));
    // Tested before reading, so a file over the limit is not brought into memory.
    if (file.size() > Options.MaxTextSize)
        throw EXMLLimitError(EXMLLimitError::TLimit::TextSize,
                             QStringLiteral("XML text is larger than %1 characters").arg(Options.MaxTextSize));
    LoadFromBytes(file.readAll(), Options);
}

// Reads the tokens of Reader into a new tree, with current as the element now open. Size is the
// length of the whole input, in bytes or characters as the caller counts it.
void TXMLDocument::Load(QXmlStreamReader &Reader, qint64 Size, const TXMLReadOptions &Options)
{
    const auto tooLarge = [&] {
        return EXMLLimitError(EXMLLimitError::TLimit::TextSize,
                              QStringLiteral("XML text is larger than %1 characters").arg(Options.MaxTextSize));
    };
    if (Size > Options.MaxTextSize)
        throw tooLarge();
    Reader.setNamespaceProcessing(true);
    Reader.setEntityExpansionLimit(Options.MaxEntityExpansion);
    for (const TXMLNamespace &d : Options.ExtraNamespaces)
        Reader.addExtraNamespaceDeclaration(QXmlStreamNamespaceDeclaration(d.Prefix, d.NamespaceURI));

    std::unique_ptr<TXMLNode> root(new TXMLNode(TNodeType::ntDocument));
    TXMLNode *current = root.get();
    TSharedTexts names(std::numeric_limits<qsizetype>::max()), values(16);
    bool hasDeclaration = false;
    int depth = 0;
    int elements = 0;
    qint64 characters = 0;
    const auto count = [&](qsizetype n) {
        // Text that entities expand to is counted too, so a short input can still exceed the limit
        // through its content.
        characters += n;
        if (characters > Options.MaxTextSize)
            throw tooLarge();
    };
    while (!Reader.atEnd()) {
        switch (Reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            hasDeclaration = !Reader.documentVersion().isEmpty();
            break;
        case QXmlStreamReader::StartElement: {
            // With a MaxDepth of 2, the third nested element raises. An end tag lowers depth
            // again, but not elements.
            if (++depth > Options.MaxDepth)
                throw EXMLLimitError(EXMLLimitError::TLimit::Depth,
                                     QStringLiteral("XML elements are nested deeper than %1 levels").arg(Options.MaxDepth));
            if (++elements > Options.MaxElements)
                throw EXMLLimitError(EXMLLimitError::TLimit::Elements,
                                     QStringLiteral("XML document has more than %1 elements").arg(Options.MaxElements));
            std::unique_ptr<TXMLNode> node(new TXMLNode(TNodeType::ntElement));
            node->m_prefix = names.Get(Reader.prefix());
            node->m_localName = names.Get(Reader.name());
            node->m_namespaceURI = names.Get(Reader.namespaceUri());
            for (const QXmlStreamNamespaceDeclaration &d : Reader.namespaceDeclarations())
                node->m_namespaces.push_back({names.Get(d.prefix()), names.Get(d.namespaceUri())});
            const QXmlStreamAttributes attributes = Reader.attributes();
            node->m_attributes.reserve(size_t(attributes.size()));
            for (const QXmlStreamAttribute &a : attributes) {
                count(a.value().size() + a.qualifiedName().size());
                node->m_attributes.push_back({names.Get(a.prefix()), names.Get(a.name()), names.Get(a.namespaceUri()),
                                              values.Get(a.value())});
            }
            current = current->AppendChild(std::move(node));
            break;
        }
        case QXmlStreamReader::EndElement:
            // The reader reports balanced tags, so this climb goes no higher than the document
            // node.
            current = current->m_parent;
            --depth;
            break;
        case QXmlStreamReader::Characters: {
            count(Reader.text().size());
            const TNodeType type = Reader.isCDATA() ? TNodeType::ntCData : TNodeType::ntText;
            TXMLNode *last = current->m_children.empty() ? nullptr : current->m_children.back().get();
            // Text reported in several pieces is joined into one node; CDATA sections stay nodes
            // of their own.
            if (type == TNodeType::ntText && last && last->m_type == TNodeType::ntText)
                last->m_value += Reader.text();
            else
                current->AppendChild(TXMLNode::Create(type, {}, Reader.text().toString()));
            break;
        }
        case QXmlStreamReader::Comment:
            count(Reader.text().size());
            current->AppendChild(TXMLNode::Create(TNodeType::ntComment, {}, Reader.text().toString()));
            break;
        case QXmlStreamReader::ProcessingInstruction:
            count(Reader.processingInstructionData().size());
            current->AppendChild(TXMLNode::Create(TNodeType::ntProcessingInstr,
                                                  Reader.processingInstructionTarget().toString(),
                                                  Reader.processingInstructionData().toString()));
            break;
        case QXmlStreamReader::DTD:
            current->AppendChild(TXMLNode::Create(TNodeType::ntDocType, Reader.dtdName().toString(),
                                                  Reader.text().toString()));
            break;
        case QXmlStreamReader::EntityReference:
            // An entity the reader does not expand (external, or declared nowhere it may look).
            current->AppendChild(TXMLNode::Create(TNodeType::ntEntityRef, Reader.name().toString(), {}));
            break;
        // Among others the end of the document and a fault arrive here; both make atEnd true, and
        // the fault is raised after the loop.
        default:
            break;
        }
    }
    if (Reader.hasError())
        throw EXMLError(QStringLiteral("XML error in line %1, column %2: %3")
                            .arg(Reader.lineNumber())
                            .arg(Reader.columnNumber())
                            .arg(Reader.errorString()));
    // The old tree is destroyed here, so pointers to its nodes kept from before the load are no
    // longer valid.
    m_root = std::move(root);
    m_hasDeclaration = hasDeclaration;
}
