// Link annotations and the PDF/A-1 objects of the document writer.
#include "GeneralPDFLibAnnotations.h"
#include "Rounding.h"
#include "Strings.h"
#include "pdfTypes.h"

// The ICC profile embedded for PDF/A output (the sRGB profile, taken into the library at build time).
extern const unsigned char kPdfSRGBProfile[];
// The array above is declared without a bound, so sizeof cannot measure it here; this count has to
// match its bytes exactly, since it decides how much of the profile is written.
extern const std::size_t kPdfSRGBProfileSize;

namespace {
// The detour through qint64 keeps the text a plain integer: QString::number on a double uses six
// significant digits and would turn 1234567 into "1.23457e+06", a notation PDF numbers do not
// allow.
QString Int(double AValue) { return QString::number(qint64(RoundHalfEven(AValue))); }

// A URL as a literal string: "(", ")" and "\" escaped, characters beyond ASCII and controls
// percent-encoded as UTF-8, so the action holds the address whole.
QString UrlString(const QString &AURL)
{
    QString s = QStringLiteral("(");
    // The loop runs over UTF-8 bytes, not characters, so one character can give several escapes:
    // U+00E9 is the bytes C3 A9 and becomes "%C3%A9".
    for (char c : AURL.toUtf8()) {
        // Plain char may be signed; without the cast byte C3 would be -61 and the hexadecimal text
        // below would be wrong.
        const auto b = std::uint8_t(c);
        // 127 (DEL) counts as a control. A space and "%" pass unchanged, so a URL that is already
        // percent-encoded is not encoded twice.
        if (b < 32 || b >= 127)
            s += QStringLiteral("%%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
        else if (c == '(' || c == ')' || c == '\\')
            s += QLatin1String("\\") + QLatin1Char(c);
        else
            s += QLatin1Char(c);
    }
    return s + QLatin1Char(')');
}

// Escaping cannot make a forbidden control character legal in XML, which is why title, author,
// subject and creator go through DocumentText before they come here.
QString XmlEscaped(const QString &AValue) { return AValue.toHtmlEscaped(); }
} // namespace

QString TpdfGeneralPDFLibAnnotation::RectAsString() const
{
    return Int(Rect.left()) + QLatin1Char(' ') + Int(Rect.top()) + QLatin1Char(' ') + Int(Rect.right()) +
           QLatin1Char(' ') + Int(Rect.bottom());
}

// The rectangle is stored as given and later written without conversion, so it must already be in
// PDF page coordinates. Nothing is written yet: the link only gets its number here, and
// WriteAnnotations produces its text.
void TpdfGeneralPDFLib::AddURL(const TRectF &ARect, const QString &AURL)
{
    if (!m_activePage)
        return;
    auto link = std::make_unique<TpdfGeneralPDFLibURL>(this);
    link->Rect = ARect;
    link->URL = AURL;
    // The registry takes ownership; the page's list only borrows the pointer, which stays valid
    // until the registry is cleared.
    m_activePage->Annotations << RegisterObject(std::move(link));
}

void TpdfGeneralPDFLib::WriteAnnotations()
{
    for (int i = 0; i < m_xrefObjects->Count(); ++i) {
        // The free entry has no object; dynamic_cast of its null pointer gives null, so it is
        // skipped like any object of another class.
        auto *annotation = dynamic_cast<TpdfGeneralPDFLibAnnotation *>(m_xrefObjects->Items(i)->XRefObject.get());
        if (!annotation)
            continue;
        QString text = QString::number(annotation->Number) + QStringLiteral(" 0 obj\r\n<</Type/Annot");
        if (auto *link = dynamic_cast<TpdfGeneralPDFLibURL *>(annotation))
            text += QStringLiteral("/Subtype/Link/A<</Type/Action/S/URI/URI") + UrlString(link->URL) +
                    QStringLiteral(">>/BS<</W 0/S/S>>");
        // PDF/A-1 requires annotations to print.
        if (m_standard == TpdfPDFLibStandard::pdfA1)
            text += QStringLiteral("/F 4");
        text += QStringLiteral("/Rect[") + annotation->RectAsString() + QStringLiteral("]>>\r\nendobj\r\n");
        // Must come before the text is written: the piece started here carries the annotation's
        // entry, and the object's text has to begin in it.
        StartObject(annotation);
        m_writer->WriteString(text);
    }
}

// AMetadataDate goes into the XML unescaped, as both creation and modification date, so it must
// already be valid there. The object numbers follow from the order of the registrations below, so
// moving one renumbers the objects.
void TpdfGeneralPDFLib::WritePDFAObjects(const QString &AMetadataDate)
{
    // Output intent, object 3.
    auto *intent = RegisterObject(std::make_unique<TpdfGeneralPDFLibOutputIntent>(this));
    StartObject(intent);
    // The profile is not registered yet and has no number, so a placeholder stands in for it.
    m_writer->WriteString(QString::number(intent->Number) +
                          QStringLiteral(" 0 obj\r\n<</Type/OutputIntent/OutputCondition()/OutputConditionIdentifier(sRGB)"
                                         "/RegistryName(http://www.color.org)/Info(sRGB IEC61966-2.1)/S/GTS_PDFA1"
                                         "/DestOutputProfile ") +
                          pdfPlaceholders::DestOutputProfile + QStringLiteral(" 0 R>>\r\nendobj\r\n"));

    // Colour profile, object 4: compressed, with its three components.
    auto *profile = RegisterObject(std::make_unique<TpdfGeneralPDFLibDestOutputProfile>(this));
    // Keeps hold of the object whose number belongs in the placeholder already written into the
    // intent's text.
    intent->DestOutputProfile = profile;
    StartObject(profile);
    // The compressed length is unknown until the data is finished, so the dictionary holds only a
    // placeholder at this point.
    m_writer->WriteString(QString::number(profile->Number) + QStringLiteral(" 0 obj\r\n<<") +
                          pdfPlaceholders::DestOutputProfileLength + QStringLiteral(">>\r\nstream\r\n"));
    m_writer->StartContentStream(profile);
    m_writer->Write(kPdfSRGBProfile, qint64(kPdfSRGBProfileSize));
    if (auto data = m_writer->FinishContentStream(pdfPlaceholders::DestOutputProfileLength, true, QStringLiteral("/N 3")))
        m_writer->Streams().push_back(std::move(data));
    // The following text continues the profile object and begins no new one, hence no tag. Pieces
    // are joined in list order, so this one has to start after the data has been appended.
    m_writer->StartNewStream(nullptr);
    m_writer->WriteString(QStringLiteral("\r\nendstream\r\nendobj\r\n"));

    // Metadata, object 5: values escaped, keywords as in the information dictionary, the length
    // in bytes of the UTF-8 packet.
    const QString packet =
        QStringLiteral("<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                       "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"\">"
                       "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                       "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">"
                       "<xmp:CreateDate>") +
        AMetadataDate + QStringLiteral("</xmp:CreateDate><xmp:ModifyDate>") + AMetadataDate +
        QStringLiteral("</xmp:ModifyDate><xmp:CreatorTool>") + XmlEscaped(DocumentText(m_creator)) +
        QStringLiteral("</xmp:CreatorTool></rdf:Description>"
                       "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                       "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">") +
        XmlEscaped(DocumentText(m_title)) +
        QStringLiteral("</rdf:li></rdf:Alt></dc:title><dc:creator><rdf:Seq><rdf:li xml:lang=\"x-default\">") +
        XmlEscaped(DocumentText(m_author)) +
        QStringLiteral("</rdf:li></rdf:Seq></dc:creator><dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">") +
        XmlEscaped(DocumentText(m_subject)) +
        QStringLiteral("</rdf:li></rdf:Alt></dc:description></rdf:Description>"
                       "<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\"><pdf:Keywords>") +
        XmlEscaped(KeywordsText()) +
        QStringLiteral("</pdf:Keywords><pdf:Producer></pdf:Producer></rdf:Description>"
                       "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">"
                       "<pdfaid:part>1</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance></rdf:Description>"
                       "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>");
    // The stream length counts bytes, not QString units: the U+FEFF in the packet header alone is
    // one unit but three bytes.
    const QByteArray bytes = packet.toUtf8();
    auto *metadata = RegisterObject(std::make_unique<TpdfGeneralPDFLibOutputIntent>(this));
    StartObject(metadata);
    m_writer->WriteString(QString::number(metadata->Number) + QStringLiteral(" 0 obj\r\n<</Length ") +
                          QString::number(bytes.size()) + QStringLiteral("/Subtype/XML/Type/Metadata>>\r\nstream\r\n"));
    // The packet is written uncompressed, so the length given above is already final and needs no
    // placeholder; the line end before "endstream" is not part of it.
    m_writer->Write(bytes.constData(), bytes.size());
    m_writer->WriteString(QStringLiteral("\r\nendstream\r\nendobj\r\n"));
}
