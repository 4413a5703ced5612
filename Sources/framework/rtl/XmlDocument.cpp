#include "XmlDocument.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QHash>
#include <array>
#include <limits>

QString NodeTypeName(TNodeType Type)
{
    static const std::array<const char *, 13> names = {
        "ntReserved", "ntElement", "ntAttribute", "ntText", "ntCData", "ntEntityRef", "ntEntity",
        "ntProcessingInstr", "ntComment", "ntDocument", "ntDocType", "ntDocFragment", "ntNotation"};
    return QString::fromLatin1(names[size_t(Type)]);
}

namespace {

const QString xmlNamespace = QStringLiteral("http://www.w3.org/XML/1998/namespace");

void SplitName(const QString &Name, QString &Prefix, QString &Local)
{
    const qsizetype colon = Name.indexOf(u':');
    Prefix = colon > 0 ? Name.left(colon) : QString();
    Local = colon > 0 ? Name.mid(colon + 1) : Name;
}

// One string for each name (and short value) met again while a document is read: thousands of
// elements repeat the same few tag and attribute names, and sharing them saves an allocation per
// copy in the node tree and in whatever keeps the names after it. A name whose hash another
// name holds, or one met after the table is full, gets a string of its own.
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
        const size_t hash = qHash(Text);
        const auto found = m_texts.constFind(hash);
        if (found != m_texts.cend() && *found == Text)
            return *found;
        QString text = Text.toString();
        if (found == m_texts.cend() && m_texts.size() < 4096)
            m_texts.insert(hash, text);
        return text;
    }

private:
    qsizetype m_maxLength;
    QHash<size_t, QString> m_texts;
};

// Characters XML 1.0 cannot carry are left out: a text holding them would not read back.
bool Representable(char16_t c)
{
    return c >= 0x20 ? c != 0xFFFE && c != 0xFFFF : c == u'\t' || c == u'\n' || c == u'\r';
}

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

} // namespace

// ---------------------------------------------------------------------------------------------
// TXMLNode

TXMLNode::~TXMLNode() = default;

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

int TXMLNode::AttributeIndex(const QString &Name) const
{
    // Compared in place: a reader asks for many names an element lacks.
    for (size_t i = 0; i < m_attributes.size(); ++i) {
        const TXMLAttribute &a = m_attributes[i];
        if (a.Prefix.isEmpty() ? a.LocalName == Name
                               : Name.size() == a.Prefix.size() + 1 + a.LocalName.size() && Name.startsWith(a.Prefix)
                                     && Name[a.Prefix.size()] == u':' && Name.endsWith(a.LocalName))
            return int(i);
    }
    return -1;
}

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
    if (!a.Prefix.isEmpty())
        a.NamespaceURI = FindNamespaceURI(a.Prefix);
    a.Value = Value;
    m_attributes.push_back(std::move(a));
}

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
    std::vector<TXMLAttribute>().swap(m_attributes);
}

void TXMLNode::DeclareNamespace(const QString &Prefix, const QString &NamespaceURI)
{
    for (TXMLNamespace &d : m_namespaces)
        if (d.Prefix == Prefix) {
            d.NamespaceURI = NamespaceURI;
            return;
        }
    m_namespaces.push_back({Prefix, NamespaceURI});
}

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

TXMLNode *TXMLNode::InsertChild(int Index, std::unique_ptr<TXMLNode> Node)
{
    Index = std::clamp(Index, 0, ChildCount());
    Node->m_parent = this;
    return m_children.insert(m_children.begin() + Index, std::move(Node))->get();
}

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

void TXMLNode::Write(QString &Out, bool AutoIndent, int Level, const TWriteScope *Scope) const
{
    switch (m_type) {
    case TNodeType::ntText:
        Escape(Out, m_value, false);
        return;
    case TNodeType::ntCData:
        Out += u"<![CDATA[";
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
    const auto inScope = [&](const QString &prefix) {
        for (const TWriteScope *s = &scope; s; s = s->Outer)
            for (const TXMLNamespace &d : s->Declarations)
                if (d.Prefix == prefix)
                    return d.NamespaceURI;
        // Outside the part being written: what the tree declares.
        const TXMLNode *outer = this;
        for (const TWriteScope *s = &scope; s; s = s->Outer)
            outer = outer ? outer->m_parent : nullptr;
        return outer ? outer->FindNamespaceURI(prefix) : prefix == u"xml" ? xmlNamespace : QString();
    };
    std::vector<TXMLNamespace> &declarations = scope.Declarations;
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

void TXMLDocument::LoadFromBytes(const QByteArray &Bytes, const TXMLReadOptions &Options)
{
    QXmlStreamReader reader(Bytes);
    Load(reader, Bytes.size(), Options);
}

void TXMLDocument::LoadFromText(const QString &Text, const TXMLReadOptions &Options)
{
    QXmlStreamReader reader(Text);
    Load(reader, Text.size(), Options);
}

void TXMLDocument::LoadFromFile(const QString &FileName, const TXMLReadOptions &Options)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file.errorString()));
    if (file.size() > Options.MaxTextSize)
        throw EXMLLimitError(EXMLLimitError::TLimit::TextSize,
                             QStringLiteral("XML text is larger than %1 characters").arg(Options.MaxTextSize));
    LoadFromBytes(file.readAll(), Options);
}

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
            current = current->m_parent;
            --depth;
            break;
        case QXmlStreamReader::Characters: {
            count(Reader.text().size());
            const TNodeType type = Reader.isCDATA() ? TNodeType::ntCData : TNodeType::ntText;
            TXMLNode *last = current->m_children.empty() ? nullptr : current->m_children.back().get();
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
        default:
            break;
        }
    }
    if (Reader.hasError())
        throw EXMLError(QStringLiteral("XML error in line %1, column %2: %3")
                            .arg(Reader.lineNumber())
                            .arg(Reader.columnNumber())
                            .arg(Reader.errorString()));
    m_root = std::move(root);
    m_hasDeclaration = hasDeclaration;
}
