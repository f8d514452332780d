#pragma once

// The report gallery: every report of the annex dispatcher and every parameterised report,
// printed to PDF files through the same code path as their buttons (the dispatcher's "Imprimir"
// with its run parameters, the forms' print buttons, TDM::RBPrint), the report's own device set to
// PDF instead of the preview.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TDM;
class QWidget;

namespace report {
class PageModel;
class Report;
}  // namespace report

namespace galeria {

// Told of each PDF file written and the pages it was written from.
using ObservadorPaginas = std::function<void(const QString& arquivo, const report::PageModel& paginas)>;

// While alive, every report printed through TDM::RBPrint goes to its PDF device, writing
// `pasta`/<name>.pdf; the name is given before each run (a second report of the same run gets
// "-2", "-3"...).
class ImpressaoPdf {
  public:
    ImpressaoPdf(TDM& dm, QString pasta, ObservadorPaginas observador = {});
    ~ImpressaoPdf();
    ImpressaoPdf(const ImpressaoPdf&) = delete;
    ImpressaoPdf& operator=(const ImpressaoPdf&) = delete;

    void defineNome(const QString& nome);
    // The files written, in print order.
    const QStringList& arquivos() const { return arquivos_; }

  private:
    TDM& dm_;
    QString pasta_;
    QString nome_ = QStringLiteral("relatorio");
    int vezes_ = 0;
    QStringList arquivos_;
    ObservadorPaginas observador_;
    std::function<void(report::Report&)> anterior_;
};

// A file name made of a caption: lower case, ASCII letters and digits, words joined by "-",
// at most 70 characters ("OUTROS - Acompanhamento Orçamentário" gives
// "outros-acompanhamento-orcamentario").
QString NomeArquivo(const QString& legenda);

// One report of the gallery: its caption, the files it wrote and the messages it showed.
struct ItemGaleria {
    QString legenda;
    QStringList arquivos;
    QStringList mensagens;
};

// Prints into `pasta`, for the consolidated entity and the month `mes` (1-12; the LRF sheets for
// the bimester of that month), every item of the dispatcher's three lists (those that another
// module of the suite prints show their notice and print nothing; the trial balances of
// sub-annexes II and III twice, as items of their own captioned " - Analítica" and
// " - Sintética", whose question of the kind is answered with that kind), the parameterised
// reports among them (their screens filled for the month and printed by their buttons), and the
// special-funds listing. Messages are answered as a user who goes on
// (questions with "Não", so reports without signatures print without them). `progresso` is told
// each caption before it runs, `observador` of each file written. Database errors of one report
// are kept as its message.
std::vector<ItemGaleria> Imprime(TDM& dm, const QString& pasta, int mes,
                                 const std::function<void(const QString&)>& progresso = {},
                                 const ObservadorPaginas& observador = {});

}  // namespace galeria
