#pragma once
// Properties an object streams itself, beside its published ones. A TPersistent overrides
// DefineProperties and calls DefineProperty / DefineBinaryProperty on the filer it is given; the
// component text and the binary component stream both honour them:
// - writing, a property whose HasData is true is written after the published properties, by
//   WriteData (into the binary writer, or as "{ hex }" for a binary property in the text);
// - reading, a property line or record whose name is no published property is offered to the
//   defined properties (names compared without regard to case), and ReadData reads its value.
// A property may define a reader only (a legacy property that is read and dropped, never written).
#include <QString>
#include <functional>
#include <vector>

class QIODevice;
class TPersistent;
class TReader;
class TWriter;

using TReaderProc = std::function<void(TReader &Reader)>;
using TWriterProc = std::function<void(TWriter &Writer)>;
using TStreamProc = std::function<void(QIODevice &Stream)>;

class TFiler
{
public:
    virtual ~TFiler() = default;
    virtual void DefineProperty(const QString &Name, const TReaderProc &ReadData, const TWriterProc &WriteData,
                                bool HasData) = 0;
    virtual void DefineBinaryProperty(const QString &Name, const TStreamProc &ReadData, const TStreamProc &WriteData,
                                      bool HasData) = 0;
};

struct TDefinedProperty
{
    QString Name;
    bool Binary = false;
    bool HasData = false;
    TReaderProc Read;
    TWriterProc Write;
    TStreamProc ReadStream;
    TStreamProc WriteStream;

    bool Writes() const { return HasData && (Binary ? bool(WriteStream) : bool(Write)); }
};

// The properties Obj defines, in the order it defines them (empty for null).
std::vector<TDefinedProperty> DefinedPropertiesOf(TPersistent *Obj);
// The one of that name (any case) that can be read; nullptr when there is none.
const TDefinedProperty *FindDefinedProperty(const std::vector<TDefinedProperty> &List, const QString &Name);
