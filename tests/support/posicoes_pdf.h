#pragma once

// What a printed page shows where: the words of a PDF with their boxes (poppler's
// `pdftotext -bbox`) and the checks that nothing prints over anything. Two words whose boxes
// cross print over each other; a word of the PDF that is not inside one text the report printed
// on that page is two texts printed touching, run together ("ValorFinalidade"). The page model
// the PDF was written from tells the texts, the captions and texts cut at their element's edge, the
// amounts wider than their element and the pages that hold a summary without rows.

#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

namespace report {
class PageModel;
}

namespace posicoes {

struct Palavra {
    QRectF caixa;  // points, from the page's top-left corner
    QString texto;
};

struct PaginaPdf {
    std::vector<Palavra> palavras;
};

// The words of every page of `pdf`; empty when poppler cannot read it.
std::vector<PaginaPdf> LePaginas(const QString& pdf);

// Pairs of words whose boxes cross: "'A' sobre 'B'".
QStringList Cruzamentos(const PaginaPdf& pagina);

// Words that are not inside any one of `textos` (the lines the page printed): texts printed
// touching each other.
QStringList Encostados(const PaginaPdf& pagina, const QStringList& textos);

// Pairs of words of one line closer than a space (0.3 of their font size): two texts nearly
// touching.
QStringList Vizinhas(const PaginaPdf& pagina);

// The lines printed on page `pagina` (0-based) of a model.
QStringList TextosDaPagina(const report::PageModel& modelo, int pagina);

// Captions and texts cut at their element's edge and amounts wider than their element, on page
// `pagina`.
QStringList Cortes(const report::PageModel& modelo, int pagina);

// Pages that hold a report's summary (totals and signatures) and none of its rows, in a report
// that has rows: "p.<page>: ..." for each.
QStringList AssinaturasSozinhas(const report::PageModel& modelo);

// Every problem of a PDF and the model it was written from (nullptr: what the words' boxes tell,
// crossings and near neighbours), each as "<file> p.<page>: <problem>"; also a model whose page
// count differs from the file's, and summaries printed away from the rows.
QStringList Problemas(const QString& pdf, const report::PageModel* modelo);

}  // namespace posicoes
