/*
 * Lists the extra properties an object defines, without streaming any data. A collecting filer is
 * handed to the object's DefineProperties, and each definition it makes becomes a list entry that
 * can then be searched by name.
 */
#include "Filer.h"
#include "Persistent.h"

namespace {

class TDefinitionCollector : public TFiler
{
public:
    // Keeps a reference, so the vector must outlive the collector.
    explicit TDefinitionCollector(std::vector<TDefinedProperty> &Out) : m_out(Out) {}

    void DefineProperty(const QString &Name, const TReaderProc &ReadData, const TWriterProc &WriteData,
                        bool HasData) override
    {
        // Recorded even when HasData is false; the flag is only stored.
        TDefinedProperty d;
        d.Name = Name;
        d.HasData = HasData;
        d.Read = ReadData;
        d.Write = WriteData;
        m_out.push_back(std::move(d));
    }

    void DefineBinaryProperty(const QString &Name, const TStreamProc &ReadData, const TStreamProc &WriteData,
                              bool HasData) override
    {
        TDefinedProperty d;
        d.Name = Name;
        d.Binary = true;
        d.HasData = HasData;
        d.ReadStream = ReadData;
        d.WriteStream = WriteData;
        m_out.push_back(std::move(d));
    }

private:
    std::vector<TDefinedProperty> &m_out;
};

} // namespace

std::vector<TDefinedProperty> DefinedPropertiesOf(TPersistent *Obj)
{
    std::vector<TDefinedProperty> list;
    if (Obj) {
        TDefinitionCollector collector(list);
        Obj->DefineProperties(&collector);
    }
    return list;
}

const TDefinedProperty *FindDefinedProperty(const std::vector<TDefinedProperty> &List, const QString &Name)
{
    // Entries lacking the reader for their kind are skipped, and the first match wins. The result
    // points into List, so it holds only while List is alive and unchanged.
    for (const TDefinedProperty &d : List)
        if ((d.Binary ? bool(d.ReadStream) : bool(d.Read)) && d.Name.compare(Name, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}
