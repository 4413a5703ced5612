/*
 * Fills one SVG document from text, a file or a binary property and passes its changes on to the
 * viewers. A new source first clears the document, then loads it; the document's OnChange leads to
 * DocumentChanged, which calls the viewers. Edits of FLines arrive in LinesChanged through the
 * list's own OnChange, so code that empties the list for another reason must unhook that handler
 * first.
 */
#include "SVGDocumentComponent.h"

#include "BoundedRead.h"
#include "BinaryStream.h"
#include "CXFilerHelper.h"
#include "Filer.h"
#include "SVGDocument.h"
#include "StreamError.h"
#include "Strings.h"

#include <QIODevice>

namespace {

// The embedded tree is read and written with the document marked as the binary form marks it.
struct TElementState : TSVGElement
{
    static void Set(TSVGElement *Element, TSVGElementStateItem Item, bool On)
    {
        (Element->*(&TElementState::SetState))(Item, On);
    }
};

// A viewer's component hears of the component's end before the document goes.
struct TComponentNotice : TComponent
{
    static void Removed(TComponent *Receiver, TComponent *Gone)
    {
        (Receiver->*(&TComponentNotice::Notification))(Gone, TOperation::opRemove);
    }
};

// Holds one state item on the element for a block, exceptions included. The destructor clears the
// item instead of restoring an earlier value, so scopes for the same item must not be nested.
class TElementStateScope
{
public:
    TElementStateScope(TSVGElement *Element, TSVGElementStateItem Item) : m_element(Element), m_item(Item)
    {
        TElementState::Set(m_element, m_item, true);
    }
    ~TElementStateScope() { TElementState::Set(m_element, m_item, false); }
    TElementStateScope(const TElementStateScope &) = delete;
    TElementStateScope &operator=(const TElementStateScope &) = delete;

private:
    TSVGElement *m_element;
    TSVGElementStateItem m_item;
};

// The same bound as for SVG text.
constexpr qint64 MaxEmbeddedBytes = qint64(64) * 1024 * 1024;

} // namespace

TCXFmxSVGDocument::TCXFmxSVGDocument(TComponent *AOwner) : TComponent(AOwner), FLines(std::make_unique<TStringList>())
{
    FSVG = CreateSVGDocument();
    FSVG->OnChange = [this](TSVGElement *) { DocumentChanged(); };
    FViewers.OnNotify = [this](TCXAssignList<ISVGViewer *> *, ISVGViewer *const &Item, TCXNotification Action) {
        ViewersNotify(Item, Action);
    };
    FLines->OnChange = [this](TStringList *) { LinesChanged(); };
}

TCXFmxSVGDocument::~TCXFmxSVGDocument()
{
    // The viewers hear of the end first (the base would tell them too late: the document would
    // be gone) and drop their reference.
    Destroying();
    // Taking the first viewer out before telling it keeps the loop finite, even when the viewer
    // reacts by removing itself. Remove also runs ViewersNotify, so OnNotify has to stay set until
    // the list is empty.
    while (FViewers.Count() > 0) {
        ISVGViewer *viewer = FViewers.Items(0);
        FViewers.Remove(viewer);
        if (TComponent *c = viewer->GetComponent())
            TComponentNotice::Removed(c, this);
    }
    // The handlers capture this; they go first, so that the document's destruction cannot call
    // back into a half-destroyed component.
    FViewers.OnNotify = nullptr;
    FLines->OnChange = nullptr;
    FSVG->OnChange = nullptr;
    FSVG.reset();
}

TSVGGraphicElement *FindSVGViewerRoot(TCXFmxSVGDocument *Component, const QString &RootID)
{
    if (!Component)
        return nullptr;
    TSVGDocument *doc = Component->SVG();
    if (RootID.isEmpty())
        return doc;
    TSVGElement *found = nullptr;
    if (!doc->AllItems().TryGetValue(RootID, found))
        return nullptr;
    // An id may belong to an element that is not graphic; the cast turns that case into null.
    return qobject_cast<TSVGGraphicElement *>(found);
}

std::unique_ptr<TSVGDocument> TCXFmxSVGDocument::CreateSVGDocument() { return std::make_unique<TSVGDocument>(); }

TSVGPreserveAspectRatio *TCXFmxSVGDocument::DefaultAspectRatio() const { return FSVG->DefaultAspectRatio(); }

void TCXFmxSVGDocument::SetDefaultAspectRatio(TSVGPreserveAspectRatio *Value) { FSVG->SetDefaultAspectRatio(Value); }

int TCXFmxSVGDocument::DPI() const { return FSVG->DPI(); }

void TCXFmxSVGDocument::SetDPI(int Value) { FSVG->SetDPI(Value); }

TSVGOptions TCXFmxSVGDocument::Options() const { return FSVG->GetOptions(); }

void TCXFmxSVGDocument::SetOptions(const TSVGOptions &Value) { FSVG->SetOptions(Value); }

QString TCXFmxSVGDocument::PreferredLanguage() const { return FSVG->PreferredLanguage(); }

void TCXFmxSVGDocument::SetPreferredLanguage(const QString &Value) { FSVG->SetPreferredLanguage(Value); }

TStrings *TCXFmxSVGDocument::Lines() const { return FLines.get(); }

void TCXFmxSVGDocument::SetLines(TStrings *Value) { FLines->Assign(Value); }

void TCXFmxSVGDocument::SetFilename(const QString &Value)
{
    // The same name does not reload the file. After an edit of Lines the name is empty, so setting
    // the old one loads again.
    if (Value == FFilename)
        return;
    FFilename = Value;
    {
        // With the handler in place, Clear would run LinesChanged, which would wipe the name just
        // stored and reset FEmbedSVGAsBinary.
        auto handler = std::move(FLines->OnChange);
        FLines->OnChange = nullptr;
        struct TRestore
        {
            TStringList *Lines;
            std::function<void(TStringList *)> &Handler;
            ~TRestore() { Lines->OnChange = std::move(Handler); }
        } restore{FLines.get(), handler};
        FLines->Clear();
    }
    const TSVGUpdateBracket bracket(FSVG.get());
    FSVG->Clear();
    // During loading only the name is kept; Loaded reads the file once the other properties, such
    // as DPI, have been set.
    if (!IsLoading() && !InState(TComponentStateFlag::csReading) && !FFilename.isEmpty())
        FSVG->LoadFromFile(FFilename);
}

void TCXFmxSVGDocument::LoadSVGFromStrings(const TStrings *Strings)
{
    // Clearing and reading make one change for the viewers.
    const TSVGUpdateBracket bracket(FSVG.get());
    FSVG->Clear();
    if (Strings->Count() > 0)
        FSVG->LoadFromText(Strings->Text());
}

void TCXFmxSVGDocument::LinesChanged()
{
    // Both are reset before parsing, so they stay reset even when the parser throws.
    FFilename.clear();
    FEmbedSVGAsBinary = false;
    LoadSVGFromStrings(FLines.get());
}

void TCXFmxSVGDocument::Loaded()
{
    TComponent::Loaded();
    // A file name takes precedence over an embedded tree, for which only OnLoaded remains to be
    // raised.
    if (!FFilename.isEmpty())
        FSVG->LoadFromFile(FFilename);
    else if (FEmbedSVGAsBinary && FSVG->OnLoaded)
        FSVG->OnLoaded(FSVG.get());
}

void TCXFmxSVGDocument::Notification(TComponent *AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation != TOperation::opRemove)
        return;
    if (auto *viewer = qobject_cast<ISVGViewer *>(AComponent))
        FViewers.Remove(viewer);
}

// Keeps free notifications in step with the list: an added viewer's component will report its end
// to Notification, and any other action cancels that. A viewer without a component is listed but
// not watched.
void TCXFmxSVGDocument::ViewersNotify(ISVGViewer *Item, TCXNotification Action)
{
    TComponent *c = Item ? Item->GetComponent() : nullptr;
    if (!c)
        return;
    if (Action == TCXNotification::cnAdded)
        c->FreeNotification(this);
    else
        c->RemoveFreeNotification(this);
}

void TCXFmxSVGDocument::DocumentChanged()
{
    if (OnChanging)
        OnChanging(this);
    // A viewer may leave the list while it is told (it drops the document): walk a copy, and
    // skip those that left meanwhile.
    const QList<ISVGViewer *> viewers(FViewers.begin(), FViewers.end());
    // A viewer added during the loop is not in the copy and first hears of the next change.
    for (ISVGViewer *viewer : viewers)
        if (FViewers.IndexOf(viewer) >= 0)
            viewer->SVGChanged(this);
    if (OnChange)
        OnChange(this);
}

void TCXFmxSVGDocument::DefineProperties(TFiler *Filer)
{
    TComponent::DefineProperties(Filer);
    Filer->DefineBinaryProperty(
        QStringLiteral("SVGX"), [this](QIODevice &Stream) { ReadBinary(Stream); },
        [this](QIODevice &Stream) { WriteBinary(Stream); }, FEmbedSVGAsBinary);
}

void TCXFmxSVGDocument::WriteBinary(QIODevice &Stream)
{
    QByteArray bytes;
    {
        const TElementStateScope writing(FSVG.get(), TSVGElementStateItem::esWriting);
        TWriter writer(bytes);
        WritePersistentProps(writer, FSVG.get());
    }
    Stream.write(bytes);
}

void TCXFmxSVGDocument::ReadBinary(QIODevice &Stream)
{
    // One byte beyond the limit is requested to tell a full stream from an oversized one: 67108864
    // bytes pass, 67108865 throw. The check comes before Clear, so an oversized stream leaves the
    // current document as it was.
    const QByteArray bytes = ReadAtMost(Stream, MaxEmbeddedBytes + 1);
    if (bytes.size() > MaxEmbeddedBytes)
        throw EReadError(QStringLiteral("SVG stream is larger than 64 MiB"), 0);
    // Declared before the reading scope and so destroyed after it: esReading is already off when
    // the update ends.
    const TSVGUpdateBracket bracket(FSVG.get());
    FSVG->Clear();
    const TElementStateScope reading(FSVG.get(), TSVGElementStateItem::esReading);
    try {
        TReader reader(bytes);
        ReadPersistentProps(reader, FSVG.get());
    } catch (const EReadError &) {
        // Elements read before the error would otherwise remain as a partial tree.
        FSVG->Clear();
        throw;
    }
}
