/*
 * Renders a model's pages into a PDF held in memory and writes the finished bytes to disk at the
 * end. writePdf() settles title and author, falling back to the model's, and paints the pages
 * through PagePainter. Once the writer is closed, addDocumentInfo() appends a new Info dictionary,
 * and only then is the file written. One time stamp and one set of strings feed both the XMP
 * packet and the Info dictionary, because PDF/A wants the two to agree.
 */
#include "platform/report/pdf_exporter.h"

#include "platform/dataset/work_pulse.h"
#include "platform/report/page_painter.h"

#include <QBuffer>
#include <QDateTime>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>

namespace report {

namespace {

// PDF text string in UTF-16BE with byte-order mark, written as hex.
QByteArray pdfString(const QString& s) {
    // Each UTF-16 unit becomes four hex digits, so "A" gives <FEFF0041>; a character beyond U+FFFF
    // arrives as two surrogates and needs no special case. The padding matters, since a shorter
    // group would shift the digits after it.
    QByteArray out = "<FEFF";
    for (QChar c : s) out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return out + '>';
}

QByteArray xmlEscape(const QString& s) {
    return s.toHtmlEscaped().toUtf8();
}

// XMP packet of a PDF/A-1b file with title, author and creator tool; must agree with the Info
// dictionary that addDocumentInfo() appends.
QByteArray xmpMetadata(const QString& title, const QString& author, const QString& creator,
                       const QString& date) {
    QByteArray x;
    x += "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
         "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
         "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
         "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>\n"
         "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>" +
         xmlEscape(title) + "</rdf:li></rdf:Alt></dc:title>\n";
    if (!author.isEmpty())
        x += "<dc:creator><rdf:Seq><rdf:li>" + xmlEscape(author) + "</rdf:li></rdf:Seq></dc:creator>\n";
    x += "</rdf:Description>\n"
         "<rdf:Description rdf:about='' xmlns:pdf='http://ns.adobe.com/pdf/1.3/'>\n"
         "<pdf:Producer>" +
         xmlEscape(creator) +
         "</pdf:Producer>\n"
         "</rdf:Description>\n"
         "<rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/'>\n"
         "<xmp:CreatorTool>" +
         xmlEscape(creator) +
         "</xmp:CreatorTool>\n"
         "<xmp:CreateDate>" +
         date.toUtf8() +
         "</xmp:CreateDate>\n"
         "<xmp:ModifyDate>" +
         date.toUtf8() +
         "</xmp:ModifyDate>\n"
         "<xmp:MetadataDate>" +
         date.toUtf8() +
         "</xmp:MetadataDate>\n"
         "</rdf:Description>\n"
         "<rdf:Description rdf:about='' xmlns:pdfaid='http://www.aiim.org/pdfa/ns/id/'>\n"
         "<pdfaid:part>1</pdfaid:part>\n<pdfaid:conformance>B</pdfaid:conformance>\n"
         "</rdf:Description>\n"
         "</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end='w'?>";
    return x;
}

// QPdfWriter (Qt 6.4) writes no Author entry. An incremental update appends a complete Info
// dictionary that replaces the writer's one; earlier bytes stay untouched.
QByteArray addDocumentInfo(const QByteArray& pdf, const QString& title, const QString& author,
                           const QString& creator, const QDateTime& when, bool pdfA) {
    // The last occurrences are taken because the trailer in force is the one nearest the end.
    // Without a classic trailer before startxref the bytes are returned unchanged.
    const int sx = pdf.lastIndexOf("startxref");
    const int tr = pdf.lastIndexOf("trailer");
    if (sx < 0 || tr < 0 || tr > sx) return pdf;
    const QByteArray trailer = pdf.mid(tr, sx - tr);
    // Nine is the length of "startxref"; the first line after it is the offset of the writer's
    // cross-reference table, which /Prev must point to.
    const QByteArray prevXref = pdf.mid(sx + 9).trimmed().split('\n').value(0).trimmed();
    static const QRegularExpression sizeRe(QStringLiteral("/Size\\s+(\\d+)"));
    static const QRegularExpression rootRe(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)"));
    static const QRegularExpression idRe(QStringLiteral("/ID\\s*(\\[[^\\]]*\\])"));
    const QString t = QString::fromLatin1(trailer);
    const auto size = sizeRe.match(t), root = rootRe.match(t), id = idRe.match(t);
    if (!size.hasMatch() || !root.hasMatch()) return pdf;
    // /Size is one more than the highest object number, so it is the first free number: with /Size
    // 42 the Info dictionary becomes object 42 and the new trailer says 43.
    const int obj = size.captured(1).toInt();
    // PDF dates write the offset as sign, hours and minutes: -10800 seconds gives -03'00'.
    const QString tz = when.offsetFromUtc() == 0
                           ? QStringLiteral("Z")
                           : QStringLiteral("%1%2'%3'")
                                 .arg(when.offsetFromUtc() >= 0 ? u'+' : u'-')
                                 .arg(std::abs(when.offsetFromUtc()) / 3600, 2, 10, QChar(u'0'))
                                 .arg(std::abs(when.offsetFromUtc()) % 3600 / 60, 2, 10, QChar(u'0'));
    const QByteArray date = ("(D:" + when.toString(QStringLiteral("yyyyMMddHHmmss")) + tz + ")").toLatin1();

    QByteArray out = pdf;
    if (!out.endsWith('\n')) out += '\n';
    // Taken after the newline is added, because the table needs the exact byte position of the
    // object.
    const qsizetype objOffset = out.size();
    out += QByteArray::number(obj) + " 0 obj\n<<\n/Title " + pdfString(title) + "\n/Author " +
           pdfString(author) + "\n/Creator " + pdfString(creator) + "\n/Producer " + pdfString(creator) +
           "\n/CreationDate " + date + "\n/ModDate " + date +
           (pdfA ? "\n/GTS_PDFA1Version (PDF/A-1b:2005)" : "") + "\n>>\nendobj\n";
    const qsizetype xrefOffset = out.size();
    // A cross-reference entry must be exactly 20 bytes: ten offset digits, a space, five
    // generation digits, a space, n and a two-byte line end.
    out += "xref\n" + QByteArray::number(obj) + " 1\n" +
           QByteArray::number(objOffset).rightJustified(10, '0') + " 00000 n\r\n";
    out += "trailer\n<<\n/Size " + QByteArray::number(obj + 1) + "\n/Root " + root.captured(1).toLatin1() +
           "\n/Info " + QByteArray::number(obj) + " 0 R\n/Prev " + prevXref;
    if (id.hasMatch()) out += "\n/ID " + id.captured(1).toLatin1();
    out += "\n>>\nstartxref\n" + QByteArray::number(xrefOffset) + "\n%%EOF\n";
    return out;
}

}  // namespace

void writePdf(const PageModel& model, const QString& path, const PdfOptions& options) {
    const QString title = options.title.isEmpty() ? model.title : options.title;
    const QString author = options.author.isEmpty() ? model.author : options.author;
    const QDateTime when = QDateTime::currentDateTime();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(options.resolution);
        writer.setTitle(title);
        writer.setCreator(options.creator);
        if (options.pdfA) {
            writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
            // Converting to a fixed offset makes ISODate print it, for instance -03:00; a plain
            // local time would be written without one.
            const QString xmpDate = when.toOffsetFromUtc(when.offsetFromUtc()).toString(Qt::ISODate);
            writer.setDocumentXmpMetadata(xmpMetadata(title, author, options.creator, xmpDate));
        }
        const QPageSize size(model.paper == Paper::A4 ? QPageSize::A4 : QPageSize::Letter);
        // Margins are zero because the model's positions already count from the paper's corner.
        writer.setPageLayout(QPageLayout(
            size, model.orientation == Orientation::Portrait ? QPageLayout::Portrait : QPageLayout::Landscape,
            QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        QPainter painter(&writer);
        const double pxPerMm = options.resolution / 25.4;
        for (int p = 0; p < model.pageCount(); ++p) {
            // The writer starts with a first page, so a break is needed only before the later
            // ones.
            if (p > 0) writer.newPage();
            PagePainter::paint(painter, model, p, pxPerMm);
            ds::WorkPulse::beat();
        }
        // Ending the painter completes the PDF in the buffer, which must happen before its bytes
        // are read below.
        painter.end();
    }
    const QByteArray bytes =
        addDocumentInfo(buffer.data(), title, author, options.creator, when, options.pdfA);
    QSaveFile file(path);
    // The target is replaced only by commit(), so a short write or a failure before it leaves an
    // existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ReportError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                              .arg(path, file.errorString())
                              .toStdString());
}

}  // namespace report
