#include "export/analisa_inconsistencias.h"

#include "data/data_module.h"
#include "export/dominio_codigos.h"
#include "platform/dataset/client_dataset.h"

#include <functional>

namespace {

// One value of a row, named as its screen names the field, and why the files do not take it.
QString achado(const QString& linha, const QString& rotulo, const QString& valor, const QString& dica) {
    return linha + QStringLiteral(" - ") + rotulo + QStringLiteral(" \"") + valor + QStringLiteral("\": ") +
           dica;
}

}  // namespace

// Stored values of court codes and CNPJs of the entity and its responsible persons that the court files
// would leave out, match to nothing or rewrite.
void AnaliseInconsistencias::dominioCodigos() {
    ds::ClientDataset& a = dm_.CdsAux;
    // A check's block: its heading, what is wrong, where it is mended, one line per value found.
    const auto bloco = [this](const QString& titulo, const QString& atencao, const QString& corrigir,
                              const QStringList& achados) {
        dm_.CdsAux.close();
        if (achados.isEmpty()) return;
        QStringList l{QStringLiteral("########## => ") + titulo, QString(), atencao,
                      QStringLiteral("Corrigir em ") + corrigir};
        l << achados;
        achou_ = true;
        fecha(l);
    };

    // The rows of `sql`, each given to `porLinha`, when a file of the run reads them.
    const auto percorre = [&](bool lidas, const QString& sql, const std::function<void()>& porLinha) {
        if (!lidas) return;
        abre(sql);
        for (a.first(); !a.eof(); a.next()) porLinha();
    };

    // The entity: its CNPJ in the ORGAO file, its consolidation number in the UOC file.
    const bool orgao = gera("ORGAO"), uoc = gera("UOC");
    QStringList achados;
    percorre(orgao || uoc,
             QStringLiteral("SELECT EMPRESA, NOME, CGC, COD_TCE FROM TABEMPRESA WHERE EMPRESA = ") + E_, [&] {
                 const QString linha = QStringLiteral("Entidade: ") + campo("EMPRESA") +
                                       QStringLiteral(" - ") + campo("NOME").trimmed();
                 if (const QString d = dominio_codigos::Cnpj(campo("CGC")); orgao && !d.isEmpty())
                     achados << achado(linha, QStringLiteral("CNPJ"), campo("CGC"), d);
                 if (const QString d = dominio_codigos::Consolidacao(campo("COD_TCE")); uoc && !d.isEmpty())
                     achados << achado(linha, QStringLiteral("Num. Consolid."), campo("COD_TCE"), d);
             });
    bloco(QStringLiteral("ENTIDADE - Verificação do CNPJ e do Número de Consolidação..."),
          QStringLiteral(
              "Atenção! Existe na Entidade valor que os arquivos ORGAO e UOC não recebem como está."),
          QStringLiteral("Configurações > Entidades > campos CNPJ e Num. Consolid."), achados);

    // The persons the UOC file writes with their registration and the outsourced firm's CNPJ.
    achados.clear();
    percorre(uoc,
             QStringLiteral("SELECT CODIGO, NOME, TIPO_RELAT, CRC, CNPJ_EMPRESA_TERC FROM RESPONSAVEIS WHERE "
                            "TIPO_RELAT IN ('CONTADOR', 'SETOR JURIDICO') AND EMPRESA = ") +
                 E_ + QStringLiteral(" ORDER BY CODIGO"),
             [&] {
                 const QString tipo = campo("TIPO_RELAT").trimmed();
                 const QString linha = QStringLiteral("Responsável: ") + campo("CODIGO") +
                                       QStringLiteral(" - ") + campo("NOME").trimmed() +
                                       QStringLiteral(" (") + tipo + u')';
                 if (const QString d = dominio_codigos::Crc(campo("CRC"), tipo); !d.isEmpty())
                     achados << achado(linha, QStringLiteral("CRC/OAB"), campo("CRC"), d);
                 if (const QString d = dominio_codigos::Cnpj(campo("CNPJ_EMPRESA_TERC")); !d.isEmpty())
                     achados << achado(linha, QStringLiteral("CNPJ da Empresa Terceirizada"),
                                       campo("CNPJ_EMPRESA_TERC"), d);
             });
    bloco(QStringLiteral("RESPONSÁVEIS - Verificação do CRC/OAB e do CNPJ da Empresa Terceirizada..."),
          QStringLiteral("Atenção! Existe Responsável com valor que o arquivo UOC não recebe como está."),
          QStringLiteral("Configurações > Responsáveis > campos CRC/OAB e CNPJ da Empresa Terceirizada"),
          achados);

    // The previous-year codes of the carried commitments, each where a file of the run reads it: the
    // source (FRG, FRC) in the LQD; the unit in the LQD, ALQ, OPS, AOP and RSP; the second category
    // only with "Preservar Dotação Antiga", for commitments up to the year each file takes it from
    // (OPS 2013, RSP 2014, AOP 2015). The query only narrows the rows down; the rules decide. The
    // files take the category without its dots, so a dotted one stored by another module reaches them
    // whole and is not named.
    const bool fonte = gera("LQD");
    const bool unidade = gera("LQD") || gera("ALQ") || gera("OPS") || gera("AOP") || gera("RSP");
    const int anoCategoria = !CheckDotacao2012 ? 0
                             : gera("AOP")     ? 2015
                             : gera("RSP")     ? 2014
                             : gera("OPS")     ? 2013
                                               : 0;
    achados.clear();
    const struct {
        const char* coluna;
        QString rotulo;
    } colunas[] = {{"CATEC_ANT2", QStringLiteral("Categ. Econ. (ANTIGA)")},
                   {"CODUNI_MS", QStringLiteral("Cod.Unidade (ANTIGA)")},
                   {"FRG", QStringLiteral("FRG")},
                   {"FRC", QStringLiteral("FRC")}};
    percorre(fonte || unidade || anoCategoria > 0,
             QStringLiteral(
                 "SELECT P.NEMPG, P.PKEMP, EXTRACT(YEAR FROM P.DATAE) AS ANO, P.CATEC_ANT2, P.CODUNI_MS, "
                 "P.FRG, P.FRC FROM DESPES P INNER JOIN DESDIS D ON D.FICHA = P.FICHA WHERE D.BALCO LIKE "
                 "'3211%' AND D.EMPRESA = ") +
                 E_ +
                 QStringLiteral(" AND (P.FRG NOT SIMILAR TO '[0-9]' OR P.FRC NOT SIMILAR TO '[0-9]{2}' OR "
                                "REPLACE(P.CATEC_ANT2, '.', '') NOT SIMILAR TO '[0-9]{8}' OR P.CODUNI_MS NOT "
                                "BETWEEN 1 AND 99) ORDER BY P.NEMPG, P.PKEMP"),
             [&] {
                 const QString linha =
                     QStringLiteral("Empenho: %1 (Nº Lançto. %2)")
                         .arg(campo("NEMPG").trimmed().rightJustified(6, u'0'), campo("PKEMP"));
                 const bool categoria = anoCategoria > 0 && campo("ANO").toInt() <= anoCategoria;
                 for (const auto& [coluna, rotulo] : colunas) {
                     const bool lida = qstrcmp(coluna, "CATEC_ANT2") == 0  ? categoria
                                       : qstrcmp(coluna, "CODUNI_MS") == 0 ? unidade
                                                                           : fonte;
                     if (!lida) continue;
                     QVariant valor = a.fieldByName(QString::fromLatin1(coluna)).value();
                     if (qstrcmp(coluna, "CATEC_ANT2") == 0 && !valor.isNull())
                         valor = valor.toString().remove(u'.');
                     if (const QString d = dominio_codigos::ColunaEmpenho(QString::fromLatin1(coluna), valor);
                         !d.isEmpty())
                         achados << achado(linha, rotulo, campo(coluna), d);
                 }
             });
    bloco(
        QStringLiteral("RESTOS A PAGAR - Verificação da Correlação da Categoria Econômica..."),
        QStringLiteral("Atenção! Existe Empenho de Restos a Pagar com código do exercício anterior que os "
                       "arquivos LQD, OPS e RSP não recebem como está."),
        QStringLiteral("Configurações > Categ. Econ de Restos a Pagar > colunas Categ. Econ. (ANTIGA), "
                       "Cod.Unidade (ANTIGA), FRG e FRC (empenhos até 2013; os demais no Contas > Empenho > "
                       "Quadro dos Dados do Resto a Pagar)"),
        achados);
}
