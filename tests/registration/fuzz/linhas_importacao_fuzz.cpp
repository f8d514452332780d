// Fuzz target: the fixed-position readers of last year's LQD and CTB records. Each line either
// reads or raises a std::exception that the import shows; a line that reads gives nothing that
// could end an SQL literal, and the numbers it gives are numbers.
#include "fuzz_seeds.h"

#include "platform/db/win1252.h"
#include "registration/importacoes.h"

#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>

namespace {

// Ends the process when a condition fails, since a fuzzer reports an abort as a finding. The line
// is printed percent-encoded so that control and non-ASCII characters can be read back from the
// log.
void exige(bool condicao, const char* o_que, const QString& linha) {
    if (condicao) return;
    std::fprintf(stderr, "%s: [%s]\n", o_que, linha.toUtf8().toPercentEncoding(" ,.-+").constData());
    std::abort();
}

void leLqd(const QString& linha) {
    // Digits with exactly two decimals after a dot: the file's "-000001234,56" must come out with
    // the comma turned into a dot and no other character.
    static const QRegularExpression valor(QStringLiteral("^[+-]?[0-9]+\\.[0-9]{2}$"));
    std::optional<importacoes::LiquidacaoLqd> l;
    try {
        l = importacoes::LeLiquidacaoLqd(linha);
    } catch (const std::exception&) {
        // An exception is an accepted outcome; the checks below apply to lines that were read.
        return;
    }
    if (!l) return;
    exige(!l->data.contains(u'\'') && l->data.size() == 10, "LQD date", linha);
    exige(valor.match(l->valor).hasMatch(), "LQD value", linha);
    exige(l->unidade.size() <= 2, "LQD unit", linha);
}

void leCtb(const QString& linha) {
    // The digits may be absent, so a blank field passes.
    static const QRegularExpression numero(QStringLiteral("^-?[0-9]*$"));
    std::optional<importacoes::SaldoCtb> s;
    try {
        s = importacoes::LeSaldoCtb(linha);
    } catch (const std::exception&) {
        return;
    }
    if (!s) return;
    for (const QString* n : {&s->banco, &s->agencia, &s->dvAgencia, &s->conta})
        exige(numero.match(*n).hasMatch(), "CTB number", linha);
    exige(s->orgao.size() <= 2 && s->unidade.size() <= 2 && s->fonte.size() <= 6, "CTB widths", linha);
    exige(s->dvConta.size() <= 1 && s->tipoConta.size() <= 1, "CTB digits", linha);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString texto = db::fromWin1252(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    // A trailing CR is removed below, so CR LF and LF inputs reach the readers alike, and both
    // readers get each line.
    for (QString linha : texto.split(u'\n')) {
        if (linha.endsWith(u'\r')) linha.chop(1);
        leLqd(linha);
        leCtb(linha);
    }
    return 0;
}

std::vector<QByteArray> fuzzSeeds() {
    // The seeds are a 357-character LQD record, a 96-character CTB record, both together with CR
    // LF endings, and a trailer line.
    const QByteArray lqd =
        "1100010201041222001319011"
        "00" +
        QByteArray(21, '0') +
        "000123"
        "10052013"
        "000007"
        "20052013"
        "100000"
        "-000001234,56" +
        QByteArray(256, ' ') + "000002";
    const QByteArray zeros(13, '0');
    const QByteArray ctb = "1102010011234000000012345601101000" + zeros + zeros + zeros +
                           "00000000000200,00"
                           "000003";
    return {lqd, ctb, lqd + "\r\n" + ctb + "\r\n", "99" + QByteArray(355, ' ')};
}
