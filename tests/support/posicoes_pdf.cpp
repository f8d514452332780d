/*
 * Turns a PDF into word boxes per page and lists layout problems as text lines. Problemas drives
 * the rest: it reads the file through LePaginas, runs the box checks on each page, and adds the
 * checks against the page model where that model has the same page. Each check only reads its
 * input and returns its own list, so the checks don't depend on one another; Problemas puts the
 * file name and page in front of what they return.
 */
#include "posicoes_pdf.h"

#include "platform/report/page_model.h"

#include <QFileInfo>
#include <QProcess>
#include <QXmlStreamReader>

#include <algorithm>

namespace posicoes {

namespace {

// Boxes of neighbouring lines meet at the font's ascent and descent; a crossing is more than a
// graze: a third of the lower word's height and half a point across.
constexpr double kCruzaAltura = 0.33;
constexpr double kCruzaLargura = 0.5;
// Words of one text stand a space apart (0.32 of the font size, 0.35 in bold); two texts closer
// than 0.3 of the font size read as one. A word's box is 1.164 times the font size high.
constexpr double kVaoMinimo = 0.3;
// Dividing a box height by this gives the font size: a box 11.64 points high means a 10 point
// font.
constexpr double kAlturaPorPonto = 1.164;

QString trecho(const QString& t) {
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

}  // namespace

std::vector<PaginaPdf> LePaginas(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // A missing program, a run longer than two minutes and a non-zero exit code all give an empty
    // result, which Problemas reports as a file without legible pages.
    if (!p.waitForFinished(120000) || p.exitCode() != 0) return {};
    std::vector<PaginaPdf> paginas;
    QXmlStreamReader xml(p.readAllStandardOutput());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("page")) {
            paginas.emplace_back();
        } else if (xml.name() == QLatin1String("word") && !paginas.empty()) {
            // The attributes are taken before readElementText, which moves the reader on to the
            // word's end tag.
            const auto a = xml.attributes();
            const double x0 = a.value(QLatin1String("xMin")).toDouble();
            const double y0 = a.value(QLatin1String("yMin")).toDouble();
            const double x1 = a.value(QLatin1String("xMax")).toDouble();
            const double y1 = a.value(QLatin1String("yMax")).toDouble();
            paginas.back().palavras.push_back(
                {QRectF(QPointF(x0, y0), QPointF(x1, y1)), xml.readElementText()});
        }
    }
    return paginas;
}

QStringList Cruzamentos(const PaginaPdf& pagina) {
    QStringList r;
    const auto& w = pagina.palavras;
    // Crossing is symmetric, so j starts after i and each pair is reported once.
    for (std::size_t i = 0; i < w.size(); ++i)
        for (std::size_t j = i + 1; j < w.size(); ++j) {
            const QRectF& a = w[i].caixa;
            const QRectF& b = w[j].caixa;
            // Either overlap is negative when the boxes are apart in that direction, and both must
            // pass their limit. For two words 12 points high the height limit is 3.96, so lines
            // overlapping by 3 points pass and by 5 are reported if they also share more than half
            // a point across.
            const double largura = std::min(a.right(), b.right()) - std::max(a.left(), b.left());
            const double altura = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
            if (largura > kCruzaLargura && altura > kCruzaAltura * std::min(a.height(), b.height()))
                r << trecho(w[i].texto) + QStringLiteral(" sobre ") + trecho(w[j].texto);
        }
    return r;
}

QStringList Encostados(const PaginaPdf& pagina, const QStringList& textos) {
    QStringList r;
    for (const Palavra& p : pagina.palavras) {
        // A word must fit whole inside a single text: "ValorFinalidade" is in neither "Valor" nor
        // "Finalidade", so it is reported. An empty list of texts reports every word.
        const bool dentro =
            std::any_of(textos.begin(), textos.end(), [&](const QString& t) { return t.contains(p.texto); });
        if (!dentro) r << QStringLiteral("textos encostados: ") + trecho(p.texto);
    }
    return r;
}

QStringList Vizinhas(const PaginaPdf& pagina) {
    QStringList r;
    const auto& w = pagina.palavras;
    // The gap has a direction, from the right edge of a to the left edge of b, so both orders of a
    // pair are tried; a negative gap is skipped.
    for (std::size_t i = 0; i < w.size(); ++i)
        for (std::size_t j = 0; j < w.size(); ++j) {
            const QRectF& a = w[i].caixa;
            const QRectF& b = w[j].caixa;
            const double altura = std::min(a.height(), b.height());
            const double mesmaLinha = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
            const double vao = b.left() - a.right();
            // Sharing more than half of the lower box's height counts as the same line. With boxes
            // 11.64 points high the gap limit is 0.3 * 11.64 / 1.164 = 3 points: a gap of 2.5 is
            // reported, one of 3.2 is not.
            if (i != j && mesmaLinha > 0.5 * altura && vao >= 0 &&
                vao < kVaoMinimo * altura / kAlturaPorPonto)
                r << QStringLiteral("textos quase encostados: ") + trecho(w[i].texto) + QLatin1Char(' ') +
                         trecho(w[j].texto);
        }
    return r;
}

QStringList TextosDaPagina(const report::PageModel& modelo, int pagina) {
    QStringList r;
    for (const report::PageItem* it : modelo.textItems(pagina)) r << it->lines();
    return r;
}

QStringList Cortes(const report::PageModel& modelo, int pagina) {
    QStringList r;
    for (const report::PageItem* it : modelo.textItems(pagina)) {
        // An item flagged both wider and cut is reported once, as too wide.
        if (it->wider)
            r << QStringLiteral("número mais largo que o elemento %1 (%2 mm): ")
                         .arg(it->name)
                         .arg(it->rect.width(), 0, 'f', 1) +
                     trecho(it->text);
        else if (it->cut)
            r << (it->caption ? QStringLiteral("legenda cortada em %1 (%2 mm): ")
                              : QStringLiteral("texto cortado em %1 (%2 mm): "))
                         .arg(it->name)
                         .arg(it->rect.width(), 0, 'f', 1) +
                     trecho(it->text);
    }
    return r;
}

QStringList AssinaturasSozinhas(const report::PageModel& modelo) {
    QStringList r;
    const auto& paginas = modelo.pages();
    // A report without rows on any page may print its summary alone, so this looks at the whole
    // model before any page is judged.
    const bool comLinhas =
        std::any_of(paginas.begin(), paginas.end(), [](const report::Page& p) { return p.rows > 0; });
    for (std::size_t i = 0; i < paginas.size(); ++i)
        if (comLinhas && paginas[i].summary && paginas[i].rows == 0)
            r << QStringLiteral("p.%1: totais e assinaturas sem as linhas que assinam").arg(i + 1);
    return r;
}

QStringList Problemas(const QString& pdf, const report::PageModel* modelo) {
    QStringList r;
    const QString nome = QFileInfo(pdf).fileName();
    const std::vector<PaginaPdf> paginas = LePaginas(pdf);
    if (paginas.empty()) return {nome + QStringLiteral(": sem páginas legíveis")};
    // A differing page count is reported but doesn't stop the checks.
    if (modelo && modelo->pageCount() != static_cast<int>(paginas.size()))
        r << nome + QStringLiteral(": %1 páginas no arquivo, %2 no modelo")
                        .arg(paginas.size())
                        .arg(modelo->pageCount());
    for (int i = 0; i < static_cast<int>(paginas.size()); ++i) {
        const QString onde = nome + QStringLiteral(" p.%1: ").arg(i + 1);
        QStringList daPagina = Cruzamentos(paginas[static_cast<std::size_t>(i)]);
        daPagina << Vizinhas(paginas[static_cast<std::size_t>(i)]);
        // Pages beyond the model's last get the box checks only: with 3 pages in the file and 2 in
        // the model, page 3 is still tested for crossings and near neighbours.
        if (modelo && i < modelo->pageCount()) {
            daPagina << Encostados(paginas[static_cast<std::size_t>(i)], TextosDaPagina(*modelo, i));
            daPagina << Cortes(*modelo, i);
        }
        for (const QString& p : daPagina) r << onde + p;
    }
    // These messages already begin with their page number, so only the file name goes in front.
    if (modelo)
        for (const QString& p : AssinaturasSozinhas(*modelo)) r << nome + QLatin1Char(' ') + p;
    return r;
}

}  // namespace posicoes
