/*
 * Computes the allocation of carried commitments and matches registered or typed allocations
 * against it. Expressao and OrigemEmpenhos supply the SQL, whose rows carry "YY" in place of the
 * unit; Completa fills that in, and Corresponde then compares the result with the text of a
 * liquidation. LiquidacoesSemEmpenho lists stored values that match nothing, and LeDotacaoDigitada
 * applies the same comparison to typed text. Both run their queries through the caller's dataset,
 * so its earlier command text and rows are lost.
 */
#include "export/dotacao_restos.h"

#include "common/routines.h"
#include "common/sql_filters.h"
#include "data/version_routines.h"
#include "platform/dataset/client_dataset.h"

#include <algorithm>
#include <map>
#include <set>

namespace dotacao_restos {

const QString kFormato = QStringLiteral(
    "programa, unidade, função, subfunção, ação e natureza, 23 algarismos, como "
    "0002.01.04.122.2003.33903600, ou a funcional e a natureza do empenho, como "
    "04.122.0002.2003 3.3.90.36.00");

namespace {

constexpr int kTamanho = 23;
constexpr int kTamanhoFuncional = 21;  // without the unit

QString campoTexto(ds::ClientDataset& d, const char* nome) {
    return d.fieldByName(QString::fromLatin1(nome)).asString();
}

// The characters of an allocation without the separators a clerk types between its parts.
QString semSeparadores(const QString& t) {
    QString r;
    for (const QChar c : t)
        if (c != u'.' && c != u' ' && c != u'-' && c != u'/' && c != u',' && c != u'\t') r += c;
    return r;
}

// The allocation as the file's 23 positions hold it.
QString comoNoArquivo(const QString& dotacao) {
    const QString s = semSeparadores(dotacao);
    return s.size() < kTamanho ? QString(kTamanho - s.size(), u'0') + s : s;
}

// The functional classification followed by the category: function, subfunction, program,
// action and category of an allocation of 23 characters.
QString funcional(const QString& dotacao) {
    // Needs exactly 23 characters, as the offsets are fixed: "00020104122200333903600" loses its
    // unit "01" and becomes "041220002200333903600", 21 characters.
    return dotacao.mid(6, 2) + dotacao.mid(8, 3) + dotacao.left(4) + dotacao.mid(11, 4) + dotacao.mid(15);
}

// The unit the export window takes from the entity's settings.
QString unidadeEntidade(ds::ClientDataset& aux) {
    return CompletaZeros(RetiraEspacos(campoTexto(aux, "COD_UNID")), 2);
}

}  // namespace

QString Expressao(bool dotacao2012) {
    // The 2014 limit is tested for each row, so with the flag on later commitments still take
    // CATEC_ANT. Coalesce falls back to CATEC_ANT when CATEC_ANT2 is null.
    const QString categoria =
        dotacao2012 ? QStringLiteral(
                          "case when EXTRACT(YEAR FROM B.DATAE) <= 2014 then "
                          "SUBSTRING(REPLACE(Coalesce(B.CATEC_ANT2, B.CATEC_ANT), '.', '') FROM 1 FOR 8) "
                          "else REPLACE(B.CATEC_ANT, '.', '') end")
                    : QStringLiteral("REPLACE(B.CATEC_ANT, '.', '')");
    // SQL positions count from 1, and 3, 7 and 12 are skipped: from "04.122.0002.2003" come
    // program "0002", function "04", subfunction "122" and action "2003", giving "0002YY041222003"
    // before the category. A null part makes the whole concatenation null.
    return QStringLiteral(
               "SUBSTRING(B.CFPRO_ANT FROM 8 FOR 4) || 'YY' || SUBSTRING(B.CFPRO_ANT FROM 1 FOR 2) || "
               "SUBSTRING(B.CFPRO_ANT FROM 4 FOR 3) || SUBSTRING(B.CFPRO_ANT FROM 13 FOR 1) || "
               "SUBSTRING(B.CFPRO_ANT FROM 14 FOR 3) || ") +
           categoria;
}

QString OrigemEmpenhos(const QString& empresa) {
    // The value of empresa goes in as it is, so callers pass it through TextoSql first. The text
    // ends inside the WHERE, which lets a caller append further AND conditions. The joins may
    // repeat a commitment, hence the DISTINCT in the queries built on it.
    return QStringLiteral(
               "FROM despes b "
               "INNER JOIN desdis c ON c.ficha = b.ficha "
               "INNER JOIN TabEmpresa d ON d.empresa = c.empresa "
               "INNER JOIN desfor e ON e.codif = b.codif "
               "WHERE c.balco LIKE '3211%' AND C.EMPRESA = ") +
           empresa +
           QStringLiteral(
               " AND CAST(b.vadem AS NUMERIC(14,2)) > 0 AND EXTRACT(YEAR FROM b.datae) < "
               "(SELECT CADCLI.mexer FROM cadcli)");
}

QString Completa(const QString& expressao, const QString& codUniMs, const QString& unidade) {
    if (EstaVazio(expressao)) return QStringLiteral("0");
    QString dotacao = expressao;
    const qsizetype yy = dotacao.indexOf(QLatin1String("YY"));
    // The commitment's own unit wins over the fallback: "0002YY041222003" with unit "1" becomes
    // "000201041222003".
    if (yy >= 0) dotacao.replace(yy, 2, CompletaZeros(EstaVazio(codUniMs) ? unidade : codUniMs, 2));
    return dotacao;
}

bool Corresponde(const QString& registrada, const QString& dotacao) {
    const QString r = semSeparadores(registrada);
    const QString d = semSeparadores(dotacao);
    if (r == d) return true;
    // Only the computed side is zero-filled: a registered text of 23 zeros matches "0", but a
    // registered text short of 23 characters does not gain zeros.
    if (r.size() == kTamanho && r == comoNoArquivo(dotacao)) return true;
    // The functional form carries no unit, so it matches allocations that differ in the unit
    // alone. Both lengths are checked because funcional cuts at fixed offsets.
    return r.size() == kTamanhoFuncional && d.size() == kTamanho && r == funcional(d);
}

QString Legivel(const QString& dotacao) {
    if (dotacao.size() != kTamanho) return dotacao;
    return dotacao.left(4) + u'.' + dotacao.mid(4, 2) + u'.' + dotacao.mid(6, 2) + u'.' + dotacao.mid(8, 3) +
           u'.' + dotacao.mid(11, 4) + u'.' + dotacao.mid(15);
}

QString LiquidacaoSemEmpenho::descricao() const {
    const QString linha = QStringLiteral("Empenho: %1, OP: %2, Liquidação: %3, com a Dotação Original \"%4\"")
                              .arg(empenho.rightJustified(6, u'0'), op, liquidacao, dotacao);
    if (dotacoesEmpenho.isEmpty())
        return linha + QStringLiteral(": a entidade não tem empenho de restos a pagar com esse número.");
    // Counted without separators; a text of 23 or 21 characters already has an accepted length, so
    // the hint on the form is left out.
    const qsizetype digitos = semSeparadores(dotacao).size();
    const QString forma = digitos == kTamanho || digitos == kTamanhoFuncional
                              ? QString()
                              : QStringLiteral(" Digite-a como a tela a recebe: ") + kFormato + u'.';
    return linha + QStringLiteral(", que não é a do empenho (") + dotacoesEmpenho.join(QStringLiteral(", ")) +
           QStringLiteral(").") + forma;
}

std::vector<LiquidacaoSemEmpenho> LiquidacoesSemEmpenho(ds::ClientDataset& aux, const QString& empresa,
                                                        const std::optional<QString>& unidade,
                                                        bool dotacao2012) {
    const QString e = TextoSql(empresa);
    // A number can recur across years, so each key gathers a set of allocations, and one match in
    // the set is enough for a liquidation.
    std::map<qlonglong, std::set<QString>> dotacoes;  // by commitment number
    aux.close();
    aux.setCommandText(
        QStringLiteral(
            "SELECT DISTINCT b.nempg AS NEMPG, b.coduni_ms AS CODUNI_MS, d.COD_UNID AS COD_UNID, ") +
        Expressao(dotacao2012) + QStringLiteral(" AS DOTACAO ") + OrigemEmpenhos(e));
    aux.open();
    // The unit is resolved within the loop because unidadeEntidade reads COD_UNID from the current
    // row; a unidade given by the caller wins even when blank.
    for (aux.first(); !aux.eof(); aux.next())
        dotacoes[aux.fieldByName(QStringLiteral("NEMPG")).asLargeInt()].insert(
            Completa(campoTexto(aux, "DOTACAO"), campoTexto(aux, "CODUNI_MS"),
                     unidade ? *unidade : unidadeEntidade(aux)));
    aux.close();

    std::vector<LiquidacaoSemEmpenho> r;
    aux.setCommandText(
        QStringLiteral(
            "SELECT NUMEMP, NUMOP, NUMLIQ, DOTACAO_ORIGINAL FROM KAVRO_LIQRESTOS WHERE EMPRESA = ") +
        e +
        QStringLiteral(" AND DOTACAO_ORIGINAL IS NOT NULL AND TRIM(DOTACAO_ORIGINAL) <> '' "
                       "ORDER BY NUMEMP, NUMOP, NUMLIQ"));
    aux.open();
    for (aux.first(); !aux.eof(); aux.next()) {
        const auto it = dotacoes.find(aux.fieldByName(QStringLiteral("NUMEMP")).asLargeInt());
        const QString dotacao = campoTexto(aux, "DOTACAO_ORIGINAL");
        if (it != dotacoes.end() && std::any_of(it->second.begin(), it->second.end(),
                                                [&](const QString& d) { return Corresponde(dotacao, d); }))
            continue;
        LiquidacaoSemEmpenho l{
            campoTexto(aux, "NUMEMP"), campoTexto(aux, "NUMOP"), campoTexto(aux, "NUMLIQ"), dotacao, {}};
        // Without a commitment of that number the list stays empty, and descricao picks its
        // sentence by that.
        if (it != dotacoes.end())
            for (const QString& d : it->second) l.dotacoesEmpenho << Legivel(d);
        r.push_back(l);
    }
    aux.close();
    return r;
}

DotacaoDigitada LeDotacaoDigitada(ds::ClientDataset& aux, const QString& empresa, const QString& empenho,
                                  const QString& texto) {
    // The optional holds an empty text here, which means accepted; std::nullopt is kept for
    // refusals.
    if (EstaVazio(texto)) return {QString(), QString()};
    // The allocations the file may compute for the commitments: the unit of the commitment or of
    // the entity, the category of either form.
    std::set<QString> candidatas;
    aux.close();
    aux.setCommandText(QStringLiteral("SELECT DISTINCT b.coduni_ms AS CODUNI_MS, d.COD_UNID AS COD_UNID, ") +
                       Expressao(false) + QStringLiteral(" AS DOTACAO, ") + Expressao(true) +
                       QStringLiteral(" AS DOTACAO2012 ") + OrigemEmpenhos(TextoSql(empresa)) +
                       QStringLiteral(" AND b.nempg = ") + TextoSql(empenho));
    aux.open();
    for (aux.first(); !aux.eof(); aux.next()) {
        const QString unidade = unidadeEntidade(aux);
        // For a commitment after 2014 both columns are equal and the set keeps one; for earlier
        // ones they may differ and both are candidates.
        for (const char* coluna : {"DOTACAO", "DOTACAO2012"})
            candidatas.insert(Completa(campoTexto(aux, coluna), campoTexto(aux, "CODUNI_MS"), unidade));
    }
    aux.close();
    if (candidatas.empty())
        return {
            std::nullopt,
            QStringLiteral("a entidade %1 não tem empenho de restos a pagar de exercícios anteriores com o "
                           "número %2; confira o empenho ou deixe a dotação em branco")
                .arg(empresa.trimmed(), empenho.trimmed())};

    // Read as the RSP file reads the stored value.
    for (const QString& c : candidatas)
        if (Corresponde(texto, c)) return {c, QString()};
    // Reached when no candidate matched. On a match the candidate is returned instead of the typed
    // text, so what is stored has one form whatever separators were typed.
    QStringList legiveis;
    for (const QString& c : candidatas) legiveis << Legivel(c);
    return {std::nullopt,
            QStringLiteral("o empenho %1 da entidade %2 tem a dotação %3; digite a dotação do empenho (%4)")
                .arg(empenho.trimmed(), empresa.trimmed(), legiveis.join(QStringLiteral(" ou ")), kFormato)};
}

}  // namespace dotacao_restos
