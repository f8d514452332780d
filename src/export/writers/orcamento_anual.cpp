/*
 * Writes four yearly budget files as fixed-width lines: the guidelines law (LDO), the budget law
 * (LOC), the revenues (REC) and the expenses (DSP). Each Gera_ function sets NomeArquivo, stops if
 * Criar_Arquivo fails, reads its main query through Abre_Registro and ends with Fechar_Arquivo.
 * Detail lines come from further queries that abre runs on other chains of the data module. Those
 * chains are shared between the writers, so a writer must never open its details on the chain that
 * holds its main rows. A failed check logs a message and does not hold the line back.
 */
#include "export/writers/orcamento_anual.h"

#include "common/routines.h"
#include "common/sql_filters.h"
#include "data/data_module.h"
#include "data/version_routines.h"
#include "export/escritores.h"
#include "export/gera_ordax.h"
#include "export/registros_cruzados.h"
#include "export/tabelas_tce.h"
#include "export/validadores_tce.h"
#include "export/writers/escrita.h"
#include "export/writers/receita.h"
#include "platform/dataset/client_dataset.h"
#include "platform/db/decimal.h"

#include <QDir>
#include <QFile>

#include <array>
#include <optional>

namespace {

using namespace escrita;

const QChar DQ = u'"';
const QString kZerosData = QStringLiteral("00000000");

// A date as DDMMYYYY, zeros when there is none.
QString dataOuZeros(GeraOrdax& k, const QDate& d) {
    return d.isValid() ? k.Ret(DSBarra, d, 8) : kZerosData;
}

// Runs a query on a scratch chain and stands on its first row.
void abre(ds::ClientDataset& d, const QString& sql) {
    // The chain may still carry the filter of its last user, which would hide rows of the new
    // query. That is why the filter is switched off and emptied before the open.
    d.close();
    d.setFiltered(false);
    d.setFilter(QString());
    d.setCommandText(sql);
    d.open();
    d.first();
}

// Column `coluna` equal to a value read from an earlier row. A blank value (a null column read
// back) matches a null or empty column, and never reaches an integer column as ''.
QString igualSql(const QString& coluna, const QString& valor) {
    // The cast to text lets the comparison with '' work on numeric columns too. The expression in
    // coluna goes into the SQL as it stands, so callers pass fixed column names or composed
    // expressions such as kRubrica; only valor goes through TextoSql.
    if (EstaVazio(valor))
        return QStringLiteral("COALESCE(CAST(") + coluna + QStringLiteral(" AS VARCHAR(20)), '') = ''");
    return coluna + QStringLiteral(" = ") + TextoSql(valor);
}

// ---- LDO

// The law documents to be packed with the annual files: prefix + municipality + year + ".doc".
const std::array<const char*, 3> kDocumentosLei = {"LDO", "LOA", "PPA"};

// Only the last two digits of the year are used: prefix LDO, municipality 123 and year 2014 give
// LDO12314. The extension is left to the callers, because the log message shows it in capitals.
QString nomeDocumento(GeraOrdax& k, const QString& prefixo) {
    return prefixo + CompletaZeros(k.CodigoMunicipio, 3) + k.AnoExercicio.right(2);
}

// A document counts as placed whatever the case of its name (the user may save it as ".DOC"); a
// placed one goes into the set's archive.
bool documentoExiste(GeraOrdax& k, const QString& nome) {
    const QString achado = k.LocalizaDocumento(nome + QStringLiteral(".doc"));
    if (!achado.isEmpty()) k.AnexaDocumento(achado);
    return !achado.isEmpty();
}

// Looks for the three law texts and logs each one that is not found. Finding a document also
// attaches it, through documentoExiste, so this has to run while the set is still being built.
void confereDocumentosLei(ContextoGeracao& c) {
    GeraOrdax& k = c.kit;
    // With this marker file in the program folder, each document not yet found is first written
    // with the text "Teste", ahead of the check below. Documents that are already there are left
    // as they are.
    if (QFile::exists(QDir(c.registros.PastaPrograma).filePath(QStringLiteral("velbraundebug.crc"))))
        for (const char* prefixo : kDocumentosLei) {
            const QString nome = nomeDocumento(k, QLatin1String(prefixo));
            if (documentoExiste(k, nome)) continue;
            k.GravaDocumento(nome + QStringLiteral(".doc"), "Teste");
        }
    for (const char* prefixo : kDocumentosLei) {
        const QString lei = QLatin1String(prefixo);
        const QString nome = nomeDocumento(k, lei);
        if (documentoExiste(k, nome)) continue;
        // Set ahead of each of these messages; no other check in this code sets it.
        k.LogAdvertencia = true;
        k.Log(k.ArquivoTXT,
              QStringLiteral("Arquivo ") + DQ + nome + QStringLiteral(".DOC") + DQ + QStringLiteral(" da ") +
                  lei,
              QStringLiteral(
                  "Deve-se apresentar juntamente com estes arquivos os textos das leis que traduzam a "
                  "Lei do ") +
                  lei + u'.',
              QStringLiteral("O Vinculo deste arquivo deve ser feito manualmente pelo usuário."),
              k.SequenciaLinha);
    }
}

// Records 10 and 11 of one guidelines law.
void gravaLeiLdo(GeraOrdax& k, ds::ClientDataset& q) {
    // An empty number or date is logged, yet both records are still written. A missing date then
    // appears as eight zeros, which keeps the line at its full width.
    const QString lei = campo(q, "NROLDO");
    const QDate dataLei = data(q, "DATALDO");
    if (EstaVazio(lei))
        k.Log(k.ArquivoTXT, QStringLiteral("Número Lei LDO"),
              QStringLiteral("O número da Lei da LDO não pode ser vazio"),
              QStringLiteral("Módulo PPA/LDO > Lei do PPA > Campo Lei"), k.SequenciaLinha);
    if (!dataLei.isValid())
        k.Log(k.ArquivoTXT, QStringLiteral("Data Lei LDO"),
              QStringLiteral("A data da Lei do LDO não pode ser vazio"),
              QStringLiteral("Módulo PPA/LDO > Lei do PPA > Campo Data da Lei"), k.SequenciaLinha);
    k.Grava_Linha(QStringLiteral("10") + k.Ret(N, lei, 6) + dataOuZeros(k, dataLei) +
                  k.Ret(S, QString(), 296) + numeroLinha(k));

    // The column holds no time of day: a publication of today passes.
    QDate publicacao = data(q, "DATAPUBLEILDO");
    // The limit is the current day itself: on 10 May a publication of 10 May passes, while one of
    // 11 May is logged. A missing date takes the same branch.
    if (!publicacao.isValid() || publicacao > QDate::currentDate()) {
        k.Log(
            k.ArquivoTXT, QStringLiteral("Data Lei Publicação LDO"),
            QStringLiteral("A data de publicação da Lei do LDO não pode ser maior que a data atual ou vazia"),
            QStringLiteral("Módulo PPA/LDO > Lei do PPA > Campo Data de Publicação"), k.SequenciaLinha);
        // Drops a future date so that dataOuZeros writes zeros in record 11 instead of the
        // rejected day.
        publicacao = QDate();
    }
    k.Grava_Linha(QStringLiteral("11") + k.Ret(N, QStringLiteral("4"), 2) +
                  k.Ret(S, campo(q, "DESCMEIOLDO"), 300) + dataOuZeros(k, publicacao) + numeroLinha(k));
}

// The fiscal goals of record 20, by the ESP text of their ldo_meta row.
const std::array<const char*, 5> kMetasFiscais = {"Receita Total", "Despesa Total",
                                                  "Resultado Primário ( I - II )", "Resultado Nominal",
                                                  "Dívida Consolidada Líquida"};
using MetasFiscais = std::array<std::optional<db::Decimal>, 5>;

// Record 20, when ldo_meta has rows; answers the goals read (a later row of one ESP wins).
MetasFiscais gravaMetasFiscais(GeraOrdax& k, ds::ClientDataset& metas) {
    // Starts with five goals that have no value. When the table is empty they are returned like
    // that and no record 20 is written, so the caller can tell "not entered" from an amount of
    // zero.
    MetasFiscais m;
    abre(metas, QStringLiteral("SELECT ESP, COALESCE(VCRRA, 0) AS VCRRA FROM LDO_META"));
    if (metas.isEmpty()) return m;
    for (; !metas.eof(); metas.next()) {
        const QString esp = campo(metas, "ESP");
        // The index found here is also the position of the amount in record 20, so the order of
        // kMetasFiscais is part of the layout. The names hold accents, hence fromUtf8; the text
        // must match exactly, and a row with another ESP is ignored.
        for (size_t i = 0; i < kMetasFiscais.size(); ++i)
            if (esp == QString::fromUtf8(kMetasFiscais[i])) m[i] = valor(metas, "VCRRA");
    }
    QString linha = QStringLiteral("20");
    // A goal without a row is written as zero here but stays without a value in the result. With
    // only "Receita Total" entered as 600.00, the line carries 600.00 and four zeros, and m[1] to
    // m[4] remain empty.
    for (const std::optional<db::Decimal>& meta : m) linha += k.Ret(V, meta.value_or(db::Decimal()), 14);
    k.Grava_Linha(linha + k.Ret(S, QString(), 240) + numeroLinha(k));
    return m;
}

// Records 21 of the year's bimonthly goals, each checked against the total revenue goal.
void gravaMetasBimestrais(GeraOrdax& k, ds::ClientDataset& bimestres,
                          const std::optional<db::Decimal>& receitaTotal) {
    k.RegistroAtual = QStringLiteral("21 – Meta Bimestral de Arrecadação da Receita (LRF, art 13)");
    abre(bimestres,
         QStringLiteral("SELECT BIM01, BIM02, BIM03, BIM04, BIM05, BIM06 FROM LDO_METASBIM WHERE ANO = ") +
             TextoSql(k.AnoExercicio));
    // Only logs: with no rows the loop below does not run, and no record 21 is written.
    if (bimestres.isEmpty())
        k.Log(k.ArquivoTXT, QStringLiteral("Metas Bimestrais da LDO"),
              QStringLiteral("As Metas Bimestrais não foram digitadas na LDO"),
              QStringLiteral("Módulo PPA/LDO > Lei da LDO > Aba Metas Bimestrais"), k.SequenciaLinha);
    // The order of these columns is the order of the six amounts in the line.
    static const char* const kBimestres[] = {"BIM01", "BIM02", "BIM03", "BIM04", "BIM05", "BIM06"};
    for (; !bimestres.eof(); bimestres.next()) {
        QString campos;
        db::Decimal soma;
        for (const char* b : kBimestres) {
            // Each amount is rounded before it is added, so the sum is that of the amounts as
            // printed. Six goals of 100.004 count as 100.00 each and give 600.00, where the
            // unrounded sum would be 600.024.
            const db::Decimal v = valor(bimestres, b).rounded(2);
            soma += v;
            campos += k.Ret(V, v, 14);
        }
        // Compared as exact amounts: a missing total revenue goal never matches.
        if (!receitaTotal || soma != *receitaTotal)
            k.Log(
                k.ArquivoTXT, QStringLiteral("Soma das Metas Bimestrais da LDO"),
                QStringLiteral("A Soma das Metas Bimestrais estão diferentes do Resultado da Receita que foi "
                               "digitada na LDO Metas"),
                QStringLiteral("Módulo PPA/LDO > Lei da LDO > Aba Metas Fiscais e Bimestrais"),
                k.SequenciaLinha);
        k.Grava_Linha(QStringLiteral("21") + campos + k.Ret(S, QString(), 226) + numeroLinha(k));
    }
}

// ---- REC and DSP

const QString kResolverOrgao = QStringLiteral("ORDAX > Configurações > Entidade > Campo Órgão ");

// The argument is read as Latin-1, so it has to be a word without UTF-8 accents, as "Receitas" and
// "Despesas" are.
QString resolverFonte(const char* despesasOuReceitas) {
    return QStringLiteral("Analise as ") + QLatin1String(despesasOuReceitas) +
           QStringLiteral(
               " Orçamentárias e seus Cód. de Fontes de Recursos. Precisam ser válidos conforme ") +
           DQ + QStringLiteral("SUBANEXO V - FONTES/DESTINAÇÃO DE RECURSOS") + DQ +
           QStringLiteral(" do Layout.");
}

// Shared by the queries of records 10 and 11 so that both add up the same rows. The joins are
// inner ones: a RECORC row without a match in one of the other tables appears in neither record.
const QString kFromReceitas = QStringLiteral(
    " FROM RECORC A INNER JOIN RECDIS D ON D.FICHA = A.FICHA INNER JOIN RECTAB C ON C.CODRE = A.CODRE "
    "INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA");
// Groups the rows of record 10 and then filters those of record 11. Both uses need the same
// expression, or the details would no longer belong to the line above them.
const QString kRubrica = QStringLiteral("SUBSTRING(D.COD_MS FROM 1 FOR 10)");

void validaOrgaoUnidadeRec(GeraOrdax& k, const QString& orgao, const QString& unidade) {
    if (EstaVazio(orgao))
        k.Log(k.ArquivoTXT, QStringLiteral("Código do Órgão"),
              QStringLiteral("O código do órgão não pode ser vazio"), kResolverOrgao, k.SequenciaLinha);
    if (EstaVazio(unidade))
        k.Log(k.ArquivoTXT, QStringLiteral("Código da Unidade"),
              QStringLiteral("O código da unidade ") + unidade + QStringLiteral(" não pode ser vazio"),
              QString(), k.SequenciaLinha);
    // Spaces are removed and zeros filled in before the comparison, so "0", " 0 " and "00" are all
    // caught by one test.
    if (CompletaZeros(RetiraEspacos(unidade), 2) == QLatin1String("00"))
        k.Log(k.ArquivoTXT, QStringLiteral("Código da Unidade"),
              QStringLiteral("O código da unidade não pode ser igual a zero. "),
              QStringLiteral("Corrigir em Configurações > Unidade Orçamentária. Orgão: ") + orgao,
              k.SequenciaLinha);
}

// The action key and element of a DSP row: the fields 5 to 9 of both records.
QString classificacaoDsp(GeraOrdax& k, ds::ClientDataset& q) {
    // Reads its columns by alias, so the queries for records 10 and 11 must both use these names.
    // The widths add up to 2 + 3 + 1 + 3 + 6 = 15 characters.
    return k.Ret(N, campo(q, "CODFUNCAO"), 2) + k.Ret(N, campo(q, "CODSUBFUNCAO"), 3) +
           k.Ret(N, campo(q, "NATUREZAACAO"), 1) + k.Ret(N, campo(q, "NROPROJATIV"), 3) +
           k.Ret(N, campo(q, "ELEMENTODESPESA"), 6);
}

// In SQL one null part makes the whole concatenation null. Such rows form a group with a blank
// element, which igualSql finds again through its COALESCE when the sources are read.
const QString kElementoDespesa =
    QStringLiteral("CAST(A.CATEGORIA || A.GRUPO || A.MODALIDADE || A.ELEMENTO AS VARCHAR(6))");

// The checks of a DSP record 10 (the action against the plan, organ, function and sub-function).
void validaAcaoDsp(ContextoGeracao& c, ds::ClientDataset& q) {
    GeraOrdax& k = c.kit;
    const QString programa = campo(q, "CODPROGRAMA"), orgao = campo(q, "CODORGAO"),
                  unidade = campo(q, "CODUNIDADE"), funcao = campo(q, "CODFUNCAO"),
                  subfuncao = campo(q, "CODSUBFUNCAO"), natureza = campo(q, "NATUREZAACAO"),
                  projativ = campo(q, "NROPROJATIV");
    if (EstaVazio(orgao))
        k.Log(k.ArquivoTXT, QStringLiteral("Código do Órgão"),
              QStringLiteral("O código do órgão da entidade ") + campo(q, "NOME") +
                  QStringLiteral(" não pode ser vazio"),
              kResolverOrgao, k.SequenciaLinha);
    // The lookup takes the seven key values as they were read, without the padding used in the
    // line. The element and the amount appear only in the message and play no part in the match.
    if (!c.registros.Existe_Acao_AMP(programa, orgao, unidade, funcao, subfuncao, natureza, projativ))
        k.Log(k.ArquivoTXT, QStringLiteral("Integridade entre os arquivos AMP e DSP"),
              QStringLiteral("Empresa: ") + campo(q, "EMPRESA") + QStringLiteral(" , PROGRAMA: ") + programa +
                  QStringLiteral(" , ORG/UNID: ") + orgao + QStringLiteral(" , FUNÇÃO: ") + funcao +
                  QStringLiteral(" , SUBFUNÇÃO: ") + subfuncao + QStringLiteral(" , NAT.AÇÃO: ") + natureza +
                  QStringLiteral(" , PROJ.ATIV.: ") + projativ + QStringLiteral(" , ELEM.DESP.: ") +
                  campo(q, "ELEMENTODESPESA") + QStringLiteral(" , VALOR RECURSO: ") + campo(q, "RECURSO") +
                  QStringLiteral(".") +
                  QStringLiteral(" Esta chave não existe dentro do arquivo de Ações e Metas do PPA."),
              QStringLiteral("Efetuar conferência no sistema entre Orçamento e PPA."), k.SequenciaLinha);
    // Runs for every row, whether or not the key was found above.
    c.registros.Confere_Recursos_AMP_DSP(programa, orgao, unidade, funcao, subfuncao, natureza, projativ);
    if (EstaVazio(orgao))
        k.Log(k.ArquivoTXT, QStringLiteral("Código do Órgão"),
              QStringLiteral("O código do órgão não pode ser vazio"), kResolverOrgao, k.SequenciaLinha);
    // The code is first brought to the two digits that are written in the line, so a stored 4 is
    // looked up in the form the file will carry. An empty code is not looked up at all; the
    // sub-function below follows the same rule with three digits.
    if (!EstaVazio(funcao) &&
        !c.validadores.Valida_Campos_Arquivos(k.Ret(N, funcao, 2), QStringLiteral("FC")))
        k.Log(k.ArquivoTXT, QStringLiteral("Código Função"),
              QStringLiteral("O código ") + funcao +
                  QStringLiteral(" de Função não existe na tabela oficial do TCE"),
              QString(), k.SequenciaLinha);
    if (!EstaVazio(subfuncao) &&
        !c.validadores.Valida_Campos_Arquivos(k.Ret(N, subfuncao, 3), QStringLiteral("SF")))
        k.Log(k.ArquivoTXT, QStringLiteral("Código Sub Função"),
              QStringLiteral("O código ") + subfuncao +
                  QStringLiteral(" de Sub Função não existe na tabela oficial do TCE"),
              QString(), k.SequenciaLinha);
}

}  // namespace

void Gera_LDO(ContextoGeracao& c) {
    GeraOrdax& k = c.kit;
    // Three separate chains are in use here: this one holds the laws while CdsAux2 reads the
    // fiscal goals and CdsAux3 the bimonthly ones.
    ds::ClientDataset& q = c.dm.CdsAux;
    k.NomeArquivo = QStringLiteral("LDO") + k.AnoExercicio;
    if (!k.Criar_Arquivo()) return;
    k.view().avancaProgressoParcial();
    k.RegistroAtual =
        QStringLiteral("10 – Identificação do Arquivo da Lei de Diretrizes Orçamentárias - LDO");
    // The law number is cut to six characters in the query, the width of its field in record 10.
    k.Abre_Registro(QStringLiteral("SELECT SUBSTRING(A.LEI FROM 1 FOR 6) AS nroLDO, A.DTLEI AS dataLDO, "
                                   "A.VEICPUBL AS descMeioLDO, A.DTPUBL AS dataPubLeiLDO FROM PPA_CADASTRO A "
                                   "WHERE A.MODULO = 'LDO' AND A.TIPO_LANC = 'NV'"),
                    q);
    // Without a law the file is still created and closed, but the documents are not checked and no
    // goals are written.
    if (!q.isEmpty()) {
        confereDocumentosLei(c);
        while (!q.eof()) {
            gravaLeiLdo(k, q);
            // Moves on the dataset that was handed to Abre_Registro, which is why it takes no
            // argument. Without it the loop would not end.
            k.Proximo_Registro();
        }
        // The goals belong to the file as a whole, so they follow once, after the last law. The
        // result is needed next: element 0 is the total revenue goal, against which each record 21
        // is checked.
        const MetasFiscais metas = gravaMetasFiscais(k, c.dm.CdsAux2);
        gravaMetasBimestrais(k, c.dm.CdsAux3, metas[0]);
        c.dm.CdsAux3.close();
        c.dm.CdsAux2.close();
    }
    q.close();
    // By the widths given to Ret, each LDO record has 312 characters before its line number; 310
    // is that width without the two digits of the record type. A change to a field has to keep
    // these figures in step.
    k.Fechar_Arquivo(310);
}

void Gera_LOC(ContextoGeracao& c) {
    GeraOrdax& k = c.kit;
    ds::ClientDataset& q = c.dm.CdsAux2;
    k.NomeArquivo = QStringLiteral("LOC") + k.AnoExercicio;
    if (!k.Criar_Arquivo()) return;
    k.view().avancaProgressoParcial();
    k.RegistroAtual = QStringLiteral(
        "10 – Identificação do Arquivo da Lei Orçamentária da LOA e 11 - Meio de Publicação da Lei da LOA");
    k.Abre_Registro(
        QStringLiteral("SELECT O.LEI AS NLoa, O.DTLEI AS DataLoa, O.LOCAL_PUBLICACAO AS descMeioLOA, "
                       "O.DTPUBLICACAO AS DataPubLoa, COALESCE(O.PERCE, 0) AS Perc FROM PARAMORC O"),
        q);
    // Only the first row of PARAMORC is used. Without a row the law number counts as empty, so the
    // message below is logged and neither record is written; with a row but no number, the message
    // is logged and both records still follow.
    const bool temParametros = !q.eof();
    const QString lei = temParametros ? campo(q, "NLOA") : QString();
    if (EstaVazio(lei))
        k.Log(k.ArquivoTXT, QStringLiteral("Número LOA"),
              QStringLiteral("O número da LOA não pode ser vazio"),
              QStringLiteral("Módulo Orçamento > Parâmetros > Orçamentário"), 1);
    if (temParametros) {
        const QString dataLei = dataOuZeros(k, data(q, "DATALOA"));
        const QString dataPublicacao = dataOuZeros(k, data(q, "DATAPUBLOA"));
        // Stands for two percentage-sized fields of record 10 that have no source column in this
        // query.
        const QString zero = k.Ret(V, db::Decimal(), 6);
        k.Grava_Linha(QStringLiteral("10") + k.Ret(N, lei, 6) + k.Ret(N, dataLei, 8) +
                      k.Ret(V, valor(q, "PERC"), 6) + zero + zero + k.Ret(S, QString(), 278) +
                      numeroLinha(k));
        k.Grava_Linha(QStringLiteral("11") + k.Ret(N, QStringLiteral("4"), 2) +
                      k.Ret(S, RetiraEspacosEsquerda(campo(q, "DESCMEIOLOA")), 300) +
                      k.Ret(N, dataPublicacao, 8) + numeroLinha(k));
    }
    q.close();
    // Both LOC records measure 312 characters before the line number, for example 2 + 6 + 8 + 6 +
    // 6 + 6 + 278 in record 10, so the same 310 applies as in the LDO file.
    k.Fechar_Arquivo(310);
}

void Gera_REC_PPA(ContextoGeracao& c) {
    GeraOrdax& k = c.kit;
    ds::ClientDataset& q = c.dm.CdsAux;
    ds::ClientDataset& fontes = c.dm.CdsAux2;
    k.NomeArquivo = QStringLiteral("REC") + k.AnoExercicio;
    if (!k.Criar_Arquivo()) return;
    // Built once, after the file could be created, and then used for the checks of all revenue
    // lines.
    const TabelaReceitas tabela(c);
    const QString registro10 = QStringLiteral("10 – Receita Orçamentária dos Órgãos");
    k.RegistroAtual = registro10;
    // The GROUP BY goes by position: the four columns before the sum. A column added to the select
    // list must be reflected there.
    k.Abre_Registro(QStringLiteral("SELECT B.EMPRESA, B.CODAUDESP AS CODORGAO, B.COD_UNID AS CODUNID, ") +
                        kRubrica + QStringLiteral(" AS RUBRICA, SUM(A.TOTOR) AS VLPREVISTO") + kFromReceitas +
                        QStringLiteral(" GROUP BY 1, 2, 3, 4"),
                    q);
    const QString resolverFonteRec = resolverFonte("Receitas");
    while (!q.eof()) {
        const db::Decimal previsto = valor(q, "VLPREVISTO");
        // A revenue whose forecasts add up to zero gets neither record 10 nor records 11. The step
        // to the next row has to come before continue, or the loop would stay on this row for
        // ever.
        if (previsto.isZero()) {
            k.Proximo_Registro();
            continue;
        }
        // The source loop further down leaves the record 11 title in place, so the title is set
        // back for each revenue before its checks can log anything.
        k.RegistroAtual = registro10;
        const QString orgao = campo(q, "CODORGAO"), unidade = campo(q, "CODUNID"),
                      rubrica = campo(q, "RUBRICA");
        validaOrgaoUnidadeRec(k, orgao, unidade);
        // The field is written without a sign: a total of -1500.00 goes out as 1500.00. The same
        // amount is handed to the check of the revenue code.
        const db::Decimal valorRubrica = previsto.abs();
        const QString nome = validaRubricaRec(k, tabela, rubrica, valorRubrica);
        // Organ and unit are formatted once and open both records, so the sources carry exactly
        // the same key as their revenue.
        const QString inicio = k.Ret(N, orgao, 2) + k.Ret(N, unidade, 2);
        k.Grava_Linha(QStringLiteral("10") + inicio + k.Ret(N, rubrica, 9) + k.Ret(S, nome, 100) +
                      k.Ret(V, valorRubrica, 12) + numeroLinha(k));

        k.RegistroAtual = QStringLiteral("11 – Destinação / Fonte de Recursos das Receitas");
        // Splits the revenue just written by source. The chain is opened anew for each row of q,
        // which keeps its place because it is a different chain.
        abre(fontes, QStringLiteral("SELECT ") + kRubrica +
                         QStringLiteral(" AS RUBRICA, A.FONGRUPO || A.FONCODIGO AS FonteRecurso, "
                                        "SUM(A.TOTOR) AS vlFonteRecurso") +
                         kFromReceitas + QStringLiteral(" WHERE ") +
                         igualSql(QStringLiteral("B.EMPRESA"), campo(q, "EMPRESA")) +
                         QStringLiteral(" AND ") + igualSql(kRubrica, rubrica) +
                         QStringLiteral(" GROUP BY 1, 2"));
        for (; !fontes.eof(); fontes.next()) {
            const QString fonte = campo(fontes, "FONTERECURSO");
            validaGrupoEspecificacaoFonte(c, fonte, resolverFonteRec);
            k.Grava_Linha(QStringLiteral("11") + inicio + k.Ret(N, campo(fontes, "RUBRICA"), 9) +
                          k.Ret(S, fonte, 3) + k.Ret(V, valor(fontes, "VLFONTERECURSO").abs(), 12) +
                          k.Ret(S, QString(), 97) + numeroLinha(k));
        }
        fontes.close();
        k.Proximo_Registro();
    }
    q.close();
    // 125 is the width of both REC records without type and line number: 4 + 9 + 100 + 12 in
    // record 10, and 4 + 9 + 3 + 12 + 97 in record 11.
    k.Fechar_Arquivo(125);
}

void Gera_DSP(ContextoGeracao& c) {
    GeraOrdax& k = c.kit;
    ds::ClientDataset& q = c.dm.CdsAux;
    ds::ClientDataset& fontes = c.dm.CdsAux2;
    k.NomeArquivo = QStringLiteral("DSP") + k.AnoExercicio;
    if (!k.Criar_Arquivo()) return;
    const QString registro10 = QStringLiteral("10 – Detalhamento das Despesas do Orçamento");
    // PROJATIV is split by position: its first character is the nature of the action and the next
    // three are the number. A value of 2015 gives 2 and 015.
    const QString natureza = QStringLiteral("SUBSTRING(A.PROJATIV FROM 1 FOR 1)");
    const QString projativ = QStringLiteral("SUBSTRING(A.PROJATIV FROM 2 FOR 3)");
    // These five columns go into both queries, so a change here shifts the positions in both GROUP
    // BY lists: ten columns stand before the sum in record 10 and nine in record 11.
    const QString acao = QStringLiteral("A.FUNCAO AS CODFUNCAO, A.SUBFUNCAO AS CODSUBFUNCAO, ") + natureza +
                         QStringLiteral(" AS NATUREZAACAO, ") + projativ +
                         QStringLiteral(" AS NROPROJATIV, ") + kElementoDespesa +
                         QStringLiteral(" AS ELEMENTODESPESA, ");
    const QString from = QStringLiteral(" FROM DESORC A INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA");
    k.RegistroAtual = registro10;
    k.Abre_Registro(QStringLiteral("SELECT A.EMPRESA, A.PROGRAMA AS CODPROGRAMA, B.CODAUDESP AS CODORGAO, "
                                   "B.COD_UNID AS CODUNIDADE, B.NOME AS NOME, ") +
                        acao + QStringLiteral("SUM(A.DOTAC) AS RECURSO") + from +
                        QStringLiteral(" GROUP BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10"),
                    q);
    if (!q.isEmpty() && k.AmpDspCarregado) c.registros.Carrega_AMP_DSP();
    const QString resolverFonteDsp = resolverFonte("Despesas");
    while (!q.eof()) {
        // Set back for each expense, because the source loop of the previous one left the record
        // 11 title.
        k.RegistroAtual = registro10;
        validaAcaoDsp(c, q);
        // Kept for the records 11 below, whose query does not select the organ and unit.
        const QString orgaoUnidade = k.Ret(N, campo(q, "CODORGAO"), 2) + k.Ret(N, campo(q, "CODUNIDADE"), 2);
        k.Grava_Linha(QStringLiteral("10") + k.Ret(N, campo(q, "CODPROGRAMA"), 4) + orgaoUnidade +
                      classificacaoDsp(k, q) + k.Ret(V, valor(q, "RECURSO"), 12) + k.Ret(S, QString(), 3) +
                      numeroLinha(k));

        k.RegistroAtual = QStringLiteral("11 – Destinação / Fonte de Recursos das Despesas do Orçamento");
        // Repeats the key of the current row as conditions, so the records 11 split this one
        // expense by source. Values that may be blank go through igualSql: a plain comparison with
        // a null column would find nothing, and the expense would lose its sources.
        abre(fontes,
             QStringLiteral("SELECT A.EMPRESA, A.PROGRAMA AS CODPROGRAMA, B.NOME AS NOME, ") + acao +
                 QStringLiteral("A.FONGRUPO || A.FONCODIGO AS FonteRecurso, SUM(A.DOTAC) AS RECURSO") + from +
                 QStringLiteral(" WHERE ") + igualSql(QStringLiteral("A.EMPRESA"), campo(q, "EMPRESA")) +
                 QStringLiteral(" AND ") + igualSql(QStringLiteral("A.PROGRAMA"), campo(q, "CODPROGRAMA")) +
                 QStringLiteral(" AND ") + igualSql(QStringLiteral("B.CODAUDESP"), campo(q, "CODORGAO")) +
                 QStringLiteral(" AND ") + igualSql(QStringLiteral("A.FUNCAO"), campo(q, "CODFUNCAO")) +
                 QStringLiteral(" AND ") + igualSql(QStringLiteral("A.SUBFUNCAO"), campo(q, "CODSUBFUNCAO")) +
                 QStringLiteral(" AND ") + igualSql(natureza, campo(q, "NATUREZAACAO")) +
                 QStringLiteral(" AND ") + igualSql(projativ, campo(q, "NROPROJATIV")) +
                 QStringLiteral(" AND ") + igualSql(kElementoDespesa, campo(q, "ELEMENTODESPESA")) +
                 QStringLiteral(" GROUP BY 1, 2, 3, 4, 5, 6, 7, 8, 9"));
        for (; !fontes.eof(); fontes.next()) {
            validaGrupoEspecificacaoFonte(c, campo(fontes, "FONTERECURSO"), resolverFonteDsp);
            k.Grava_Linha(QStringLiteral("11") + k.Ret(N, campo(fontes, "CODPROGRAMA"), 4) + orgaoUnidade +
                          classificacaoDsp(k, fontes) + k.Ret(N, campo(fontes, "FONTERECURSO"), 3) +
                          k.Ret(V, valor(fontes, "RECURSO"), 12) + numeroLinha(k));
        }
        fontes.close();
        k.Proximo_Registro();
    }
    q.close();
    // Both DSP records have 38 characters without type and line number. Record 10 is 4 + 4 + 15 +
    // 12 + 3, where the last 3 are blanks in the place that record 11 uses for the source, though
    // at the end of the line.
    k.Fechar_Arquivo(38);
}
