/*
 * Writes three fixed-width text files of the multi-year plan: LPP with its laws, PRO with its
 * programs and AMP with its actions. The three writers follow one path: create the file, open a
 * query on the shared dataset CdsAux, write one or more lines per row, then close both. PRO and
 * AMP read the same action source and differ in how finely they group it; the SQL helpers name the
 * yearly columns and the field helpers read them back by those names. Checks write to the log and
 * do not hold back a line. AMP also hands its actions to the cross-record registry.
 */
#include "export/writers/plano_plurianual.h"

#include "common/routines.h"
#include "common/sql_filters.h"
#include "data/data_module.h"
#include "export/escritores.h"
#include "export/gera_ordax.h"
#include "export/registros_cruzados.h"
#include "export/validadores_tce.h"
#include "export/writers/comum.h"
#include "export/writers/escrita.h"
#include "platform/dataset/client_dataset.h"

#include <array>

namespace {

using namespace escrita;

const QString kZerosData = QStringLiteral("00000000");

// An amount column whose name is built at run time.
db::Decimal valorColuna(ds::ClientDataset& d, const QString& nome) {
    return d.fieldByName(nome).asDecimal();
}

// A date as DDMMYYYY, zeros when there is none.
QString dataOuZeros(GeraOrdax& k, const QDate& d) {
    // Both branches give eight characters, so a missing date does not shift the fields that follow
    // it on the line.
    return d.isValid() ? k.Ret(DSBarra, d, 8) : kZerosData;
}

// A text of the plan on one line, without blanks around it.
QString limpo(const QString& texto) {
    return RetiraQuebraLinha(texto).trimmed();
}

// 1 January of the exercise as an SQL date literal.
QString primeiroDiaSql(const GeraOrdax& k) {
    // With dots Firebird reads day first: exercise 2024 gives 01.01.2024, quoted by TextoSql.
    return TextoSql(QStringLiteral("01.01.") + k.AnoExercicio);
}

// The plan's actions of the year with their entity, project/activity and unit of measure.
QString fromAcoes(const GeraOrdax& k) {
    // The inner joins drop an action whose entity or project is not registered, while the left
    // join keeps one without a matching unit so that checaAcao can report it. A SIGLA found twice
    // in CADUNIMEDIDA would double the action's sums. The text begins and ends with a blank
    // because callers attach it directly between the select list and GROUP BY.
    return QStringLiteral(" FROM PPA_LISTA_ACOES('A', ") + primeiroDiaSql(k) +
           QStringLiteral(
               ") A INNER JOIN TABEMPRESA D ON D.EMPRESA = A.EMPRESA "
               "INNER JOIN TABPROJATIV E ON E.PROJATIV = A.PROJATIV "
               "LEFT JOIN CADUNIMEDIDA F ON F.SIGLA = E.UNIDADE ");
}

// Sums of the four plan years of column `coluna` (META or ANO) named `prefixo`1ANO to 4ANO.
QString somasAnos(const QString& coluna, const QString& prefixo) {
    // Each piece starts with a comma, so the result must follow at least one select item. With
    // META and METAS the first piece is ", SUM(COALESCE(A.META1_FINAL, 0)) AS METAS1ANO". COALESCE
    // makes a group holding only nulls add up to 0 instead of null.
    QString sql;
    for (int n = 1; n <= 4; ++n)
        sql += QStringLiteral(", SUM(COALESCE(A.") + coluna + QString::number(n) +
               QStringLiteral("_FINAL, 0)) AS ") + prefixo + QString::number(n) + QStringLiteral("ANO");
    return sql;
}

// The four amounts of the row named `prefixo`1ANO to 4ANO, each as a "V" field of 12.
QString camposAnos(GeraOrdax& k, ds::ClientDataset& q, const QString& prefixo) {
    // The prefix must be one given to somasAnos in the open query, or the column lookup finds no
    // such name. The four fields take 4 x 12 = 48 characters of the line.
    QString campos;
    for (int n = 1; n <= 4; ++n)
        campos += k.Ret(V, valorColuna(q, prefixo + QString::number(n) + QStringLiteral("ANO")), 12);
    return campos;
}

// Records 10 and 11 (or 20 and 21) of one law: number and date, then publication medium and date.
// `dataPublicacao` is already formatted.
void gravaLei(GeraOrdax& k, const QString& tipo, const QString& tipoPublicacao, const QString& lei,
              const QDate& dataLei, const QString& meio, const QString& dataPublicacao) {
    // The 296 blanks bring this record to the width of the next: 2 + 6 + 8 + 296 = 312 here and 2
    // + 2 + 300 + 8 = 312 there, before the line number.
    k.Grava_Linha(tipo + k.Ret(N, lei, 6) + dataOuZeros(k, dataLei) + k.Ret(S, QString(), 296) +
                  numeroLinha(k));
    k.Grava_Linha(tipoPublicacao + k.Ret(N, QStringLiteral("4"), 2) + k.Ret(S, meio, 300) + dataPublicacao +
                  numeroLinha(k));
}

}  // namespace

// Writes records 10 and 11 for each plan law, followed by 20 and 21 when the exercise has an
// alteration. Faulty laws are logged and still written, with zeros in place of an unusable date.
void Gera_LPP(ContextoGeracao& c) {
    GeraOrdax& k = c.kit;
    ds::ClientDataset& q = c.dm.CdsAux;
    // The alteration needs its own dataset because it is read while q is still open in the middle
    // of its loop.
    ds::ClientDataset& alteracao = c.dm.CdsAux2;
    k.NomeArquivo = QStringLiteral("LPP") + k.AnoExercicio;
    if (!k.Criar_Arquivo()) return;
    const QString registro10 = QStringLiteral("10 – Identificação da Lei do Plano Plurianual - PPA");
    k.RegistroAtual = registro10;
    k.Abre_Registro(
        QStringLiteral("SELECT CAST('1' AS VARCHAR(1)) AS ORDEM, SUBSTRING(A.LEI FROM 1 FOR 6) AS "
                       "nroLeiPPA, A.DTLEI AS dataLeiPPA, A.VEICPUBL AS descMeioPPA, "
                       "A.DTPUBL AS dataPubLeiPPA FROM PPA_CADASTRO A "
                       "WHERE A.TIPO_LANC = 'NV' AND A.MODULO = 'PPA' ORDER BY 1"),
        q);
    while (!q.eof()) {
        // Set again on each pass, since the alteration step below leaves the name of records 20
        // and 21 here and the log calls that follow belong to record 10.
        k.RegistroAtual = registro10;
        const QString lei = campo(q, "NROLEIPPA");
        const QDate dataLei = data(q, "DATALEIPPA");
        if (EstaVazio(lei))
            k.Log(k.ArquivoTXT, QStringLiteral("Número Lei PPA"),
                  QStringLiteral("O número da Lei do PPA não pode ser vazio"),
                  QStringLiteral("Módulo PPA/LDO > Lei do PPA > Campo Lei"), k.SequenciaLinha);
        if (!dataLei.isValid())
            k.Log(k.ArquivoTXT, QStringLiteral("Data Lei PPA"),
                  QStringLiteral("A data da Lei do PPA não pode ser vazio"),
                  QStringLiteral("Módulo PPA/LDO > Lei do PPA > Campo Data da Lei"), k.SequenciaLinha);

        // The publication date is checked on the line of record 11, which follows record 10. A
        // date of today passes: the column holds no time of day.
        const QDate publicacao = data(q, "DATAPUBLEIPPA");
        const bool publicacaoInvalida = !publicacao.isValid() || publicacao > QDate::currentDate();
        if (publicacaoInvalida)
            k.Log(k.ArquivoTXT, QStringLiteral("Data Lei Publicação PPA"),
                  QStringLiteral(
                      "A data de publicação da Lei do PPA não pode ser maior que a data atual ou vazia"),
                  QStringLiteral("Módulo PPA/LDO > Lei do PPA > Campo Data de Publicação"),
                  k.SequenciaLinha + 1);
        // A future publication date is replaced by zeros as well as a missing one: a law published
        // tomorrow is logged and goes out as 00000000. For the alteration below, only a missing
        // date becomes zeros.
        gravaLei(k, QStringLiteral("10"), QStringLiteral("11"), lei, dataLei, campo(q, "DESCMEIOPPA"),
                 publicacaoInvalida ? kZerosData : k.Ret(DSBarra, publicacao, 8));

        k.RegistroAtual = QStringLiteral("20 e 21 – Alterações da Lei do PPA");
        // The dataset is shared and may still be open from earlier use, so it is closed before its
        // command text changes.
        alteracao.close();
        // At most one alteration is taken: the last by law number among those whose vigini is
        // exactly 1 January of the exercise. One starting on another day is not matched.
        alteracao.setCommandText(
            QStringLiteral("select first 1 * from ppa_cadastro where modulo = 'ALT' and tipo_lanc = 'AL' "
                           "and vigini = ") +
            primeiroDiaSql(k) + QStringLiteral(" order by lei desc"));
        alteracao.open();
        alteracao.first();
        // Without an alteration, records 20 and 21 are left out and nothing is logged.
        if (!alteracao.eof())
            gravaLei(k, QStringLiteral("20"), QStringLiteral("21"), campo(alteracao, "LEI"),
                     data(alteracao, "DTLEI"), campo(alteracao, "VEICPUBL"),
                     dataOuZeros(k, data(alteracao, "DTPUBL")));
        alteracao.close();
        // Nothing else in the loop moves q, so a path that skipped this call would process the
        // same row again.
        k.Proximo_Registro();
    }
    q.close();
    // 310 is the 312 characters of the record less the 2 of its type; it has to follow any change
    // of field widths in gravaLei.
    k.Fechar_Arquivo(310);
}

// Writes one line per program, with the resources of its actions added up by plan year. Grouping
// also covers name and objective, so a program whose actions carried different names would come
// out on more than one line.
void Gera_PRO(ContextoGeracao& c) {
    GeraOrdax& k = c.kit;
    ds::ClientDataset& q = c.dm.CdsAux;
    k.NomeArquivo = QStringLiteral("PRO") + k.AnoExercicio;
    if (!k.Criar_Arquivo()) return;
    k.RegistroAtual = QStringLiteral("10 – Identificação do Arquivo dos Programas do PPA");
    // The objective is a single-value subquery, which fails if TABPROGRAMA returns two rows for a
    // program. GROUP BY counts columns by position: a new plain column must go before the sums and
    // be added to that list.
    k.Abre_Registro(
        QStringLiteral("SELECT A.PROGRAMA AS CODPROGRAMA, SUBSTRING(A.NOMEPROGRAMA FROM 1 FOR 50) "
                       "AS NOMEPROGRAMA, (SELECT SUBSTRING(G.OBJETIVO FROM 1 FOR 230) "
                       "FROM TABPROGRAMA G WHERE G.PROGRAMA = A.PROGRAMA) AS OBJETIVO") +
            somasAnos(QStringLiteral("ANO"), QStringLiteral("TOTRECURSOS")) + fromAcoes(k) +
            QStringLiteral("GROUP BY 1, 2, 3 ORDER BY 1, 2, 3"),
        q);
    while (!q.eof()) {
        // The objective is cut to 230 characters by the query but fills a field of 300. The widths
        // add up to 2 + 4 + 1 + 50 + 300 + 48 = 405.
        k.Grava_Linha(QStringLiteral("10") + k.Ret(N, campo(q, "CODPROGRAMA"), 4) +
                      k.Ret(S, QStringLiteral("1"), 1) + k.Ret(S, limpo(campo(q, "NOMEPROGRAMA")), 50) +
                      k.Ret(S, limpo(campo(q, "OBJETIVO")), 300) +
                      camposAnos(k, q, QStringLiteral("TOTRECURSOS")) + numeroLinha(k));
        k.Proximo_Registro();
    }
    q.close();
    // 403 is the record's 405 characters without the 2 of its type.
    k.Fechar_Arquivo(403);
}

namespace {

// The faults of one plan action that are checked before its record is written.
void checaAcao(ContextoGeracao& c, ds::ClientDataset& q) {
    GeraOrdax& k = c.kit;
    const QString programa = campo(q, "CODPROGRAMA");
    // The query splits PROJATIV into its first character and the next three, so 2001 is shown in
    // the messages as 2.001.
    const QString acao = campo(q, "NATUREZAACAO") + QStringLiteral(".") + campo(q, "NROPROJATIV");
    const QString programaAcao = QStringLiteral("Programa: ") + programa + QStringLiteral(" Ação: ") + acao;
    const QString resolverProjAtiv =
        QStringLiteral("Módulo PPA/LDO > Tabelas Auxiliares > Proj.Ativ. > Campo ");
    const QString resolverPortaria =
        QStringLiteral("Altere para um código válido conforme PORTARIA Nº 42, DE 14 DE ABRIL DE 1999.");
    const QString funcao = campo(q, "CODFUNCAO");
    const QString subfuncao = campo(q, "CODSUBFUNCAO");

    if (EstaVazio(campo(q, "CODORGAO")))
        k.Log(k.ArquivoTXT, QStringLiteral("Código do Órgão"),
              QStringLiteral("O código do órgão não pode ser vazio. Programa: ") + programa,
              QStringLiteral("ORDAX > Configurações > Entidade > Campo Órgão "), k.SequenciaLinha);
    if (EstaVazio(campo(q, "DESCACAODETALHADA")))
        k.Log(k.ArquivoTXT, QStringLiteral("Descrição Ação Detalhada"),
              QStringLiteral("A descrição da Ação Detalhada não pode ser vazio.  ") + programaAcao,
              resolverProjAtiv + QStringLiteral("Descrição"), k.SequenciaLinha);
    if (EstaVazio(campo(q, "DESCACAOREDUZIDA")))
        k.Log(k.ArquivoTXT, QStringLiteral("Descrição Ação Reduzida"),
              QStringLiteral("A descrição da ação reduzida não pode ser vazio.  ") + programaAcao,
              resolverProjAtiv + QStringLiteral("Indicador"), k.SequenciaLinha);
    // This is empty when the left join found no unit for the project's UNIDADE as well as when the
    // unit found has no NIVRA_COD.
    if (EstaVazio(campo(q, "UNIDADEMEDIDA")))
        k.Log(k.ArquivoTXT, QStringLiteral("Unidade Medida"),
              QStringLiteral("Referência inválida à Tabela de Unidade de Medida do TCE. ") + programaAcao,
              QStringLiteral("Definir em Módulo Contas > Cadastros Auxiliares > 12-Produtos > Unidade de "
                             "Medida de Produtos"),
              k.SequenciaLinha);
    const QString doPrograma = QStringLiteral(". Programa: ") + programa;
    // Only a code that is filled in is looked up; an empty function or subfunction passes through
    // here without a message.
    if (!EstaVazio(funcao)) comum::checaFuncao(c, funcao, doPrograma, resolverPortaria);
    if (!EstaVazio(subfuncao)) comum::checaSubFuncao(c, subfuncao, doPrograma, resolverPortaria);
}

// A negative resource of a plan year, logged against the first line.
void checaRecursos(GeraOrdax& k, ds::ClientDataset& q) {
    // Each year is tested on its own, so one action can log up to four messages. Zero passes, the
    // goals are not tested, and a negative amount still goes into the record.
    for (int n = 1; n <= 4; ++n) {
        const db::Decimal recurso = valorColuna(q, QStringLiteral("RECURSOS%1ANO").arg(n));
        if (recurso.isNegative())
            k.Log(k.ArquivoTXT, QStringLiteral("Valor Recursos do %1º Ano").arg(n),
                  QStringLiteral("O Valor do Recursos esta NEGATIVO (Valor: ") +
                      RetiraEspacos(FormataMascara(QStringLiteral("###.###.###.##0,00"), recurso)) +
                      QStringLiteral("). Programa: ") + campo(q, "CODPROGRAMA"),
                  QStringLiteral("Módulo PPA/LDO > Programas PPA > Ações"), 1);
    }
}

}  // namespace

// Writes one line per action of the plan and collects the same actions in c.registros. The order
// there matters: create the set, add every row, then save it once after the loop.
void Gera_AMP(ContextoGeracao& c) {
    GeraOrdax& k = c.kit;
    ds::ClientDataset& q = c.dm.CdsAux;
    k.NomeArquivo = QStringLiteral("AMP") + k.AnoExercicio;
    if (!k.Criar_Arquivo()) return;
    comum::checaOrgaoDuplicado(c);
    k.RegistroAtual = QStringLiteral("10 – Identificação do Arquivo das Ações e Metas do PPA");
    // Functions are compared as two-character text: '08' gives sphere 2, but '8' without its zero
    // would give 1. The eleven plain columns form the group, so rows alike in all of them become
    // one line with their goals and resources summed.
    k.Abre_Registro(
        QStringLiteral("SELECT A.PROGRAMA AS CODPROGRAMA, D.CODAUDESP AS CODORGAO, D.COD_UNID AS CODUNIDADE, "
                       "A.FUNCAO AS CODFUNCAO, A.SUBFUNCAO AS CODSUBFUNCAO, "
                       "SUBSTRING(A.PROJATIV FROM 1 FOR 1) AS NATUREZAACAO, "
                       "SUBSTRING(A.PROJATIV FROM 2 FOR 3) AS NROPROJATIV, "
                       "CASE WHEN A.FUNCAO IN ('08', '09', '10', '77') THEN '2' ELSE '1' END "
                       "AS ESFERAORCAMENTARIA, A.NOMEPROJATIV AS DESCACAODETALHADA, "
                       "SUBSTRING(E.INDICADOR FROM 1 FOR 30) AS DESCACAOREDUZIDA, "
                       "SUBSTRING(F.NIVRA_COD FROM 1 FOR 2) AS UNIDADEMEDIDA") +
            somasAnos(QStringLiteral("META"), QStringLiteral("METAS")) +
            somasAnos(QStringLiteral("ANO"), QStringLiteral("RECURSOS")) + fromAcoes(k) +
            QStringLiteral("GROUP BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 ORDER BY 1, 2, 3, 4, 5, 6, 7"),
        q);
    // With no actions the registry is neither created nor saved and AmpDspCarregado keeps its
    // earlier value, but the file is still closed normally.
    if (!q.isEmpty()) {
        RegistrosCruzados& r = c.registros;
        r.Cria_AMP_DSP();
        while (!q.eof()) {
            checaAcao(c, q);
            // Array positions count from 0 and plan years from 1, so recursos[0] holds
            // RECURSOS1ANO.
            std::array<db::Decimal, 4> recursos;
            for (int n = 0; n < 4; ++n)
                recursos[n] = valorColuna(q, QStringLiteral("RECURSOS%1ANO").arg(n + 1));
            // The registry receives the codes as the query returns them, without the padding given
            // to the fields of the line; a later comparison has to allow for that.
            r.Adiciona_Acao_AMP(campo(q, "CODPROGRAMA"), campo(q, "CODORGAO"), campo(q, "CODUNIDADE"),
                                campo(q, "CODFUNCAO"), campo(q, "CODSUBFUNCAO"), campo(q, "NATUREZAACAO"),
                                campo(q, "NROPROJATIV"), recursos[0], recursos[1], recursos[2], recursos[3]);
            checaRecursos(k, q);
            // The widths add up to 20 for type and codes, 200 + 60 for the descriptions, 2 for the
            // unit and 2 x 48 for goals and resources: 378 in all.
            k.Grava_Linha(QStringLiteral("10") + k.Ret(N, campo(q, "CODPROGRAMA"), 4) +
                          k.Ret(N, campo(q, "CODORGAO"), 2) + k.Ret(N, campo(q, "CODUNIDADE"), 2) +
                          k.Ret(N, campo(q, "CODFUNCAO"), 2) + k.Ret(N, campo(q, "CODSUBFUNCAO"), 3) +
                          k.Ret(N, campo(q, "NATUREZAACAO"), 1) + k.Ret(N, campo(q, "NROPROJATIV"), 3) +
                          k.Ret(N, campo(q, "ESFERAORCAMENTARIA"), 1) +
                          k.Ret(S, limpo(campo(q, "DESCACAODETALHADA")), 200) +
                          k.Ret(S, limpo(campo(q, "DESCACAOREDUZIDA")), 60) +
                          k.Ret(N, campo(q, "UNIDADEMEDIDA"), 2) + camposAnos(k, q, QStringLiteral("METAS")) +
                          camposAnos(k, q, QStringLiteral("RECURSOS")) + numeroLinha(k));
            // Set only once a line has been written, so the flag tells that at least one action
            // was both added to the registry and exported.
            k.AmpDspCarregado = true;
            k.Proximo_Registro();
        }
        r.Salva_AMP_DSP();
    }
    q.close();
    // 376 is the record's 378 characters without the 2 of its type.
    k.Fechar_Arquivo(376);
}
