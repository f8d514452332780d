/*
 * Writes nine monthly text files. Eight of them pass through geraSoTrailer, which creates the
 * file, shows a caption and closes it at once; Gera_AAL alone runs a query and writes one line per
 * row. The kit in the context carries the state between calls: NomeArquivo has to be set before
 * Criar_Arquivo, and a false result from it ends the writer before anything is queried or closed.
 * The width given to Fechar_Arquivo is the line length less eight: two characters of record type
 * and six of line number.
 */
#include "export/writers/arquivos_vazios.h"

#include "common/sql_filters.h"
#include "data/data_module.h"
#include "export/escritores.h"
#include "export/gera_ordax.h"
#include "export/writers/escrita.h"
#include "platform/dataset/client_dataset.h"

namespace {

using namespace escrita;

// A file of the month that holds only its trailer: no query runs and no record is written; the
// window shows the record caption as it shows any record being generated.
void geraSoTrailer(ContextoGeracao& c, const QString& codigo, const QString& legenda, int largura) {
    GeraOrdax& k = c.kit;
    k.NomeArquivo = codigo + k.MesAno;
    if (!k.Criar_Arquivo()) return;
    k.RegistroAtual = legenda;
    k.view().registroAtual(QStringLiteral("Gerando Registro ") + k.RegistroAtual);
    k.view().totalProgressoParcial(0);
    k.view().processaEventos();
    // No Grava_Linha came before, so the trailer is the first line. For Gera_EOC the width 69
    // stands for lines of 2 + 69 + 6 = 77 characters.
    k.Fechar_Arquivo(largura);
}

}  // namespace

void Gera_EOC(ContextoGeracao& c) {
    geraSoTrailer(c, QStringLiteral("EOC"),
                  QStringLiteral("10 - Detalhamento dos Empenhos com Vínculo com Obra e/ou Contrato"), 69);
}

void Gera_CVC(ContextoGeracao& c) {
    geraSoTrailer(c, QStringLiteral("CVC"),
                  QStringLiteral("10 – Cadastro de Veículos em Situação de Consumo / Combustível"), 254);
}

void Gera_ECL(ContextoGeracao& c) {
    geraSoTrailer(c, QStringLiteral("ECL"),
                  QStringLiteral("10 – Detalhamento da Movimentação de Combustível/Lubrificante em Estoque"),
                  68);
}

void Gera_DFR(ContextoGeracao& c) {
    geraSoTrailer(c, QStringLiteral("DFR"), QStringLiteral("10 – Detalhamento da Fonte de Recurso"), 205);
}

void Gera_DIC(ContextoGeracao& c) {
    geraSoTrailer(c, QStringLiteral("DIC"), QStringLiteral("10 – Detalhamento da Dívida Consolidada"), 208);
}

void Gera_DCL(ContextoGeracao& c) {
    geraSoTrailer(c, QStringLiteral("DCL"),
                  QStringLiteral("10 – Detalhamento dos Dados Complementares à LRF"), 82);
}

void Gera_PAR(ContextoGeracao& c) {
    geraSoTrailer(c, QStringLiteral("PAR"), QStringLiteral("10 – Detalhamento da Projeção Atuarial do RPPS"),
                  45);
}

// Record 11 ("11 – Detalhamento dos Saldos Contábeis por Tipo de Unidade Orçamentária") is never
// written either.
void Gera_BLC(ContextoGeracao& c) {
    geraSoTrailer(c, QStringLiteral("BLC"),
                  QStringLiteral("10 – Estrutura de Órgãos e Tipos de Unidades Orçamentárias"), 89);
}

void Gera_AAL(ContextoGeracao& c) {
    GeraOrdax& k = c.kit;
    ds::ClientDataset& q = c.dm.CdsAux;
    k.NomeArquivo = QStringLiteral("AAL") + k.MesAno;
    if (!k.Criar_Arquivo()) return;
    k.RegistroAtual = QStringLiteral("10 – Detalhamento da Alteração do Órgão/Unidade");
    // The period as year and two-digit month, e.g. 202503; the entity code is the fixed 999999.
    const QString periodo = TextoSql(k.AnoExercicio + k.MesReferencia);
    // Year and month are compared as six-character texts, which sort like dates only because Lpad
    // keeps the month at two digits: '202503' comes before '202511', but an unpadded '20253' would
    // not. A row without DATA_FIM gives null in the comparison and is left out.
    k.Abre_Registro(
        QStringLiteral(
            "SELECT AO.EMPRESA, AO.ORGAO_ORI, AO.UNID_ORI, AO.ORGAO_DEST, AO.UNID_DEST, "
            "AO.DATA_INICIO, AO.DATA_FIM, AO.JUSTIFICATIVA FROM KAVRO_ALT_ORGAO AO "
            "WHERE AO.EMPRESA = '999999' AND "
            "Extract(Year from AO.DATA_INICIO) || Lpad(Extract(month from AO.DATA_INICIO), 2, '0') = ") +
            periodo +
            QStringLiteral(" AND Extract(Year from AO.DATA_FIM) || "
                           "Lpad(Extract(month from AO.DATA_FIM), 2, '0') >= ") +
            periodo + QStringLiteral(" ORDER BY AO.ID"),
        q);
    while (!q.eof()) {
        k.Grava_Linha(QStringLiteral("10") + k.Ret(N, campo(q, "ORGAO_ORI"), 2) +
                      k.Ret(N, campo(q, "UNID_ORI"), 2) + k.Ret(N, campo(q, "ORGAO_DEST"), 2) +
                      k.Ret(N, campo(q, "UNID_DEST"), 2) + k.Ret(DSBarra, data(q, "DATA_INICIO"), 8) +
                      k.Ret(DSBarra, data(q, "DATA_FIM"), 8) + k.Ret(S, campo(q, "JUSTIFICATIVA"), 255) +
                      numeroLinha(k));
        k.Proximo_Registro();
    }
    q.close();
    // Four codes of 2, two dates of 8 and a text of 255 make 8 + 16 + 255 = 279; a change to a
    // field width has to change this figure too.
    k.Fechar_Arquivo(279);
}
