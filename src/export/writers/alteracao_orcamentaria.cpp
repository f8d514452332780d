/*
 * Writes the AOC file of a month's budget changes: one record 10 per budget action, its changes as
 * records 11 and their sources of funds as records 12, then the laws as records 90 to 94. gera
 * drives the run and keeps the actions open in CdsAux while gravaAlteracoes reads changes from
 * CdsAux2 and sources from CdsAux4, so the three nested levels need separate datasets. The SQL
 * texts are built from shared condition fragments that rely on fixed table aliases, above all B
 * for the budget item. Change rows are numbered by sequencia_ across the whole file. Records are
 * laid out at 80 characters before the line number.
 */
#include "export/writers/alteracao_orcamentaria.h"

#include "common/routines.h"
#include "common/sql_filters.h"
#include "data/data_module.h"
#include "data/version_routines.h"
#include "export/escritores.h"
#include "export/gera_ordax.h"
#include "export/registros_cruzados.h"
#include "export/tabelas_tce.h"
#include "export/validadores_tce.h"
#include "export/writers/comum.h"
#include "export/writers/escrita.h"
#include "platform/dataset/client_dataset.h"

#include <QDir>
#include <QFile>

namespace {

using namespace escrita;

// Stands as a single value inside comparisons, so CADCLI has to give one row. With no row the
// value is NULL, the comparison is not true and the query finds nothing.
const QString kAnoExercicio = QStringLiteral("(SELECT CADCLI.MEXER FROM CADCLI)");
const QString kTipoDuplo = QStringLiteral("16");

const QString kCaption10 = QStringLiteral("10 - Detalhamento das Alterações Orçamentárias");
const QString kCaption11 =
    QStringLiteral("11 - Detalhamento das Alterações Orçamentárias por Elemento de Despesa");
const QString kCaption12 =
    QStringLiteral("12 - Detalhamento das Alterações Orçamentárias por Fonte de Recurso");

// The hidden filter's sub-functions as quoted constants: " and B.SUBFUNCAO IN ('122','123') ", or
// a single blank when it lists none.
QString filtroSubFuncao(const QString& lista) {
    QStringList itens;
    // Blank items are dropped and the others trimmed, so "122, ,123 " gives two constants. The
    // condition names B, which has to be the budget item in the query that receives it.
    for (const QString& item : lista.split(u','))
        if (!EstaVazio(item)) itens << TextoSql(item.trimmed());
    // The blank is needed: sqlAcoes puts this text straight between the month and "AND C.EMPRESA",
    // with no other space there.
    if (itens.isEmpty()) return QStringLiteral(" ");
    return QStringLiteral(" and B.SUBFUNCAO IN (") + itens.join(u',') + QStringLiteral(") ");
}

// The sum of Z.VALOR of the changes that `condicao` selects (Z the change, Y its item), 0 when none.
QString somaAlteracoes(const QString& condicao) {
    // Without COALESCE an action with no earlier change would give NULL, and adding NULL to the
    // appropriation would wipe out the whole balance.
    return QStringLiteral(
               "COALESCE((SELECT CAST(SUM(Z.VALOR) AS NUMERIC(14,2)) FROM DESALD Z "
               "INNER JOIN DESDIS Y ON Y.FICHA = Z.FICHA WHERE ") +
           condicao + QStringLiteral("), 0)");
}

// The appropriation of the items H that `condicao` selects, 0 when none.
QString somaDotacao(const QString& condicao) {
    return QStringLiteral("COALESCE((SELECT CAST(SUM(H.DOTAC) AS NUMERIC(14,2)) FROM DESDIS H WHERE ") +
           condicao + QStringLiteral("), 0)");
}

// Alias.col = B.col for each column: the item has the budget action (and element) of B.
QString mesmasColunas(const QString& alias, std::initializer_list<const char*> colunas) {
    // Each part begins with " AND ", so the result can only follow another condition. B belongs to
    // the outer query, which makes the sums depend on its current row.
    QString t;
    for (const char* c : colunas)
        t += QStringLiteral(" AND ") + alias + u'.' + QLatin1String(c) + QStringLiteral(" = B.") +
             QLatin1String(c);
    return t;
}

QString mesmaAcao(const QString& alias) {
    return mesmasColunas(alias, {"PROGRAMA", "ORGAO", "FUNCAO", "SUBFUNCAO", "PROJATIV"});
}

QString mesmoElemento(const QString& alias) {
    return mesmaAcao(alias) + mesmasColunas(alias, {"CATEGORIA", "GRUPO", "MODALIDADE", "ELEMENTO"});
}

// Group and code are compared as one joined text, the same form in which sqlFontes gives
// FONTERECURSO.
QString mesmaFonte(const QString& alias) {
    return QStringLiteral(" AND ") + alias + QStringLiteral(".FONGRUPO||") + alias +
           QStringLiteral(".FONCODIGO = B.FONGRUPO||B.FONCODIGO");
}

// These are inner joins, so a change without its item, its company or its decree row is not
// listed. The aliases A to D are used by the conditions of the queries that follow.
const QString kJuncoes = QStringLiteral(
    " FROM DESALD A INNER JOIN DESDIS B ON B.FICHA = A.FICHA "
    "INNER JOIN TABEMPRESA C ON C.EMPRESA = B.EMPRESA "
    "INNER JOIN CADDECRETO D ON D.DECRETO = A.DECRETO ");

// The budget action of one record 10.
struct Acao {
    // These are the item's own values and serve to find its changes again in later queries; orgao
    // is not what the record carries as its organ.
    QString programa, orgao, funcao, subfuncao, natureza, numero;
    QString campos;  // fields 2 to 8 as written (17 characters)
};

// One change (a record-11 row): fields 9 to 11 as written, shared by its records 11 and 12.
struct Alteracao {
    // Widths 6 + 8 + 3 give 17 characters. They are formatted once per change, so its records 11
    // and 12 carry the same element, date and number.
    QString elementoDataSequencia;
    db::Decimal valor, saldoAnterior, saldoAtual;
};

class EscritorAOC {
  public:
    // Entity and month are quoted once here, so the SQL builders insert them directly and must not
    // quote them again.
    explicit EscritorAOC(ContextoGeracao& c)
        : c_(c), k_(c.kit), entidade_(TextoSql(c.kit.EmpresaGeracao)), mes_(TextoSql(c.kit.MesReferencia)) {}

    void gera();

  private:
    QString sqlAcoes(const QString& filtro) const;
    QString sqlAlteracoes(const Acao& a) const;
    QString sqlFontes(const Acao& a, const QString& elemento, const QString& sequencia,
                      const QDate& data) const;
    void validaAcao(ds::ClientDataset& q);
    void registraChaves(const Acao& a);
    void gravaAlteracoes(const Acao& a);
    void grava11(const Acao& a, const Alteracao& alt, const QString& tipo, const db::Decimal& valor,
                 const db::Decimal& anterior, const db::Decimal& atual);
    void grava12(const Acao& a, const Alteracao& alt, const QString& tipo, const QString& fonte,
                 const db::Decimal& valor, const db::Decimal& anterior, const db::Decimal& atual);
    void gravaLeis();

    ContextoGeracao& c_;
    GeraOrdax& k_;
    const QString entidade_;  // quoted
    const QString mes_;       // quoted
    int sequencia_ = 0;       // change rows written so far in the file
};

void EscritorAOC::gera() {
    k_.NomeArquivo = QStringLiteral("AOC") + k_.MesAno;
    const QString filtro = filtroSubFuncao(c_.opcoes.edit1);
    // When the file cannot be created nothing has been opened yet, so there is nothing to close.
    if (!k_.Criar_Arquivo()) return;

    ds::ClientDataset& q = c_.dm.CdsAux;
    k_.RegistroAtual = kCaption10;
    k_.Abre_Registro(sqlAcoes(filtro), q);
    sequencia_ = 0;
    // Without a change in the month the file holds the trailer alone, laws included.
    const bool comAlteracoes = !q.isEmpty();
    while (!q.eof()) {
        validaAcao(q);
        // ORGAODESPESA is the organ of the budget item and narrows the change query. CODORGAO and
        // CODUNIDADE, written into the record below, come from the options instead.
        Acao a{campo(q, "CODPROGRAMA"),
               campo(q, "ORGAODESPESA"),
               campo(q, "CODFUNCAO"),
               campo(q, "CODSUBFUNCAO"),
               campo(q, "NATUREZAACAO"),
               campo(q, "NROPROJATIV"),
               {}};
        // The widths 4 + 2 + 2 + 2 + 3 + 1 + 3 make the 17 characters that records 11 and 12
        // repeat, so a width changed here moves the later fields in those records too.
        a.campos = k_.Ret(N, a.programa, 4) + k_.Ret(N, campo(q, "CODORGAO"), 2) +
                   k_.Ret(N, campo(q, "CODUNIDADE"), 2) + k_.Ret(N, a.funcao, 2) + k_.Ret(N, a.subfuncao, 3) +
                   k_.Ret(N, a.natureza, 1) + k_.Ret(N, a.numero, 3);
        // Both balances are written without their sign. The parts add up to 2 + 17 + 13 + 13 + 35
        // = 80 characters, and the line number follows.
        k_.Grava_Linha(QStringLiteral("10") + a.campos + k_.Ret(V, valor(q, "VLSALDOANT").abs(), 13) +
                       k_.Ret(V, valor(q, "VLSALDOATUAL").abs(), 13) + k_.Ret(S, QString(), 35) +
                       numeroLinha(k_));
        // Runs after Grava_Linha because the keys refer to the record 10 that was just written.
        if (c_.opcoes.gerarPlanoConta) registraChaves(a);
        k_.UltimaLinha.clear();
        gravaAlteracoes(a);
        // The loop has no q.next() of its own; this call has to move on to the next action, or the
        // loop would not end.
        k_.Proximo_Registro();
    }
    q.close();
    if (comAlteracoes) gravaLeis();
    k_.Fechar_Arquivo(78);
}

// One row per budget action with changes in the month. The balances take the appropriation of all
// the entity's items of the action once, plus its changes before (up to) the month.
QString EscritorAOC::sqlAcoes(const QString& filtro) const {
    const QString dotacao = somaDotacao(QStringLiteral("H.EMPRESA = ") + entidade_ + mesmaAcao("H"));
    // The same sum serves both balances, with "<" for the months before and "<=" for those up to
    // this one. With an appropriation of 1000, +200 in January and -50 in February, February gets
    // 1000 + 200 = 1200 before and 1000 + 150 = 1150 after.
    auto alteracoes = [&](const char* comparacao) {
        return somaAlteracoes(QStringLiteral("EXTRACT(MONTH FROM Z.DTLAN) ") + QLatin1String(comparacao) +
                              u' ' + mes_ + QStringLiteral(" AND Y.EMPRESA = ") + entidade_ +
                              QStringLiteral(" AND EXTRACT(YEAR FROM Z.DTLAN) = ") + kAnoExercicio +
                              mesmaAcao("Y"));
    };
    // PROJATIV is split by position: 2001 gives nature 2 and number 001. The balance subselects
    // refer only to columns of B that are in the GROUP BY; a column added to mesmaAcao has to be
    // added there as well. As ORGAO is one of them, an action shared by two organs gives two rows.
    return QStringLiteral("SELECT B.PROGRAMA AS CODPROGRAMA, ") + TextoSql(c_.opcoes.orgao) +
           QStringLiteral(" AS CODORGAO, ") + TextoSql(c_.opcoes.unidade) +
           QStringLiteral(
               " AS CodUnidade, B.FUNCAO AS CODFUNCAO, B.SUBFUNCAO AS CODSUBFUNCAO, "
               "CAST(SUBSTRING(B.PROJATIV FROM 1 FOR 1) AS VARCHAR(1)) AS NATUREZAACAO, "
               "CAST(SUBSTRING(B.PROJATIV FROM 2 FOR 3) AS VARCHAR(3)) AS NROPROJATIV, "
               "B.ORGAO AS ORGAODESPESA, ") +
           dotacao + QStringLiteral(" + ") + alteracoes("<") + QStringLiteral(" AS VLSALDOANT, ") + dotacao +
           QStringLiteral(" + ") + alteracoes("<=") + QStringLiteral(" AS VLSALDOATUAL") + kJuncoes +
           QStringLiteral("WHERE EXTRACT(MONTH FROM A.DTLAN) = ") + mes_ + filtro +
           QStringLiteral("AND C.EMPRESA = ") + entidade_ +
           QStringLiteral(" AND EXTRACT(YEAR FROM A.DTLAN) = ") + kAnoExercicio +
           QStringLiteral(
               " GROUP BY B.PROGRAMA, B.ORGAO, B.FUNCAO, B.SUBFUNCAO, B.PROJATIV "
               "ORDER BY B.PROGRAMA, B.ORGAO, B.FUNCAO, B.SUBFUNCAO, B.PROJATIV");
}

// Record-10 checks, logged on the line the record will carry.
void EscritorAOC::validaAcao(ds::ClientDataset& q) {
    const QString orgao = campo(q, "CODORGAO");
    const QString funcao = campo(q, "CODFUNCAO");
    const QString subfuncao = campo(q, "CODSUBFUNCAO");
    if (EstaVazio(orgao)) comum::logOrgaoVazio(k_, k_.SequenciaLinha);
    // Function and sub-function are looked up only when filled; of the three fields, only the
    // organ has a message for being blank.
    if (!EstaVazio(funcao)) comum::checaFuncao(c_, funcao);
    if (!EstaVazio(subfuncao)) comum::checaSubFuncao(c_, subfuncao);
}

// Keys the month's change entries of the action to the record 10 just written ("03" + 19
// characters) for the LNC file.
void EscritorAOC::registraChaves(const Acao& a) {
    // Needs a dataset of its own, because gera still stands on the action's row in CdsAux.
    ds::ClientDataset& d = c_.dm.CdsGerarLnc2;
    d.close();
    d.setCommandText(
        QStringLiteral("SELECT DesAld.NLanc, DesDis.Programa, DesDis.Orgao, DesDis.Unidade, DesDis.Funcao, "
                       "DesDis.SubFuncao, DesDis.ProjAtiv FROM DesAld "
                       "INNER JOIN DesDis ON DesDis.Ficha = DesAld.Ficha "
                       "WHERE EXTRACT(MONTH FROM DesAld.DtLan) = ") +
        mes_ + QStringLiteral(" AND EXTRACT(YEAR FROM DesAld.DtLan) = ") + kAnoExercicio +
        QStringLiteral(" AND DesDis.Programa = ") + TextoSql(a.programa) +
        QStringLiteral(" AND DesDis.Funcao = ") + TextoSql(a.funcao) +
        QStringLiteral(" AND DesDis.Subfuncao = ") + TextoSql(a.subfuncao) +
        QStringLiteral(" AND SUBSTRING(DesDis.ProjAtiv FROM 1 FOR 1) = ") + TextoSql(a.natureza) +
        QStringLiteral(" AND SUBSTRING(DesDis.ProjAtiv FROM 2 FOR 4) = ") + TextoSql(a.numero));
    d.open();
    // Each entry is registered through a text condition on its NLANC, so an action with three
    // entries gives three keys to the same record.
    for (d.first(); !d.eof(); d.next())
        c_.registros.GravaLNC(QStringLiteral(" DesAld = ") + TextoSql(campo(d, "NLANC")),
                              QStringLiteral("03"), QStringLiteral("19"));
    d.close();
}

// The action's changes of the month in the organ of its record 10 (so that an action shared by two
// organs lists each change once), one row per entry in date and entry order. The balances are
// those of the item's element before and after the entry.
QString EscritorAOC::sqlAlteracoes(const Acao& a) const {
    const QString dotacao = somaDotacao(QStringLiteral("H.EMPRESA = ") + entidade_ + mesmoElemento("H"));
    // Here the balance follows entry numbers, not dates. With an appropriation of 1000, entry 5 of
    // +200 and entry 8 of -50, entry 8 gets 1200 before and 1150 after.
    auto alteracoes = [&](const char* comparacao) {
        return somaAlteracoes(QStringLiteral("Y.EMPRESA = ") + entidade_ + QStringLiteral(" AND Z.NLANC ") +
                              QLatin1String(comparacao) + QStringLiteral(" A.NLANC") + mesmoElemento("Y"));
    };
    // The amount is made positive by ABS, so whether a change added or took away shows only in the
    // two balances.
    return QStringLiteral(
               "SELECT B.CATEGORIA||B.GRUPO||B.MODALIDADE||B.ELEMENTO AS ELEMENTODESPESA, "
               "A.DTLAN AS DTALTERACAO, "
               "CAST(SUBSTRING(A.TIPO_MS FROM 1 FOR 2) AS VARCHAR(2)) AS TIPOALTERACAO, "
               "A.NLANC AS SEQUENCIA, ABS(CAST(SUM(A.VALOR) AS NUMERIC(14,2))) AS VLALTERACAO, ") +
           dotacao + QStringLiteral(" + ") + alteracoes("<") + QStringLiteral(" AS VLSALDOANT, ") + dotacao +
           QStringLiteral(" + ") + alteracoes("<=") + QStringLiteral(" AS VLSALDOATUAL") + kJuncoes +
           QStringLiteral("WHERE EXTRACT(MONTH FROM A.DTLAN) = ") + mes_ +
           QStringLiteral(" AND EXTRACT(YEAR FROM A.DTLAN) = ") + kAnoExercicio +
           QStringLiteral(" AND C.EMPRESA = ") + entidade_ + QStringLiteral(" AND B.PROGRAMA = ") +
           TextoSql(a.programa) + QStringLiteral(" AND COALESCE(B.ORGAO, '') = ") + TextoSql(a.orgao) +
           QStringLiteral(" AND B.FUNCAO = ") + TextoSql(a.funcao) + QStringLiteral(" AND B.SUBFUNCAO = ") +
           TextoSql(a.subfuncao) + QStringLiteral(" AND SUBSTRING(B.PROJATIV FROM 1 FOR 1) = ") +
           TextoSql(a.natureza) + QStringLiteral(" AND SUBSTRING(B.PROJATIV FROM 2 FOR 3) = ") +
           TextoSql(a.numero) +
           QStringLiteral(
               " GROUP BY B.PROGRAMA, B.ORGAO, B.FUNCAO, B.SUBFUNCAO, B.PROJATIV, A.TIPO_MS, "
               "B.CATEGORIA, B.GRUPO, B.MODALIDADE, B.ELEMENTO, A.DTLAN, A.IE, B.CREDITO, A.NLANC "
               "ORDER BY A.DTLAN, A.NLANC");
}

// The sources of funds of one change, with the balances of the element in that source.
QString EscritorAOC::sqlFontes(const Acao& a, const QString& elemento, const QString& sequencia,
                               const QDate& data) const {
    const QString seq = TextoSql(sequencia);
    const QString dotacao =
        somaDotacao(QStringLiteral("H.EMPRESA = ") + entidade_ + mesmoElemento("H") + mesmaFonte("H"));
    // Works like the balance of sqlAlteracoes, but compares with the given entry number instead of
    // A.NLANC and counts only items with the same source as B.
    auto alteracoes = [&](const char* comparacao) {
        return somaAlteracoes(QStringLiteral("Y.EMPRESA = ") + entidade_ + QStringLiteral(" AND Z.NLANC ") +
                              QLatin1String(comparacao) + u' ' + seq + mesmoElemento("Y") + mesmaFonte("Y"));
    };
    // Grouping is by the source alone. The balance subselects refer to columns of B outside that
    // group, so they have to stay inside SUM for the query to be valid.
    return QStringLiteral(
               "SELECT B.FONGRUPO||B.FONCODIGO AS FONTERECURSO, "
               "ABS(CAST(SUM(A.VALOR) AS NUMERIC(14,2))) AS VLALTERACAO, SUM(") +
           dotacao + QStringLiteral(" + ") + alteracoes("<") + QStringLiteral(") AS VLSALDOANT, SUM(") +
           dotacao + QStringLiteral(" + ") + alteracoes("<=") + QStringLiteral(") AS VLSALDOATUAL") +
           kJuncoes + QStringLiteral("WHERE EXTRACT(MONTH FROM A.DTLAN) = ") + mes_ +
           QStringLiteral(" AND A.NLANC = ") + seq + QStringLiteral(" AND EXTRACT(YEAR FROM A.DTLAN) = ") +
           kAnoExercicio + QStringLiteral(" AND C.EMPRESA = ") + entidade_ +
           QStringLiteral(" AND B.PROGRAMA = ") + TextoSql(a.programa) + QStringLiteral(" AND B.FUNCAO = ") +
           TextoSql(a.funcao) + QStringLiteral(" AND B.SUBFUNCAO = ") + TextoSql(a.subfuncao) +
           QStringLiteral(" AND SUBSTRING(B.PROJATIV FROM 1 FOR 1) = ") + TextoSql(a.natureza) +
           QStringLiteral(" AND SUBSTRING(B.PROJATIV FROM 2 FOR 3) = ") + TextoSql(a.numero) +
           QStringLiteral(" AND B.CATEGORIA||B.GRUPO||B.MODALIDADE||B.ELEMENTO = ") + TextoSql(elemento) +
           QStringLiteral(" AND A.DTLAN = ") + TextoSql(data.toString(QStringLiteral("dd.MM.yyyy"))) +
           QStringLiteral(" GROUP BY 1");
}

// Kind and amounts are passed apart from alt because a change of kind 16 is written with zeros and
// then under another kind. The widths 2 + 17 + 17 + 2 + 13 + 13 + 13 + 3 give 80.
void EscritorAOC::grava11(const Acao& a, const Alteracao& alt, const QString& tipo, const db::Decimal& valor,
                          const db::Decimal& anterior, const db::Decimal& atual) {
    k_.RegistroAtual = kCaption11;
    k_.Grava_Linha(QStringLiteral("11") + a.campos + alt.elementoDataSequencia + k_.Ret(N, tipo, 2) +
                   k_.Ret(V, valor, 13) + k_.Ret(V, anterior, 13) + k_.Ret(V, atual, 13) +
                   k_.Ret(S, QString(), 3) + numeroLinha(k_));
}

void EscritorAOC::grava12(const Acao& a, const Alteracao& alt, const QString& tipo, const QString& fonte,
                          const db::Decimal& valor, const db::Decimal& anterior, const db::Decimal& atual) {
    // Set on each call, since records 11 and 12 can alternate within one change. The source takes
    // the three places that are blank at the end of record 11, which keeps the length at 80.
    k_.RegistroAtual = kCaption12;
    k_.Grava_Linha(QStringLiteral("12") + a.campos + alt.elementoDataSequencia + k_.Ret(N, tipo, 2) +
                   k_.Ret(N, fonte, 3) + k_.Ret(V, valor, 13) + k_.Ret(V, anterior, 13) +
                   k_.Ret(V, atual, 13) + numeroLinha(k_));
}

// Records 11 and 12 of one action. A change of kind 16 is written with zero amounts and then, per
// source, again as kind 01 with its amounts.
void EscritorAOC::gravaAlteracoes(const Acao& a) {
    ds::ClientDataset& q = c_.dm.CdsAux2;
    ds::ClientDataset& fontes = c_.dm.CdsAux4;
    const db::Decimal zero;
    k_.RegistroAtual = kCaption11;
    k_.Abre_Registro(sqlAlteracoes(a), q);
    for (; !q.eof(); q.next()) {
        // Counted once per change row and not restarted for the next action. The extra records of
        // kind 16 share the number of their change, because they reuse alt.
        ++sequencia_;
        const QString elemento = campo(q, "ELEMENTODESPESA");
        const QDate dataAlteracao = data(q, "DTALTERACAO");
        const QString tipo = campo(q, "TIPOALTERACAO");
        const bool duplo = tipo == kTipoDuplo;
        const Alteracao alt{k_.Ret(N, elemento, 6) + k_.Ret(DSBarra, dataAlteracao, 8) +
                                k_.Ret(N, QString::number(sequencia_), 3),
                            valor(q, "VLALTERACAO"), valor(q, "VLSALDOANT"), valor(q, "VLSALDOATUAL")};
        if (duplo)
            grava11(a, alt, tipo, zero, zero, zero);
        else
            grava11(a, alt, tipo, alt.valor, alt.saldoAnterior, alt.saldoAtual);

        k_.RegistroAtual = kCaption12;
        // SEQUENCIA is the entry's NLANC, which ties the sources to this one change; it is not the
        // running number written into the record.
        k_.Abre_Registro(sqlFontes(a, elemento, campo(q, "SEQUENCIA"), dataAlteracao), fontes);
        for (; !fontes.eof(); fontes.next()) {
            const QString fonte = campo(fontes, "FONTERECURSO");
            const db::Decimal vl = valor(fontes, "VLALTERACAO");
            const db::Decimal anterior = valor(fontes, "VLSALDOANT");
            const db::Decimal atual = valor(fontes, "VLSALDOATUAL");
            // In the plain case the record 11 is already written, so each source adds just one
            // record 12 with its own amounts.
            if (!duplo) {
                grava12(a, alt, tipo, fonte, vl, anterior, atual);
                continue;
            }
            // For kind 16 with one source the lines come out as 11 kind 16 with zeros, 12 kind 16
            // with zeros, 11 kind 01 with the change's amounts and 12 kind 01 with the source's
            // amounts. This order depends on the calls below.
            const QString tipoSimples = QStringLiteral("01");
            grava12(a, alt, tipo, fonte, zero, zero, zero);
            grava11(a, alt, tipoSimples, alt.valor, alt.saldoAnterior, alt.saldoAtual);
            grava12(a, alt, tipoSimples, fonte, vl, anterior, atual);
        }
        fontes.close();
    }
    q.close();
}

// ---- laws

struct TipoLei {
    // One row of this table drives the whole handling of a law record: query, messages, document
    // name and amount.
    const char* registro;       // record type
    const char16_t* caption;    // RegistroAtual
    const char* prefixo;        // of the law document's name
    const char16_t* campo;      // ARQUIVO of the code check
    const char16_t* descricao;  // DESCRICAO of the code check, before the law
    const char16_t* nome;       // the document's and the law's name in the advertence
    const char* valor;          // amount column, empty for none
};

// The order here is the order in the file. The amount column has to match the alias that sqlLeis
// gives for the same record; 93 has none and takes a branch that does not read it. A new record
// type also needs its own branch in sqlLeis, whose last one takes whatever is not 90 to 93.
constexpr TipoLei kLeis[] = {
    {"90", u"90 - Registro da Lei de Suplementação", "SUP", u"Lei da Suplementação/Remanejamento",
     u"O Numero da Lei da Suplementação/Remanejamento (Lei: ", u"Suplementação", "VLAUTORIZADO"},
    {"91", u"91 - Registro da Lei de Crédito Especial", "ESP", u"Lei do Credito Especial",
     u"O Numero da Lei do Credito Especial (Lei: ", u"Credito Especial", "VLAUTORIZADO"},
    {"92", u"92 – Registro da Lei para Realocação de Recursos", "REA", u"Lei do Realocação de Recursos",
     u"O Numero da Lei da Realocação de Recursos (Lei: ", u"Realocação de Recursos", "VLREALOCREC"},
    {"93", u"93 – Registro da Lei de Alteração do PPA", "PPA", u"Lei de Alteração do PPA",
     u"O Numero da Lei de Alteração do PPA (Lei: ", u"Alteração do PPA", ""},
    {"94", u"94 – Registro dos Decretos de Abertura de Créditos Adicionais", "DEC",
     u"Lei de Abertura de Créditos Adicionais", u"O Numero da Lei de Abertura de Créditos Adicionais (Lei: ",
     u"Abertura de Créditos Adicionais", "VLDECRETO"},
};

const QString kMascaraLei =
    QStringLiteral(" esta inválido. Mascara Padrão \"LLLLAA\" (LLLL = Numero da Lei, AA = Ano da Lei)");
const QString kResolverLei =
    QStringLiteral("Contas > Despesas > Manutenção de Dotação > Suplementação ou Remanejamento ");

// The laws of the decrees dated in the month that moved the entity's items, with the conditions
// of each kind. Each decree counts once: the amount of a law is the sum of its decrees' positive
// changes.
QString sqlLeis(const QString& registro, const QString& entidade, const QString& mes) {
    // These laws come from the PPA register by the month and year of DTINIALT; the entity plays no
    // part in the selection.
    if (registro == QLatin1String("93"))
        return QStringLiteral(
                   "SELECT DISTINCT A.LEI, A.DTLEI AS DataLei FROM PPA_CADASTRO A "
                   "WHERE A.MODULO = 'ALT' AND A.TIPO_LANC = 'AL' "
                   "AND EXTRACT(MONTH FROM A.DTINIALT) = ") +
               mes + QStringLiteral(" AND EXTRACT(YEAR FROM A.DTINIALT) = ") + kAnoExercicio +
               QStringLiteral(" ORDER BY A.LEI DESC");

    // Leaves out the law held in PARAMORC. That subselect has to give one filled value: against
    // NULL the comparison is not true and no law would be selected.
    const QString paramorc = QStringLiteral(" AND A.LEI <> (SELECT PARAMORC.LEI FROM PARAMORC)");
    QString condicoes;
    QString coluna;
    // Decides whether the decrees of one law are added up. Records 90 and 92 do so: decrees of 300
    // and 200 under one law give a single row of 500. Records 91 and 94 keep one row for each
    // distinct law, date and amount.
    bool somaPorLei = true;
    if (registro == QLatin1String("90")) {
        // In SQL a NULL compared with <> is not true, so this needs a filled CREDITO other than
        // 'RE'. The other kinds name NULL as accepted.
        condicoes = paramorc + QStringLiteral(" AND C.DOTAC > 0 AND (C.CREDITO <> 'RE')");
        coluna = QStringLiteral("VLAUTORIZADO");
    } else if (registro == QLatin1String("91")) {
        condicoes = QStringLiteral(" AND C.DOTAC = 0 AND ((C.CREDITO IS NULL) OR (C.CREDITO = 'ES'))");
        coluna = QStringLiteral("VLAUTORIZADO");
        somaPorLei = false;
    } else if (registro == QLatin1String("92")) {
        condicoes = paramorc + QStringLiteral(" AND ((C.CREDITO IS NULL) OR (C.CREDITO = 'RE'))");
        coluna = QStringLiteral("VLREALOCREC");
    } else {
        condicoes =
            paramorc + QStringLiteral(" AND C.DOTAC = 0 AND ((C.CREDITO IS NULL) OR (C.CREDITO = 'DEC'))");
        coluna = QStringLiteral("VLDECRETO");
        somaPorLei = false;
    }
    // DISTINCT is needed because the joins give one row per change. The decree number is part of
    // it when amounts are added up, or two decrees of 300 under one law would merge and give 300
    // instead of 600. Only positive changes count, so a decree that moves 500 from one item to
    // another gives 500, not 0.
    const QString decretos = QStringLiteral("SELECT DISTINCT ") +
                             (somaPorLei ? QStringLiteral("A.DECRETO, ") : QString()) +
                             QStringLiteral(
                                 "A.LEI, A.DTLEI AS DATALEI, "
                                 "COALESCE((SELECT CAST(SUM(Z.VALOR) AS NUMERIC(14,2)) FROM DESALD Z "
                                 "WHERE Z.DECRETO = A.DECRETO AND Z.VALOR > 0), 0) AS ") +
                             coluna +
                             QStringLiteral(
                                 " FROM CADDECRETO A INNER JOIN DESALD B ON B.DECRETO = A.DECRETO "
                                 "INNER JOIN DESDIS C ON C.FICHA = B.FICHA WHERE A.LEI IS NOT NULL") +
                             condicoes + QStringLiteral(" AND C.EMPRESA = ") + entidade +
                             QStringLiteral(" AND EXTRACT(MONTH FROM A.DTLAN) = ") + mes;
    if (!somaPorLei) return decretos + QStringLiteral(" ORDER BY 1, 2, 3");
    return QStringLiteral("SELECT L.LEI, L.DATALEI, SUM(L.") + coluna + QStringLiteral(") AS ") + coluna +
           QStringLiteral(" FROM (") + decretos +
           QStringLiteral(") L GROUP BY L.LEI, L.DATALEI ORDER BY 1, 2");
}

void EscritorAOC::gravaLeis() {
    // Developer marker: missing law documents are created as placeholders.
    const bool depuracao =
        !c_.registros.PastaPrograma.isEmpty() &&
        QFile::exists(QDir(c_.registros.PastaPrograma).filePath(QStringLiteral("velbraundebug.crc")));
    for (const TipoLei& t : kLeis) {
        const QString registro = QLatin1String(t.registro);
        const bool opcional = registro == QLatin1String("91") || registro == QLatin1String("92") ||
                              registro == QLatin1String("93");
        // Records 90 and 94 are always tried; the three between them depend on one option,
        // although its name mentions only 93.
        if (opcional && !c_.opcoes.fazReg93) continue;
        ds::ClientDataset& q = registro == QLatin1String("90") ? c_.dm.CdsAux5 : c_.dm.CdsAux6;
        k_.RegistroAtual = QString::fromUtf16(t.caption);
        k_.Abre_Registro(sqlLeis(registro, entidade_, mes_), q);
        for (; !q.eof(); q.next()) {
            const QString lei = campo(q, "LEI");
            const QDate dataLei = data(q, "DATALEI");
            // The code is built from up to four digits of the law and two of the year: law 1234
            // dated 05/03/2014 gives 123414, since position 8 of the date text starts the 14.
            // Without a valid date only the law part remains, which the length check below
            // catches.
            const QString codigo =
                CompletaZeros(SoNumeros(lei).left(4), 4) +
                (dataLei.isValid() ? dataLei.toString(QStringLiteral("dd/MM/yyyy")).mid(8, 2) : QString());
            // From here to the end of the loop body this text hides the function data(), so the
            // law's date has to be read before it.
            const QString data = dataLei.isValid() ? k_.Ret(DSBarra, dataLei, 8) : QStringLiteral("00000000");
            // A short code is only logged; the record is still written, except for the undated 91
            // handled next.
            if (codigo.size() < 6)
                k_.Log(k_.ArquivoTXT, QString::fromUtf16(t.campo),
                       QString::fromUtf16(t.descricao) + lei + kMascaraLei, kResolverLei, 1);
            // For a special credit law a missing date also drops the record. The other kinds go
            // out with eight zeros as their date.
            if (registro == QLatin1String("91") && data == QLatin1String("00000000")) {
                k_.Log(k_.ArquivoTXT, QStringLiteral("Lei do Credito Especial"),
                       QStringLiteral("A Data da Lei do Credito Especial (Lei: ") + lei + kMascaraLei,
                       kResolverLei, 1);
                continue;
            }

            // Prefix and code make the name, so a record 90 for code 123414 looks for
            // SUP123414.doc.
            const QString documento = QLatin1String(t.prefixo) + codigo;
            const QString arquivoLei = documento + QStringLiteral(".doc");
            QString achado = k_.LocalizaDocumento(arquivoLei);
            bool existe = !achado.isEmpty();
            // With the marker present, a document that was not found is written into the output
            // folder. A result other than 0 leaves existe false, so the warning below still
            // appears.
            if (!existe && depuracao) {
                achado = k_.PastaArquivos + arquivoLei;
                existe = k_.GravaDocumento(arquivoLei, "Teste") == 0;
            }
            if (existe) k_.AnexaDocumento(achado);
            // A missing document gives a warning and nothing more; the law's record is written in
            // either case.
            if (!existe) {
                const QString nome = QString::fromUtf16(t.nome);
                k_.LogAdvertencia = true;
                k_.Log(
                    k_.ArquivoTXT,
                    QStringLiteral("Arquivo \"") + documento + QStringLiteral(".DOC\" da ") + nome,
                    QStringLiteral("Deve-se apresentar juntamente com estes arquivos os textos das leis que "
                                   "traduzam a Lei de ") +
                        nome + u'.',
                    QStringLiteral("O Vinculo deste arquivo deve ser feito manualmente pelo usuário."),
                    k_.SequenciaLinha);
            }

            k_.RegistroAtual = QString::fromUtf16(t.caption);
            // All three layouts come to 80 characters: 2 + 6 + 8 + 64 for record 93, 2 + 6 + 8 +
            // 13 + 1 + 50 for 94 and 2 + 6 + 8 + 13 + 51 for the others.
            QString linha = registro + k_.Ret(N, codigo, 6) + data;
            if (registro == QLatin1String("93")) {
                linha += k_.Ret(S, QString(), 64);
            } else {
                linha += k_.Ret(V, valor(q, t.valor), 13);
                if (registro == QLatin1String("94"))
                    linha += k_.Ret(S, QStringLiteral("1"), 1) + k_.Ret(S, QString(), 50);
                else
                    linha += k_.Ret(S, QString(), 51);
            }
            k_.Grava_Linha(linha + numeroLinha(k_));
        }
        q.close();
    }
}

}  // namespace

void Gera_AOC(ContextoGeracao& c) {
    // The writer lives for this one call, so no counter or quoted value carries over to the next
    // file.
    EscritorAOC(c).gera();
}
