/*
 * Cross-checks a year's monthly fixed-width files against one another, the annual ORGAO file and
 * the database, and returns a text for each disagreement; an empty result means none was found.
 * confere() walks the months and carries commitments, liquidations, payment orders, extra-budget
 * records and bank closing balances from one to the next, so the months must come in ascending
 * order. Within a month the files are read by dependence: EXT and EMP, then liquidations, payments
 * and annulments, then accounting entries, database totals and bank balances. restos() and
 * lancamentos() need just one month's files. Amounts are whole cents, so sums and comparisons are
 * exact.
 */
#include "conferencia_meses.h"

#include "platform/db/connection.h"

#include <QDate>
#include <QList>

#include <set>
#include <utility>

namespace {

// The records of a file, without their CR LF and without the "99" trailer.
QList<QByteArray> registros(const QByteArray& arquivo) {
    QList<QByteArray> r;
    for (QByteArray l : arquivo.split('\n')) {
        if (l.endsWith('\r')) l.chop(1);
        // The callers number records by counting what is returned here, so a blank line in the
        // middle of a file would make the reported "linha" smaller than the physical line. The
        // trailer does not matter as long as it comes last.
        if (l.isEmpty() || l.startsWith("99")) continue;
        r << l;
    }
    return r;
}

// Positions as the layouts give them: 1-based, both ends included.
QByteArray c(const QByteArray& l, int inicio, int fim) {
    // c(l, 49, 54) is mid(48, 6). Single characters are read elsewhere with at(), which is
    // 0-based: l.at(60) is position 61 of the layout. A range beyond the end of the line gives a
    // shorter or empty field.
    return l.mid(inicio - 1, fim - inicio + 1);
}

// A "V" field ("0000001234,56", "-000001234,56") in cents.
qint64 centavos(const QByteArray& v) {
    // Dropping the comma yields cents only because the field has two decimals: "-000001234,56"
    // becomes "00000123456", then 123456, then -123456. The sign is taken off first and put back
    // at the end. Blank or non-numeric text converts to 0.
    QByteArray t = v.trimmed();
    const bool negativo = t.startsWith('-');
    if (negativo) t.remove(0, 1);
    t.replace(",", "");
    const qint64 n = t.toLongLong();
    return negativo ? -n : n;
}

// The sign is written apart from the number because integer division would lose it: -5 gives "-",
// 0 and 05, so "-0,05", while -5 / 100 alone is 0. Messages only; comparisons use the cents.
QString reais(qint64 cents) {
    const qint64 a = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2,%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(a % 100, 2, 10, QChar(u'0'));
}

// A blank or unreadable date gives 0, which the callers then treat as a year before the one being
// checked.
int anoDe(const QByteArray& ddmmyyyy) {
    return ddmmyyyy.right(4).toInt();
}

// Latin-1 maps one byte to one character, so a field keeps its width and no byte can fail to
// decode.
QString t(const QByteArray& b) {
    return QString::fromLatin1(b);
}

// The file each LNC file code names, and how many characters of its line the key keeps.
struct OrigemLnc {
    // The key is compared with the start of a whole line, record type included, so the length
    // counts from position 1 of the named file's record.
    const char* arquivo;
    int tamanho;
};
const std::map<QByteArray, OrigemLnc> kOrigens = {
    {"01", {"REC", 15}}, {"03", {"AOC", 19}}, {"04", {"EMP", 33}}, {"05", {"ANL", 33}},
    {"06", {"LQD", 76}}, {"07", {"ALQ", 90}}, {"10", {"OPS", 60}}, {"15", {"TRB", 58}},
};

// Where the commitment number and the amount of a keyed record lie, for the files of commitments.
struct RegistroEmpenho {
    int empenho;  // first position of the six-digit commitment number
    int valor;    // first position of the 13-character amount the entry moves
};
// The codes match those of kOrigens. A code listed there but not here (01, 03, 15) has its key
// looked up, but its commitment and amount are not compared. For 07 the amount is the annulled one
// at 105, not the liquidation's own at 92.
const std::map<QByteArray, RegistroEmpenho> kRegistrosEmpenho = {
    {"04", {28, 580}}, {"05", {28, 66}}, {"06", {49, 78}}, {"07", {49, 105}}, {"10", {49, 78}},
};

// Running totals of one commitment from its EMP record up to the month being read, in cents.
// Annulments are kept as positive amounts in fields of their own and subtracted when the limits
// are checked.
struct Empenho {
    QByteArray data;  // DDMMYYYY
    qint64 empenhado = 0, anulado = 0, liquidado = 0, liquidacaoAnulada = 0, pago = 0, pagamentoAnulado = 0;
    bool negativo = false, liquidadoDemais = false, pagoDemais = false;  // each told once
};

}  // namespace

// Nets the month's payments of earlier years' commitments from OPS and AOP, then ticks them off
// against RSP. If OPS pays 100,00 and AOP annuls 30,00 for the same commitment and date, RSP has
// to show 70,00. What remains unticked and is not zero is missing from RSP.
std::vector<std::string> ConferenciaMeses::restos(int mes, int ano, const Arquivos& arquivos) {
    std::vector<std::string> achados;
    const QString sufixo =
        QStringLiteral("%1%2").arg(mes, 2, 10, QChar(u'0')).arg(ano % 100, 2, 10, QChar(u'0'));
    auto achado = [&](int linha, const QString& texto) {
        achados.push_back((QStringLiteral("RSP") + sufixo + QStringLiteral(" linha %1: ").arg(linha) + texto)
                              .toStdString());
    };
    // A file absent from the month reads as one with no records, so its payments or annulments
    // count as zero instead of stopping the check.
    auto arquivo = [&](const char* codigo) {
        const auto a = arquivos.find(QString::fromLatin1(codigo));
        return a == arquivos.end() ? QList<QByteArray>() : registros(a->second);
    };
    // By commitment number and date: what OPS pays (kind 3, earlier years) less what AOP annuls.
    std::map<std::pair<QByteArray, QByteArray>, qint64> pago;
    // In OPS the kind is at position 61 and the commitment's date follows at 62; in AOP the kind
    // is at 72 and the date at 73. Both loops must build the same key, number then date, for the
    // annulment to reduce the right payment.
    for (const QByteArray& l : arquivo("OPS"))
        if (l.startsWith("10") && l.at(60) == '3')
            pago[{c(l, 49, 54), c(l, 62, 69)}] += centavos(c(l, 78, 90));
    for (const QByteArray& l : arquivo("AOP"))
        if (l.startsWith("10") && l.at(71) == '3')
            pago[{c(l, 49, 54), c(l, 73, 80)}] -= centavos(c(l, 102, 114));
    int n = 0;
    for (const QByteArray& l : arquivo("RSP")) {
        ++n;
        if (!l.startsWith("10")) continue;
        const auto chave = std::make_pair(c(l, 49, 54), c(l, 55, 62));
        const qint64 rsp = centavos(c(l, 139, 151));
        const auto p = pago.find(chave);
        const qint64 ordens = p == pago.end() ? 0 : p->second;
        // A commitment that OPS and AOP do not mention counts as 0, so an RSP record with zero
        // payments passes without any order.
        if (rsp != ordens)
            achado(n, QStringLiteral("empenho %1 de %2 com pagamentos de %3; OPS e AOP pagam %4")
                          .arg(t(chave.first), t(chave.second), reais(rsp), reais(ordens)));
        // Erasing marks the key as accounted for, so the loop below sees just what RSP left out. A
        // second RSP record with the same key is then compared with 0 and reported unless its own
        // amount is 0.
        if (p != pago.end()) pago.erase(p);
    }
    for (const auto& [chave, valor] : pago)
        if (valor != 0)
            achado(0, QStringLiteral("empenho %1 de %2 pago em %3 no OPS e AOP, e não está no RSP")
                          .arg(t(chave.first), t(chave.second), reais(valor)));
    return achados;
}

// Checks that each accounting entry balances. A record 10 opens an entry and the records 11 after
// it are its debit and credit lines, so the sums are judged when the next record 10 arrives or the
// file ends.
std::vector<std::string> ConferenciaMeses::lancamentos(int mes, int ano, const Arquivos& arquivos) {
    std::vector<std::string> achados;
    const auto a = arquivos.find(QStringLiteral("LNC"));
    if (a == arquivos.end()) return achados;
    const QString sufixo =
        QStringLiteral("%1%2").arg(mes, 2, 10, QChar(u'0')).arg(ano % 100, 2, 10, QChar(u'0'));
    int linhaEntrada = 0, n = 0;
    qint64 debitos = 0, creditos = 0;
    QByteArray numero;
    // linhaEntrada stays 0 until the first record 10, which keeps the first call from reporting an
    // entry that does not exist.
    auto fechaEntrada = [&] {
        if (linhaEntrada && debitos != creditos)
            achados.push_back((QStringLiteral("LNC") + sufixo +
                               QStringLiteral(" linha %1: ").arg(linhaEntrada) +
                               QStringLiteral("lançamento %1 com débitos de %2 e créditos de %3")
                                   .arg(t(numero), reais(debitos), reais(creditos)))
                                  .toStdString());
    };
    for (const QByteArray& l : registros(a->second)) {
        ++n;
        if (l.startsWith("10")) {
            // The entry before this one must be closed before its line, sums and number are
            // overwritten below.
            fechaEntrada();
            linhaEntrada = n;
            debitos = creditos = 0;
            numero = c(l, 5, 17);
        } else if (l.startsWith("11")) {
            (l.at(48) == 'D' ? debitos : creditos) += centavos(c(l, 50, 62));
        }
    }
    // No record 10 follows the last entry, so without this call it would go unchecked.
    fechaEntrada();
    return achados;
}

ConferenciaMeses::ConferenciaMeses(db::Connection& conexao, int empresa, int ano)
    : conexao_(conexao), empresa_(empresa), ano_(ano) {}

std::vector<std::string> ConferenciaMeses::confere() {
    std::vector<std::string> achados;
    // These containers live outside the month loop on purpose: an annulment, payment or movement
    // may refer to something declared in an earlier month. What concerns a single month is
    // declared inside the loop.
    std::map<QByteArray, Empenho> empenhos;                           // by commitment number
    std::map<std::pair<QByteArray, QByteArray>, qint64> liquidacoes;  // (number, date): amount
    std::set<std::pair<QByteArray, QByteArray>> ordens;               // (OP, commitment) paid in OPS
    std::set<std::pair<char, QByteArray>> extras;                     // (category, number) in EXT
    std::map<QByteArray, qint64> fechamentoContas, fechamentoFontes;  // CTB closing balances
    int mesAnterior = 0;

    // Organ types of the annual ORGAO, by organ code.
    std::map<QByteArray, QByteArray> tiposOrgao;
    // Read once, before the months, since each monthly ORGAO and IDE is compared with these types
    // at the end of its month.
    for (const QByteArray& l : registros(anual_[QStringLiteral("ORGAO")]))
        if (l.startsWith("10")) tiposOrgao[c(l, 3, 4)] = c(l, 16, 17);

    for (auto& [mes, arquivos] : meses_) {
        const QString sufixo =
            QStringLiteral("%1%2").arg(mes, 2, 10, QChar(u'0')).arg(ano_ % 100, 2, 10, QChar(u'0'));
        auto achado = [&](const QString& codigo, int linha, const QString& texto) {
            achados.push_back(
                (codigo + sufixo + QStringLiteral(" linha %1: ").arg(linha) + texto).toStdString());
        };
        // operator[] adds an empty entry for a file the month lacks, so an absent file reads as
        // having no records. This is also why the month's map is taken by non-const reference.
        auto arquivo = [&](const char* codigo) { return registros(arquivos[QString::fromLatin1(codigo)]); };
        // Reports a commitment that EMP never declared or that carries another date, and returns
        // false for both. Callers add to empenhos[numero] only after true; otherwise operator[]
        // would create a commitment with no date or amount.
        auto empenhoNoEmp = [&](const QString& codigo, int linha, const QByteArray& numero,
                                const QByteArray& data) {
            auto e = empenhos.find(numero);
            if (e == empenhos.end()) {
                achado(
                    codigo, linha,
                    QStringLiteral("empenho %1 não está no EMP deste mês nem de um anterior").arg(t(numero)));
                return false;
            }
            if (e->second.data != data) {
                achado(codigo, linha,
                       QStringLiteral("empenho %1 com data %2, no EMP %3")
                           .arg(t(numero), t(data), t(e->second.data)));
                return false;
            }
            return true;
        };
        // Commitments of earlier years are not in this year's EMP, so their only test is that the
        // date lies before ano_. With ano_ 2024, a date of 31122023 passes and 02012024 is
        // reported.
        auto deOutroAno = [&](const QString& codigo, int linha, const QByteArray& numero,
                              const QByteArray& data) {
            if (anoDe(data) < ano_) return;
            achado(codigo, linha,
                   QStringLiteral("empenho %1 de exercício anterior com data %2").arg(t(numero), t(data)));
        };
        // The liquidation must be known by number and date together, and with the same amount that
        // LQD gave it. Both ALQ and the records 11 of OPS repeat that amount, so both use this
        // check.
        auto liquidacaoNoLqd = [&](const QString& codigo, int linha, const QByteArray& numero,
                                   const QByteArray& data, qint64 valor) {
            if (anoDe(data) < ano_) return;  // liquidated in an earlier year: not in this year's files
            auto l = liquidacoes.find({numero, data});
            if (l == liquidacoes.end())
                achado(codigo, linha,
                       QStringLiteral("liquidação %1 de %2 não está no LQD deste mês nem de um anterior")
                           .arg(t(numero), t(data)));
            else if (l->second != valor)
                achado(codigo, linha,
                       QStringLiteral("liquidação %1 de %2 no valor %3, no LQD %4")
                           .arg(t(numero), t(data), reais(valor), reais(l->second)));
        };
        struct Totais {
            qint64 quantidade = 0, soma = 0;
        };
        // Counts and sums of the records 10 by file code, gathered while the files are read and
        // compared with the database further down.
        std::map<QString, Totais> totais;

        int n = 0;
        // EXT is loaded before OPS and AEX are read, so that a movement may name an extra-budget
        // record of the same month. The key joins the category at position 7 with the number.
        for (const QByteArray& l : arquivo("EXT"))
            if (l.startsWith("10")) extras.insert({l.at(6), c(l, 16, 21)});

        n = 0;
        for (const QByteArray& l : arquivo("EMP")) {
            ++n;
            if (!l.startsWith("10")) continue;
            const QByteArray numero = c(l, 28, 33);
            const qint64 valor = centavos(c(l, 580, 592));
            // Totals are counted before the duplicate test, so a repeated record still shows up in
            // the comparison with the database. The commitment itself keeps the date and amount of
            // its first record.
            totais[QStringLiteral("EMP")].quantidade++;
            totais[QStringLiteral("EMP")].soma += valor;
            if (empenhos.count(numero)) {
                achado(QStringLiteral("EMP"), n,
                       QStringLiteral("empenho %1 declarado de novo").arg(t(numero)));
                continue;
            }
            Empenho& e = empenhos[numero];
            e.data = c(l, 572, 579);
            e.empenhado = valor;
        }

        n = 0;
        // EMP has been read by now, so a commitment made and annulled within the same month is
        // found.
        for (const QByteArray& l : arquivo("ANL")) {
            ++n;
            if (!l.startsWith("10")) continue;
            const QByteArray numero = c(l, 28, 33);
            if (empenhoNoEmp(QStringLiteral("ANL"), n, numero, c(l, 45, 52)))
                empenhos[numero].anulado += centavos(c(l, 66, 78));
        }

        n = 0;
        for (const QByteArray& l : arquivo("LQD")) {
            ++n;
            if (!l.startsWith("10")) continue;
            const QByteArray numero = c(l, 49, 54), data = c(l, 55, 62);
            const qint64 valor = centavos(c(l, 78, 90));
            totais[QStringLiteral("LQD")].quantidade++;
            totais[QStringLiteral("LQD")].soma += valor;
            // Kind '2' at position 77 marks a commitment of an earlier year: just its date is
            // tested and no balance is kept for it.
            if (l.at(76) == '2')
                deOutroAno(QStringLiteral("LQD"), n, numero, data);
            else if (empenhoNoEmp(QStringLiteral("LQD"), n, numero, data))
                empenhos[numero].liquidado += valor;
            // Recorded for both kinds and even when the commitment was refused, because ALQ and
            // OPS refer to the liquidation itself. A repeated number and date replaces the earlier
            // amount.
            liquidacoes[{c(l, 63, 68), c(l, 69, 76)}] = valor;
        }

        n = 0;
        for (const QByteArray& l : arquivo("ALQ")) {
            ++n;
            if (!l.startsWith("10")) continue;
            const QByteArray numero = c(l, 49, 54), data = c(l, 55, 62);
            // Two amounts sit side by side in ALQ: 92 to 104 is the liquidation's and must equal
            // the one in LQD, while 105 to 117 is the part annulled and is what reduces the
            // commitment's liquidated total.
            liquidacaoNoLqd(QStringLiteral("ALQ"), n, c(l, 63, 68), c(l, 69, 76), centavos(c(l, 92, 104)));
            if (l.at(90) == '2')
                deOutroAno(QStringLiteral("ALQ"), n, numero, data);
            else if (empenhoNoEmp(QStringLiteral("ALQ"), n, numero, data))
                empenhos[numero].liquidacaoAnulada += centavos(c(l, 105, 117));
        }

        n = 0;
        for (const QByteArray& l : arquivo("OPS")) {
            ++n;
            const QByteArray numero = c(l, 49, 54), ordem = c(l, 55, 60);
            // A record 11 ties the order to a liquidation and is checked on its own. It returns to
            // the loop before the totals, which count records 10 only.
            if (l.startsWith("11")) {
                liquidacaoNoLqd(QStringLiteral("OPS"), n, c(l, 61, 66), c(l, 67, 74), centavos(c(l, 75, 87)));
                continue;
            }
            if (!l.startsWith("10")) continue;
            const qint64 valor = centavos(c(l, 78, 90));
            totais[QStringLiteral("OPS")].quantidade++;
            totais[QStringLiteral("OPS")].soma += valor;
            // Kept for every kind of payment, since AOP is later matched by order and commitment
            // without regard to the kind.
            ordens.insert({ordem, numero});
            const char tipo = l.at(60);
            if (tipo == '2') {
                if (empenhoNoEmp(QStringLiteral("OPS"), n, numero, c(l, 62, 69)))
                    empenhos[numero].pago += valor;
            } else if (tipo == '3') {
                deOutroAno(QStringLiteral("OPS"), n, numero, c(l, 62, 69));
            } else if (tipo == '9' && !extras.count({'1', c(l, 417, 422)})) {
                achado(QStringLiteral("OPS"), n,
                       QStringLiteral("extraorçamentária %1 não está no EXT deste mês nem de um anterior")
                           .arg(t(c(l, 417, 422))));
            }
        }

        // What an annulment reverses: every payment (record 10, the order's date) and every money
        // movement (record 12) dated on or before the annulment (the date every record carries);
        // the movements of an order never more than the order's annulled amount; the orders that
        // a commitment's annulment reverses (description ".") never more than the annulments the
        // commitment had that day.
        n = 0;
        // linhaOrdem is 0 until the first record 10, so closing an order before any has been read
        // does nothing.
        int linhaOrdem = 0;
        qint64 anuladoOrdem = 0, movimentado = 0;
        std::map<std::pair<QByteArray, QByteArray>, std::pair<int, qint64>> revertidoPorAnulacao;
        auto fechaOrdem = [&] {
            if (linhaOrdem && movimentado > anuladoOrdem)
                achado(QStringLiteral("AOP"), linhaOrdem,
                       QStringLiteral("movimentos de %1 além do anulado da ordem (%2)")
                           .arg(reais(movimentado), reais(anuladoOrdem)));
        };
        // Turns the date round so that comparing the bytes compares the days: "05032024" becomes
        // "20240305". As DDMMYYYY, 31012024 would sort after 05022024 although it is earlier.
        auto aaaammdd = [](const QByteArray& ddmmaaaa) {
            return ddmmaaaa.right(4) + ddmmaaaa.mid(2, 2) + ddmmaaaa.left(2);
        };
        for (const QByteArray& l : arquivo("AOP")) {
            ++n;
            const QByteArray anulacao = c(l, 61, 68);
            // Left empty for records other than 10 and 12, which have no payment date to compare;
            // the date test below skips them.
            QByteArray pagamento;
            if (l.startsWith("10")) {
                // The previous order is judged here, before its annulled amount and movements are
                // replaced by those of the new one.
                fechaOrdem();
                linhaOrdem = n;
                anuladoOrdem = centavos(c(l, 102, 114));
                movimentado = 0;
                pagamento = c(l, 81, 88);
                if (c(l, 180, 379).trimmed() == ".") {
                    auto& [linha, total] = revertidoPorAnulacao[{c(l, 49, 54), anulacao}];
                    if (!linha) linha = n;
                    total += anuladoOrdem;
                }
            } else if (l.startsWith("12")) {
                movimentado += centavos(c(l, 134, 146));
                pagamento = c(l, 126, 133);
            }
            // A payment made on the very day of the annulment is accepted; only a later one is
            // reported.
            if (!pagamento.isEmpty() && aaaammdd(pagamento) > aaaammdd(anulacao))
                achado(QStringLiteral("AOP"), n,
                       QStringLiteral("pagamento de %1 revertido pela anulação de %2")
                           .arg(t(pagamento), t(anulacao)));
        }
        fechaOrdem();
        for (const auto& [chave, revertido] : revertidoPorAnulacao) {
            // An aggregate without GROUP BY gives one row even when nothing matches, and COALESCE
            // turns its null sum into 0, so front() has a row to return. VADEM is negated to
            // compare with the positive amounts of AOP. The padded number is bound as an integer:
            // "000123" becomes 123.
            const QVariantList r =
                conexao_
                    .queryAll(
                        QStringLiteral(
                            "SELECT CAST(COALESCE(SUM(-A.VADEM), 0) * 100 AS BIGINT) FROM DESPES A "
                            "INNER JOIN DESDIS B ON B.FICHA = A.FICHA WHERE B.EMPRESA = ") +
                            QString::number(empresa_) +
                            QStringLiteral(" AND A.TPEM = 'DA' AND A.NEMPG = ? AND A.DATAE = ?"),
                        {chave.first.toInt(), QDate::fromString(t(chave.second), QStringLiteral("ddMMyyyy"))})
                    .front();
            if (revertido.second > r.at(0).toLongLong())
                achado(
                    QStringLiteral("AOP"), revertido.first,
                    QStringLiteral("empenho %1 anulado em %2: ordens revertidas em %3, além do anulado (%4)")
                        .arg(t(chave.first), t(chave.second), reais(revertido.second),
                             reais(r.at(0).toLongLong())));
        }

        n = 0;
        // A second pass over AOP, now for the link to OPS. The order must have been paid to the
        // same commitment in this month or an earlier one; if not, its annulment is reported and
        // left out of the commitment's balance.
        for (const QByteArray& l : arquivo("AOP")) {
            ++n;
            if (!l.startsWith("10")) continue;
            const QByteArray numero = c(l, 49, 54), ordem = c(l, 55, 60);
            if (!ordens.count({ordem, numero})) {
                achado(QStringLiteral("AOP"), n,
                       QStringLiteral("ordem %1 do empenho %2 não está no OPS deste mês nem de um anterior")
                           .arg(t(ordem), t(numero)));
                continue;
            }
            // Kind '2' is this year's commitment, the same kind that added to pago above. The
            // count() keeps operator[] from creating a commitment that EMP did not declare.
            if (l.at(71) == '2' && empenhos.count(numero))
                empenhos[numero].pagamentoAnulado += centavos(c(l, 102, 114));
        }
        for (const std::string& a : restos(mes, ano_, arquivos)) achados.push_back(a);

        n = 0;
        for (const QByteArray& l : arquivo("AEX")) {
            ++n;
            // A number of six zeros is not looked up in EXT.
            if (!l.startsWith("10") || c(l, 16, 21) == "000000") continue;
            if (!extras.count({l.at(6), c(l, 16, 21)}))
                achado(
                    QStringLiteral("AEX"), n,
                    QStringLiteral("movimento %1 (categoria %2) não está no EXT deste mês nem de um anterior")
                        .arg(t(c(l, 16, 21)))
                        .arg(QChar::fromLatin1(l.at(6))));
        }

        // Every commitment, as its months add up so far.
        for (auto& [numero, e] : empenhos) {
            const qint64 empenhado = e.empenhado - e.anulado;
            const qint64 liquidado = e.liquidado - e.liquidacaoAnulada;
            const qint64 pago = e.pago - e.pagamentoAnulado;
            if (empenhado < 0 && !e.negativo) {
                e.negativo = true;
                achado(QStringLiteral("ANL"), 0,
                       QStringLiteral("empenho %1 anulado além do empenhado (%2)")
                           .arg(t(numero), reais(empenhado)));
            }
            if (liquidado > empenhado && !e.liquidadoDemais) {
                e.liquidadoDemais = true;
                achado(QStringLiteral("LQD"), 0,
                       QStringLiteral("empenho %1 liquidado em %2, acima do empenhado %3")
                           .arg(t(numero), reais(liquidado), reais(empenhado)));
            }
            if (pago > liquidado && !e.pagoDemais) {
                e.pagoDemais = true;
                achado(QStringLiteral("OPS"), 0,
                       QStringLiteral("empenho %1 pago em %2, acima do liquidado %3")
                           .arg(t(numero), reais(pago), reais(liquidado)));
            }
        }

        // The accounting entries' keys. The journal tells each entry's commitment.
        const QDate primeiro(ano_, mes, 1);
        const QString periodo =
            QStringLiteral(" BETWEEN '%1' AND '%2' ")
                .arg(primeiro.toString(Qt::ISODate), primeiro.addMonths(1).addDays(-1).toString(Qt::ISODate));
        // By entry number: the commitment's number and key (an extra-budget payment's record
        // names its commitment by the key).
        std::map<QByteArray, std::pair<QByteArray, QByteArray>> empenhoDoLancamento;
        // The keys are padded with zeros to match the fields they are compared with: 13 characters
        // for the entry number in LNC, 6 for the commitment. Journal rows without a commitment
        // come back with a null number through the LEFT JOIN and are not stored.
        for (const QVariantList& r : conexao_.queryAll(
                 QStringLiteral("SELECT C.SEQUENCIA, D.NEMPG, D.PKEMP FROM CONDIA_TCE C "
                                "LEFT JOIN DESPES D ON D.PKEMP = C.PKEMP WHERE C.UG = %1 AND C.DATAE ")
                     .arg(empresa_) +
                 periodo))
            if (!r.value(1).isNull())
                empenhoDoLancamento[r.value(0).toString().toLatin1().rightJustified(13, '0')] = {
                    r.value(1).toString().toLatin1().rightJustified(6, '0'),
                    r.value(2).toString().toLatin1().rightJustified(6, '0')};
        for (const std::string& a : lancamentos(mes, ano_, arquivos)) achados.push_back(a);
        struct Lancamento {
            int linha = 0;
            qint64 debito = 0;
            QByteArray origem, chave;
        };
        // This map hides the method of the same name from here on, so the call to lancamentos()
        // has to stay above it.
        std::map<QByteArray, Lancamento> lancamentos;
        n = 0;
        for (const QByteArray& l : arquivo("LNC")) {
            ++n;
            if (!l.startsWith("11")) continue;
            Lancamento& x = lancamentos[c(l, 5, 17)];
            if (!x.linha) x.linha = n;
            // The debits alone stand for the entry's amount; whether the credits match them is
            // checked by lancamentos(). Source code and key are overwritten by each record 11, so
            // the last one counts.
            if (l.at(48) == 'D') x.debito += centavos(c(l, 50, 62));
            x.origem = c(l, 63, 64);
            x.chave = c(l, 65, 214);
        }
        for (const auto& [sequencia, x] : lancamentos) {
            // Source "00" is not traced to any file.
            if (x.origem == "00") continue;
            const auto origem = kOrigens.find(x.origem);
            if (origem == kOrigens.end()) {
                achado(QStringLiteral("LNC"), x.linha,
                       QStringLiteral("lançamento %1 com arquivo de origem %2 desconhecido")
                           .arg(t(sequencia), t(x.origem)));
                continue;
            }
            // The field is wider than any key, so it is cut to the length its source file uses;
            // the rest would keep startsWith from matching.
            const QByteArray chave = x.chave.left(origem->second.tamanho);
            const char* nome = origem->second.arquivo;
            QList<QByteArray> linhas;
            for (const QByteArray& l : arquivo(nome))
                if (l.startsWith(chave)) linhas << l;
            if (linhas.isEmpty()) {
                achado(QStringLiteral("LNC"), x.linha,
                       QStringLiteral("a chave do lançamento %1 não inicia nenhuma linha do %2: %3")
                           .arg(t(sequencia), QLatin1String(nome), t(chave)));
                continue;
            }
            const auto registro = kRegistrosEmpenho.find(x.origem);
            if (registro == kRegistrosEmpenho.end()) continue;
            // An entry the journal query did not return gets an empty pair here. It then matches
            // no numbered record and is reported with "?" as its commitment.
            const auto [empenho, chaveEmpenho] = empenhoDoLancamento[sequencia];
            bool proprio = false;
            // The key may start more than one line, so it is enough that one of them has both the
            // entry's commitment and its debit amount. In an OPS record of kind '9' the commitment
            // is named by its PKEMP at 417 to 422, so that key is compared instead of the number.
            for (const QByteArray& l : linhas) {
                const bool extra = x.origem == "10" && l.at(60) == '9';
                const QByteArray nomeado =
                    extra ? c(l, 417, 422) : c(l, registro->second.empenho, registro->second.empenho + 5);
                if (nomeado == (extra ? chaveEmpenho : empenho) &&
                    centavos(c(l, registro->second.valor, registro->second.valor + 12)) == x.debito)
                    proprio = true;
            }
            if (!proprio)
                achado(
                    QStringLiteral("LNC"), x.linha,
                    QStringLiteral("o lançamento %1 (empenho %2, %3) tem a chave de outro registro do %4: %5")
                        .arg(t(sequencia), empenho.isEmpty() ? QStringLiteral("?") : t(empenho),
                             reais(x.debito), QLatin1String(nome), t(linhas.front().left(90))));
        }

        // The month's commitments, liquidations and payments, as the database holds them.
        const QString e = QString::number(empresa_);
        // Each query returns a count and a sum in cents, to be set against the records 10. In EMP,
        // reinforcements of the same month add to their commitment's amount but are not counted as
        // commitments. In OPS, several apportionment rows of one order and commitment count once
        // while all their amounts are summed; the '.' keeps 1 and 23 apart from 12 and 3.
        const std::map<QString, QString> consultas = {
            {QStringLiteral("EMP"),
             QStringLiteral(
                 "SELECT COUNT(*), CAST(COALESCE(SUM(A.VADEM + COALESCE((SELECT SUM(Z.VADEM) FROM DESPES Z "
                 "WHERE Z.PKEMPA = A.PKEMP AND Z.REFORCO = 'S' AND Z.DATAE ") +
                 periodo +
                 QStringLiteral(
                     "), 0)), 0) * 100 AS BIGINT) FROM DESPES A INNER JOIN DESDIS B ON B.FICHA = A.FICHA "
                     "WHERE B.EMPRESA = ") +
                 e +
                 QStringLiteral(
                     " AND B.EXTRA = 'N' AND A.VADEM > 0 AND COALESCE(A.REFORCO, 'N') = 'N' AND A.DATAE ") +
                 periodo},
            {QStringLiteral("LQD"),
             QStringLiteral(
                 "SELECT COUNT(*), CAST(COALESCE(SUM(V.VADEM), 0) * 100 AS BIGINT) FROM VIEWLIQ V "
                 "INNER JOIN DESPES D ON D.PKEMP = V.PKEMP INNER JOIN DESDIS B ON B.FICHA = D.FICHA "
                 "WHERE B.EMPRESA = ") +
                 e +
                 QStringLiteral(" AND V.VADEM > 0 AND (B.EXTRA = 'N' OR B.BALCO LIKE '3211%') AND V.DATAE ") +
                 periodo},
            {QStringLiteral("OPS"),
             QStringLiteral(
                 "SELECT COUNT(DISTINCT A.ORDPG || '.' || A.PKEMP), CAST(COALESCE(SUM(A.VALOR), 0) * 100 "
                 "AS BIGINT) FROM RATEIO_PAGAMENTO A INNER JOIN DESPES E ON E.PKEMP = A.PKEMP "
                 "INNER JOIN DESDIS B ON B.FICHA = E.FICHA WHERE B.EMPRESA = ") +
                 e + QStringLiteral(" AND A.VALOR > 0 AND A.DTLAN ") + periodo},
        };
        for (const auto& [codigo, sql] : consultas) {
            const QVariantList r = conexao_.queryAll(sql).front();
            // For a file without records 10 this creates a zero total, so amounts present only in
            // the database are still reported.
            const Totais& f = totais[codigo];
            if (f.quantidade != r.value(0).toLongLong() || f.soma != r.value(1).toLongLong())
                achado(codigo, 0,
                       QStringLiteral("%1 registros 10 somando %2; a base tem %3 somando %4")
                           .arg(f.quantidade)
                           .arg(reais(f.soma))
                           .arg(r.value(0).toLongLong())
                           .arg(reais(r.value(1).toLongLong())));
        }

        // The bank balances carry over from one month to the next.
        std::map<QByteArray, qint64> contas, fontes;
        n = 0;
        for (const QByteArray& l : arquivo("CTB")) {
            ++n;
            const bool conta = l.startsWith("10");
            if (!conta && !l.startsWith("11")) continue;
            const QByteArray chave = conta ? c(l, 3, 28) : c(l, 3, 34);
            const qint64 abertura = conta ? centavos(c(l, 29, 41)) : centavos(c(l, 35, 47));
            (conta ? contas : fontes)[chave] = conta ? centavos(c(l, 68, 80)) : centavos(c(l, 74, 90));
            // The closing balance is already stored above, so a skipped comparison still serves
            // the next month. A gap between months rules the comparison out. The second test is
            // for January: mes - 1 is 0 and so is mesAnterior before any month was read, which
            // would otherwise pass as consecutive.
            if (mesAnterior != mes - 1 || !mesAnterior) continue;
            const auto& anteriores = conta ? fechamentoContas : fechamentoFontes;
            const auto a = anteriores.find(chave);
            // A key unknown to the previous month is taken to have closed at 0, so a new account
            // has to open at 0.
            const qint64 fechamento = a == anteriores.end() ? 0 : a->second;
            if (abertura != fechamento)
                achado(QStringLiteral("CTB"), n,
                       QStringLiteral("saldo inicial %1 de %2, e o final do mês anterior foi %3")
                           .arg(reais(abertura), t(chave), reais(fechamento)));
        }
        // The loop over CTB sees only accounts present this month; this looks from the other side,
        // for balances that were left behind. An account that closed at 0 may disappear.
        auto sumidas = [&](const std::map<QByteArray, qint64>& anteriores,
                           const std::map<QByteArray, qint64>& atuais) {
            for (const auto& [chave, fechamento] : anteriores)
                if (fechamento != 0 && !atuais.count(chave))
                    achado(QStringLiteral("CTB"), 0,
                           QStringLiteral("%1 fechou o mês anterior com %2 e não aparece neste")
                               .arg(t(chave), reais(fechamento)));
        };
        if (mesAnterior == mes - 1 && mesAnterior) {
            sumidas(fechamentoContas, contas);
            sumidas(fechamentoFontes, fontes);
        }
        // Replaced rather than merged, so a month is compared only with the one just before it and
        // a vanished account is reported once.
        fechamentoContas = contas;
        fechamentoFontes = fontes;
        mesAnterior = mes;

        // The organ type, as the annual set gives it.
        for (const QByteArray& l : arquivo("ORGAO")) {
            // The monthly file gives the type at 82 to 83, the annual one at 16 to 17; the organ
            // code is at 3 to 4 in both.
            const auto tipo = tiposOrgao.find(c(l, 3, 4));
            if (tipo == tiposOrgao.end() || tipo->second != c(l, 82, 83))
                achado(QStringLiteral("ORGAO"), 1,
                       QStringLiteral("órgão %1 do tipo %2; o ORGAO anual dá %3")
                           .arg(t(c(l, 3, 4)), t(c(l, 82, 83)),
                                tipo == tiposOrgao.end() ? QStringLiteral("nenhum") : t(tipo->second)));
            // IDE is compared with the type found for this organ. If the annual ORGAO has none,
            // the finding above already says so and there is nothing to compare.
            for (const QByteArray& ide : arquivo("IDE"))
                if (tipo != tiposOrgao.end() && c(ide, 7, 8) != tipo->second)
                    achado(QStringLiteral("IDE"), 1,
                           QStringLiteral("tipo de órgão %1; o ORGAO anual dá %2")
                               .arg(t(c(ide, 7, 8)), t(tipo->second)));
        }
    }
    return achados;
}
