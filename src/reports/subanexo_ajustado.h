#pragma once

// What the sub-annexes beyond the trial balances share on the sub-annex frame: the adjusted
// tabular form, the layout adjustments (wrapped captions, labelled blocks, a page per entity),
// the date conditions of their queries and the pieces their members are described with.

#include "reports/parametros_anexos.h"
#include "reports/subanexos.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class TDM;

// " AND EXTRACT(MONTH FROM <data>) = <mes> AND EXTRACT(YEAR FROM <data>) = <fiscal year>".
QString CondicaoMesAno(const QString& data, const QString& mes);
// SQL expression of a date column as the text dd/mm/yyyy (null for a null date).
QString DataComoTexto(const QString& data);

// A tabular member whose report layout is adjusted (groups, labelled lines) before the run.
class TFrmSubAnexoAjustado : public TFrmSubAnexo {
  public:
    TFrmSubAnexoAjustado(TDM& dm, MembroAnexo membro, Ajuste ajuste)
        : TFrmSubAnexo(dm, std::move(membro), std::move(ajuste)) {}
};

// Gives the column captions a second line (long captions wrap instead of being cut).
void AmpliaTitulosColunas(report::Report& relatorio);

// One labelled line of a block: the caption (and a note under it) and the field, or a text
// made from the row by `calculo`.
struct LinhaFicha {
    QString rotulo;
    QString campo;
    QString nota;
    QString formato;
    std::function<QString(report::ReportContext&)> calculo;
};

// Replaces the detail of `relatorio` by the labelled lines; with `campoPagina`, every value of
// that field starts a new page. The header's empty caption box is hidden.
void MontaFicha(report::Report& relatorio, const std::vector<LinhaFicha>& linhas, const QString& campoPagina);

// Groups the rows by `campo`, each group on a new page, closed by `rotulo` and the group's sum of
// `campoSoma` (none when empty).
void AgrupaPorEntidade(report::Report& relatorio, const QString& campo, const QString& rotulo = {},
                       const QString& campoSoma = {});

// Pieces the members are described with.
namespace subanexo {

// The client's fiscal year as a subquery.
inline const QString kAnoCliente = QStringLiteral("(select cadcli.mexer from cadcli)");

// "TCE MS - SUBANEXO <numero> - <texto>".
QString titulo(const QString& numero, const QString& texto);
// A text column (wrapping), a date column and a commitment-number column.
ColunaAnexo texto(const QString& titulo, const QString& campo, double largura);
ColunaAnexo data(const QString& titulo, const QString& campo, double largura = 20);
ColunaAnexo empenho(const QString& titulo, const QString& campo, double largura = 18,
                    const QString& grupo = {});
MembroAnexo membro(const QString& numero, const QString& textoTitulo, const QString& prefixo,
                   std::optional<bool> brancoPrimeiro);
// Typed tables: an empty month points the user to the data entry.
void tabelaDigitada(MembroAnexo& m);

// An element of an adjusted layout (a label unless `kind` says otherwise).
report::ElementDef elemento(report::ElementKind kind, const QString& nome, double x, double y, double w,
                            double h, const QString& texto = {}, bool negrito = false, double tamanho = 8);
// Hides the header's empty caption box.
void escondeCaixaTitulos(report::ReportDef& def);
// A field of the row as printed (a date as dd/MM/yyyy).
QString textoCampo(report::ReportContext& c, const char* campo);
// d/m/yyyy of a date column, without leading zeros (null for a null date).
QString dataSemZeros(const QString& d);

}  // namespace subanexo
