// Feeds arbitrary bytes to the component text parser and reader. Every input must end in
// objects or an EReadError, never a crash, a hang or an unbounded allocation. What parses must
// survive writing: the tree's text parses again and writes the same text; and what reads must
// read back from its own text into objects that write the same text.
#include "ClassRegistry.h"
#include "Collection.h"
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "SetType.h"
#include "StreamError.h"
#include "Strings.h"
#include "TextParser.h"
#include "TextWriter.h"
#include "XLangEvent.h"
#include <QPointer>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace XFuzz {
// Q_ENUM_NS needs the meta-object that Q_NAMESPACE gives a namespace, and that macro needs a named
// one, so the enum stands outside the unnamed namespace below.
Q_NAMESPACE
enum class TXMode { mdOff, mdOn, mdAuto };
Q_ENUM_NS(TXMode)
} // namespace XFuzz
using XFuzz::TXMode;
using TXModes = TSet<TXMode>;

namespace {

// Nested object behind the Font property. Its owner creates it and copies into it, so the pointer
// a caller gets from Font() stays the same.
class TXFuzzFont : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(double Size READ Size WRITE SetSize)
public:
    using TPersistent::TPersistent;
    double Size() const { return m_size; }
    void SetSize(double v) { m_size = v; }

private:
    double m_size = 12;
};

class TXFuzzItem : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(TComponent *Link READ Link WRITE SetLink)
public:
    using TCollectionItem::TCollectionItem;
    QString Text() const { return m_text; }
    void SetText(const QString &v) { m_text = v; }
    TComponent *Link() const { return m_link; }
    void SetLink(TComponent *v) { m_link = v; }

private:
    QString m_text;
    // Refers to a component without owning it. QPointer turns null when that component is
    // destroyed, so Link() then returns null and not a dangling pointer.
    QPointer<TComponent> m_link;
};

// Component the text can build, with plain values, an enum, a set, nested objects, a reference to
// another component and an event. OnChange is marked STORED false, which in Qt's meta-object
// system tells a writer that the value need not be saved.
class TXFuzzObject : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(int Count READ Count WRITE SetCount)
    Q_PROPERTY(quint32 Color READ Color WRITE SetColor)
    Q_PROPERTY(double Ratio READ Ratio WRITE SetRatio)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(TXMode Mode READ Mode WRITE SetMode)
    Q_PROPERTY(TXModes Modes READ Modes WRITE SetModes)
    Q_PROPERTY(TXFuzzFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(TComponent *Target READ Target WRITE SetTarget)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
    Q_PROPERTY(QByteArray Data READ Data WRITE SetData)
    Q_PROPERTY(TStrings *Lines READ Lines WRITE SetLines)
    Q_PROPERTY(TCollection *Items READ Items WRITE SetItems)
    Q_PROPERTY(TXLangEvent OnChange READ OnChange WRITE SetOnChange STORED false)
public:
    // The font, lines and items are made once and never replaced, because their setters copy
    // content. The getters therefore return valid pointers from construction on.
    explicit TXFuzzObject(TComponent *AOwner = nullptr)
        : TComponent(AOwner), m_font(new TXFuzzFont(this)), m_lines(new TStringList(this)),
          m_items(new TCollection(TCollection::ItemClassOf<TXFuzzItem>(), this))
    {
    }
    int Count() const { return m_count; }
    void SetCount(int v) { m_count = v; }
    quint32 Color() const { return m_color; }
    void SetColor(quint32 v) { m_color = v; }
    double Ratio() const { return m_ratio; }
    void SetRatio(double v) { m_ratio = v; }
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &v) { m_caption = v; }
    bool Active() const { return m_active; }
    void SetActive(bool v) { m_active = v; }
    TXMode Mode() const { return m_mode; }
    void SetMode(TXMode v) { m_mode = v; }
    TXModes Modes() const { return m_modes; }
    void SetModes(const TXModes &v) { m_modes = v; }
    TXFuzzFont *Font() const { return m_font; }
    // Copies the size and keeps the own font: given a font of size 20, m_font stays the same
    // object and its size becomes 20. Null is ignored. A property added to TXFuzzFont must be
    // copied here too, or assignment drops it.
    void SetFont(TXFuzzFont *v) { if (v) m_font->SetSize(v->Size()); }
    TComponent *Target() const { return m_target; }
    void SetTarget(TComponent *v) { m_target = v; }
    QVariant Value() const { return m_value; }
    void SetValue(const QVariant &v) { m_value = v; }
    QByteArray Data() const { return m_data; }
    void SetData(const QByteArray &v) { m_data = v; }
    TStrings *Lines() const { return m_lines; }
    // Takes over the content, not the pointer, so the caller keeps its list; null leaves the
    // present lines alone. SetItems follows the same rule.
    void SetLines(TStrings *v) { if (v) m_lines->Assign(v); }
    TCollection *Items() const { return m_items; }
    void SetItems(TCollection *v) { if (v) m_items->Assign(v); }
    TXLangEvent OnChange() const { return m_onChange.Get(); }
    void SetOnChange(const TXLangEvent &v) { m_onChange.Set(v); }

private:
    int m_count = 0;
    quint32 m_color = 0;
    double m_ratio = 0;
    QString m_caption;
    bool m_active = false;
    TXMode m_mode = TXMode::mdOff;
    TXModes m_modes;
    TXFuzzFont *m_font;
    // Not owned, like the item's link: it reads as null once the target is gone.
    QPointer<TComponent> m_target;
    QVariant m_value;
    QByteArray m_data;
    TStringList *m_lines;
    TCollection *m_items;
    TXEventField m_onChange;
};

// Prints the broken promise, the text that showed it and, after the dashes, the second text or the
// reader's message. Being noreturn, it lets the callers' catch blocks end here without a result to
// carry on with. Output through %s stops at an embedded zero character.
[[noreturn]] void Abort(const char *what, const QString &a, const QString &b = {})
{
    std::fprintf(stderr, "%s\n%s\n---\n%s\n", what, qPrintable(a), qPrintable(b));
    std::abort();
}

// Takes the first written text as the baseline, not the fuzzer's input, so input that is laid out
// differently from the writer's own form is no failure. Only a difference between two writings
// counts.
void CheckTreeRoundTrip(const TTextObject &tree)
{
    const QString first = TTextWriter::WriteTree(tree);
    QString second;
    try {
        second = TTextWriter::WriteTree(TextParser::Parse(first));
    } catch (const EReadError &e) {
        Abort("written tree does not parse", first, e.Message());
    }
    if (first != second)
        Abort("tree writes differently the second time", first, second);
}

// Borrows obj, which stays with the caller, and owns the copy it reads back. The two are compared
// by their text, so a value the writer leaves out both times goes unnoticed.
void CheckObjectRoundTrip(TComponent *obj)
{
    const QString first = ComponentToText(obj);
    std::unique_ptr<TComponent> copy;
    try {
        copy.reset(ComponentFromText(first));
    } catch (const EReadError &e) {
        // Abort does not return, so copy is not used below after a failed read, when it would
        // still be null.
        Abort("written objects do not read back", first, e.Message());
    }
    const QString second = ComponentToText(copy.get());
    if (first != second)
        Abort("objects write differently the second time", first, second);
}

} // namespace

// libFuzzer calls this once before the first input, so the registrations are in place for all
// inputs and are not repeated for each.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    RegisterRtlClasses();
    RegisterSetType<TXMode>();
    // The font and item classes are not registered here: the object's constructor creates the font
    // itself and hands the item class to its collection.
    RegisterClass<TXFuzzObject>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Invalid UTF-8 becomes the replacement character, so a lone byte 0xFF reaches the parser as
    // U+FFFD. The explicit size carries zero bytes through too.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    TTextObject tree;
    try {
        tree = TextParser::Parse(text);
    } catch (const EReadError &) {
        return 0;
    }
    // Runs before objects are built, so a tree that parses but is then refused by
    // ComponentFromTree has still tested the tree writer.
    CheckTreeRoundTrip(tree);
    std::unique_ptr<TComponent> obj;
    try {
        // A refusal is a normal end here, since the tree still comes from arbitrary input. In
        // CheckObjectRoundTrip the same exception is a failure, because there the text came from
        // the writer.
        obj.reset(ComponentFromTree(tree));
    } catch (const EReadError &) {
        return 0;
    }
    CheckObjectRoundTrip(obj.get());
    return 0;
}

#include "ComponentTextFuzzer.moc"
