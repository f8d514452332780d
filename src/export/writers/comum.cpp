/*
 * Supplies the file writers with checks that log and with ready-made SQL conditions. The checks
 * return nothing and do not stop the caller: a failure is logged under the current file name and
 * the writer goes on. The SQL helpers only build text, or text plus parameters, and leave running
 * it to the caller. The two concatenation helpers share cortes, which proposes the ways to split a
 * value, and textoInteiro, which decides whether a part can be the text of an INTEGER column.
 */
#include "export/writers/comum.h"

#include "common/routines.h"
#include "common/sql_filters.h"
#include "data/data_module.h"
#include "export/escritores.h"
#include "export/gera_ordax.h"
#include "export/validadores_tce.h"
#include "export/writers/escrita.h"

#include <QStringList>

#include <limits>

namespace comum {

void logOrgaoVazio(GeraOrdax& k, int linha) {
    // The line comes from the caller here, whereas the other checks take k.SequenciaLinha.
    k.Log(k.ArquivoTXT, QStringLiteral("Código do Órgão"),
          QStringLiteral("O código do órgão não pode ser vazio"),
          QStringLiteral("ORDAX > Configurações > Entidade > Campo Órgão "), linha);
}

void checaOrgaoDuplicado(ContextoGeracao& c) {
    GeraOrdax& k = c.kit;
    if (Existe_Orgao_Duplicado(c.dm.Conexao))
        k.Log(k.ArquivoTXT, QStringLiteral("Código do Órgão"),
              QStringLiteral("Existe código de órgão Duplicado entre as Entidades."),
              QStringLiteral("ORDAX > Configurações > Entidade > Campo Órgão "), k.SequenciaLinha);
}

void checaFuncao(ContextoGeracao& c, const QString& funcao, const QString& complemento,
                 const QString& resolver) {
    GeraOrdax& k = c.kit;
    // The lookup gets the code in its two-position form, while the message quotes it as it was
    // read.
    if (!c.validadores.Valida_Campos_Arquivos(k.Ret(escrita::N, funcao, 2), QStringLiteral("FC")))
        k.Log(k.ArquivoTXT, QStringLiteral("Código Função"),
              QStringLiteral("O código ") + funcao +
                  QStringLiteral(" de Função não existe na tabela oficial do TCE") + complemento,
              resolver, k.SequenciaLinha);
}

void checaSubFuncao(ContextoGeracao& c, const QString& subfuncao, const QString& complemento,
                    const QString& resolver) {
    GeraOrdax& k = c.kit;
    if (!c.validadores.Valida_Campos_Arquivos(k.Ret(escrita::N, subfuncao, 3), QStringLiteral("SF")))
        k.Log(k.ArquivoTXT, QStringLiteral("Código Sub Função"),
              QStringLiteral("O código ") + subfuncao +
                  QStringLiteral(" de Sub Função não existe na tabela oficial do TCE") + complemento,
              resolver, k.SequenciaLinha);
}

void checaElemento(ContextoGeracao& c, const QString& elemento) {
    GeraOrdax& k = c.kit;
    // The element is looked up exactly as received, without Ret, so the caller must pass it
    // already joined in full.
    if (!c.validadores.Valida_Campos_Arquivos(elemento, QStringLiteral("D")))
        k.Log(k.ArquivoTXT, QStringLiteral("Elemento Despesa"),
              QStringLiteral("O código ") + elemento +
                  QStringLiteral(" do Elemento De Despesa não existe na tabela oficial do TCE"),
              QString(), k.SequenciaLinha);
}

QString noMesDoExercicio(const GeraOrdax& k, const QString& coluna) {
    // The subquery for the year must return a single row. A null date makes both comparisons
    // unknown and its row drops out.
    return QStringLiteral("EXTRACT(MONTH FROM ") + coluna + QStringLiteral(") = ") +
           TextoSql(k.MesReferencia) + QStringLiteral(" AND EXTRACT(YEAR FROM ") + coluna +
           QStringLiteral(") = (SELECT MEXER FROM CADCLI)");
}

namespace {

// An INTEGER as the engine writes it as text: no leading zeros, "-" for negatives.
bool textoInteiro(const QString& t) {
    bool ok = false;
    // Parsing in 64 bits lets 3000000000 be read and then refused by the 32-bit range. Converting
    // back refuses texts that the column could not produce: '007' reads as 7, which is written
    // '7', and '+5' and '-0' fail the same way.
    const qint64 n = t.toLongLong(&ok);
    return ok && n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max() &&
           QString::number(n) == t;
}

}  // namespace

namespace {

// Calls `f(corte, a, b)` for every way of cutting `valor`, trailing blanks left out, in two.
template <typename F>
void cortes(const QString& valor, F f) {
    const QString texto = ds::convert::withoutTrailingBlanks(valor);
    // Both parts keep at least one character: '123' gives 1|23 and 12|3, and a text of one
    // character or none gives no cut.
    for (int corte = 1; corte < texto.size(); ++corte) f(corte, texto.left(corte), texto.mid(corte));
}

}  // namespace

QString igualConcatenado(const QString& colunaA, const QString& colunaB, const QString& valor,
                         const QString& nuloB) {
    QStringList alternativas;
    cortes(valor, [&](int, const QString& a, const QString& b) {
        // For '1203' the cuts are 1|203, 12|03 and 120|3; the middle one drops out for its leading
        // zero, which leaves (A = 1 AND B = 203) OR (A = 120 AND B = 3). The parts enter the SQL
        // unquoted, which works only because textoInteiro has accepted them.
        if (!textoInteiro(a)) return;
        QString condicaoB;
        if (textoInteiro(b)) condicaoB = colunaB + QStringLiteral(" = ") + b;
        // With nuloB '0' and the value '120', the cut 12|0 gives (B = 0 OR B IS NULL). If nuloB is
        // not an integer text, such as '00', only the IS NULL test is left. A null nuloB, the
        // default, turns this step off.
        if (!nuloB.isNull() && b == nuloB) {
            const QString nulo = colunaB + QStringLiteral(" IS NULL");
            condicaoB =
                condicaoB.isEmpty() ? nulo : QString(u'(' + condicaoB + QStringLiteral(" OR ") + nulo + u')');
        }
        if (!condicaoB.isEmpty())
            alternativas << u'(' + colunaA + QStringLiteral(" = ") + a + QStringLiteral(" AND ") + condicaoB +
                                u')';
    });
    if (alternativas.isEmpty()) return QStringLiteral("(1 = 0)");
    return u'(' + alternativas.join(QStringLiteral(" OR ")) + u')';
}

QString igualConcatenadoParametros(const QString& colunaA, const QString& colunaB, const QString& valor,
                                   const QString& prefixo, QVariantMap& parametros) {
    QStringList alternativas;
    cortes(valor, [&](int corte, const QString& a, const QString& b) {
        // If either part does not fit, both parameters go null, and a comparison with null selects
        // no row. The names carry the cut position, so the prefix P gives :PA1 and :PB1 for the
        // first cut; conditions that share one map need different prefixes, or the later one
        // overwrites the earlier.
        const bool cabe = textoInteiro(a) && textoInteiro(b);
        const QString nomeA = prefixo + u'A' + QString::number(corte);
        const QString nomeB = prefixo + u'B' + QString::number(corte);
        parametros.insert(nomeA, cabe ? QVariant(a.toInt()) : QVariant());
        parametros.insert(nomeB, cabe ? QVariant(b.toInt()) : QVariant());
        alternativas << u'(' + colunaA + QStringLiteral(" = :") + nomeA + QStringLiteral(" AND ") + colunaB +
                            QStringLiteral(" = :") + nomeB + u')';
    });
    if (alternativas.isEmpty()) return QStringLiteral("(1 = 0)");
    return u'(' + alternativas.join(QStringLiteral(" OR ")) + u')';
}

}  // namespace comum
