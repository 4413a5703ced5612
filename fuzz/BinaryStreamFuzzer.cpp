// Feeds arbitrary bytes to the binary component stream's document reader. Every input must end
// in a read object or an EReadError, never a crash, an out-of-bounds read or an unbounded
// allocation; what reads must write and read back to the same bytes.
#include "BinaryStream.h"
#include "CXFilerHelper.h"
#include "Collection.h"
#include "Filer.h"
#include "StreamError.h"
#include "Strings.h"
#include <QIODevice>
#include <cstdio>
#include <cstdlib>

namespace {

// Element class of the Items collection in the document below. It carries one string and one
// double, so a collection filled from the input has two kinds of value to set, write and read
// again.
class TXFuzzItem : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(double Value READ Value WRITE SetValue)
public:
    using TCollectionItem::TCollectionItem;
    QString Text() const { return m_text; }
    void SetText(const QString &v) { m_text = v; }
    double Value() const { return m_value; }
    void SetValue(double v) { m_value = v; }

private:
    QString m_text;
    double m_value = 0;
};

// Root object the input is read into, with properties of several value kinds. Lines and Items have
// no setter, so a reader can fill them only through the objects the getters return.
class TSVGDocument : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(int Count READ Count WRITE SetCount)
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
    Q_PROPERTY(QByteArray Data READ Data WRITE SetData)
    Q_PROPERTY(TStrings *Lines READ Lines)
    Q_PROPERTY(TCollection *Items READ Items)
public:
    // Both members lack an initialiser of their own, so leaving one out here would make its getter
    // return an indeterminate pointer.
    TSVGDocument()
        : m_lines(new TStringList(this)), m_items(new TCollection(TCollection::ItemClassOf<TXFuzzItem>(), this))
    {
    }
    int Count() const { return m_count; }
    void SetCount(int v) { m_count = v; }
    QString Title() const { return m_title; }
    void SetTitle(const QString &v) { m_title = v; }
    bool Active() const { return m_active; }
    void SetActive(bool v) { m_active = v; }
    QVariant Value() const { return m_value; }
    void SetValue(const QVariant &v) { m_value = v; }
    QByteArray Data() const { return m_data; }
    void SetData(const QByteArray &v) { m_data = v; }
    TStrings *Lines() const { return m_lines; }
    TCollection *Items() const { return m_items; }

    QByteArray Blob;
    void DefineProperties(TFiler *Filer) override
    {
        // Reading replaces the whole Blob with what the stream holds. The last argument is false
        // while Blob is empty; after three bytes were read it is true, and the write callback
        // passes on those same three.
        Filer->DefineBinaryProperty(QStringLiteral("Blob"), [this](QIODevice &s) { Blob = s.readAll(); },
                                    [this](QIODevice &s) { s.write(Blob); }, !Blob.isEmpty());
    }

private:
    int m_count = 0;
    QString m_title;
    bool m_active = false;
    QVariant m_value;
    QByteArray m_data;
    TStringList *m_lines;
    TCollection *m_items;
};

QByteArray Save(TSVGDocument &doc)
{
    QByteArray bytes;
    TWriter w(bytes);
    WriteSVGObject(w, &doc);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TSVGDocument doc;
    TReader reader(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    try {
        // An EReadError here is an ordinary end for arbitrary input: doc may be partly filled and
        // is dropped unwritten. Another exception type is not caught and ends the run as a
        // failure.
        ReadSVGObject(reader, &doc);
    } catch (const EReadError &) {
        return 0;
    }
    const QByteArray first = Save(doc);
    // A fresh object, so a value missing from the written bytes shows up as a default instead of
    // being hidden by what doc already holds.
    TSVGDocument copy;
    TReader again(first);
    try {
        ReadSVGObject(again, &copy);
    } catch (const EReadError &e) {
        std::fprintf(stderr, "written document does not read back: %s\n", qPrintable(e.Message()));
        std::abort();
    }
    // Comparing bytes covers all written properties at once, and a NaN in a double does not fail
    // merely for being unequal to itself. The input itself is not compared, so it may be encoded
    // differently from the writer's form.
    if (Save(copy) != first) {
        std::fprintf(stderr, "document writes differently the second time\n");
        std::abort();
    }
    return 0;
}

#include "BinaryStreamFuzzer.moc"
