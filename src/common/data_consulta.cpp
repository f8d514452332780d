/*
 * Reads typed dates and periods strictly, giving for each an empty, valid or refused result. The
 * reading functions work on plain text and only compose the refusal; the ...DaTela functions take
 * the text from the edits, call them and show the refusal. A period is read start first, and the
 * order of the two dates is checked only when neither was refused.
 */
#include "data_consulta.h"

#include "platform/widgets/dialogs.h"

#include <QLineEdit>
#include <QStringList>

namespace {

const char* const kMeses[] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                              "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};

DataConsulta recusa(const QString& texto, const QString& rotulo, const QString& dica) {
    DataConsulta r;
    r.situacao = DataConsulta::Situacao::Recusada;
    r.recusa = QStringLiteral("O campo \"%1\" não aceita \"%2\": %3.").arg(rotulo, texto, dica);
    return r;
}

bool separador(QChar c) {
    return c == u'/' || c == u'.';
}

bool branco(QChar c) {
    return c == u'_' || c == u' ';
}

// One box over the edit's window; the edit takes the focus.
void recusaNaTela(QLineEdit* edit, const QString& texto) {
    ui::Dialogs::current().warning(QStringLiteral("Atenção"), texto, edit->window());
    edit->setFocus();
}

}  // namespace

DataConsulta LeDataConsulta(const QString& texto, const QString& rotulo) {
    const QString incompleta =
        QStringLiteral("digite uma data completa, com dia, mês e ano de quatro algarismos, como 31/12/2025");
    // Blanks, separators and zeros only: nothing typed.
    bool algo = false;
    // "__/__/____" and "00/00/0000" leave algo false and count as empty. A letter or any digit but
    // "0" sets it, so such a text is either a whole date or refused.
    for (const QChar c : texto) {
        if (c.isDigit() && c != u'0') algo = true;
        if (!c.isDigit() && !separador(c) && !branco(c)) algo = true;
    }
    if (!algo) return {};

    // The mask's blanks after the last character typed are the part not reached yet; any other
    // blank is a digit missing inside the date.
    QString digitado = texto;
    while (!digitado.isEmpty() && branco(digitado.back())) digitado.chop(1);
    QString limpo;
    for (const QChar c : digitado) {
        // isDigit above also takes digits of other scripts; here only "0" to "9" pass. A blank
        // still present lies inside the date, so "3_/12/2025" is refused.
        if (!separador(c) && !(c >= u'0' && c <= u'9')) return recusa(digitado, rotulo, incompleta);
        limpo += separador(c) ? u'/' : c;
    }
    const QStringList partes = limpo.split(u'/');
    // Day and month may have one digit, the year needs four. "1.2.2025" passes as 1/2/2025, while
    // "31/12/" has an empty third part and is incomplete.
    if (partes.size() != 3 || partes[0].isEmpty() || partes[0].size() > 2 || partes[1].isEmpty() ||
        partes[1].size() > 2 || partes[2].size() != 4)
        return recusa(digitado, rotulo, incompleta);

    const int dia = partes[0].toInt(), mes = partes[1].toInt(), ano = partes[2].toInt();
    // Month and year are checked before the day: the month indexes kMeses, and QDate has no year
    // 0, so daysInMonth would have nothing to count.
    if (mes < 1 || mes > 12)
        return recusa(digitado, rotulo,
                      QStringLiteral("o mês vai de 01 a 12; digite uma data como 31/12/2025"));
    if (ano < 1)
        return recusa(digitado, rotulo, QStringLiteral("não há ano 0000; digite uma data como 31/12/2025"));
    const QDate primeiro(ano, mes, 1);
    const int dias = primeiro.daysInMonth();
    // For "29/02/2025" dias is 28, so the refusal names fevereiro and offers 28/02/2025 as the
    // example.
    if (dia < 1 || dia > dias)
        return recusa(digitado, rotulo,
                      QStringLiteral("em %1 de %2 o dia vai de 01 a %3; digite uma data como %4")
                          .arg(QString::fromUtf8(kMeses[mes - 1]), partes[2], QString::number(dias),
                               QDate(ano, mes, dias).toString(QStringLiteral("dd/MM/yyyy"))));
    DataConsulta r;
    r.situacao = DataConsulta::Situacao::Valida;
    r.data = QDate(ano, mes, dia);
    return r;
}

QString TextoDataDaTela(const QLineEdit* edit) {
    // text() drops every blank of the mask, the ones inside the date too.
    if (edit->inputMask().isEmpty()) return edit->text();
    QString t = edit->displayText();
    while (!t.isEmpty() && branco(t.back())) t.chop(1);
    return t;
}

DataConsulta DataConsultaDaTela(QLineEdit* edit, const QString& rotulo) {
    DataConsulta r = LeDataConsulta(TextoDataDaTela(edit), rotulo);
    if (r.recusada()) recusaNaTela(edit, r.recusa);
    return r;
}

QString RecusaPeriodoInvertido(const QDate& inicio, const QString& rotuloInicio, const QDate& fim,
                               const QString& rotuloFim) {
    // A missing date leaves nothing to compare, and equal dates are in order: a period of one day
    // is taken.
    if (!inicio.isValid() || !fim.isValid() || fim >= inicio) return {};
    const QString formato = QStringLiteral("dd/MM/yyyy");
    return recusa(fim.toString(formato), rotuloFim,
                  QStringLiteral("digite uma data igual ou posterior à do campo \"%1\", %2")
                      .arg(rotuloInicio, inicio.toString(formato)))
        .recusa;
}

PeriodoConsulta LePeriodoConsulta(const QString& textoInicio, const QString& rotuloInicio,
                                  const QString& textoFim, const QString& rotuloFim) {
    PeriodoConsulta p;
    p.inicio = LeDataConsulta(textoInicio, rotuloInicio);
    // A refused start ends the reading, so the end stays at its default, Vazia, whatever was typed
    // there.
    if (p.inicio.recusada()) {
        p.recusa = p.inicio.recusa;
        return p;
    }
    p.fim = LeDataConsulta(textoFim, rotuloFim);
    // Set ahead, since from here on a refusal can only be the end's, for its own form or for the
    // order; it is cleared below when there is none.
    p.recusaFim = true;
    if (p.fim.recusada()) {
        p.recusa = p.fim.recusa;
    } else {
        p.recusa = RecusaPeriodoInvertido(p.inicio.data, rotuloInicio, p.fim.data, rotuloFim);
    }
    if (p.recusa.isEmpty()) p.recusaFim = false;
    return p;
}

PeriodoConsulta PeriodoConsultaDaTela(QLineEdit* inicio, const QString& rotuloInicio, QLineEdit* fim,
                                      const QString& rotuloFim) {
    PeriodoConsulta p =
        LePeriodoConsulta(TextoDataDaTela(inicio), rotuloInicio, TextoDataDaTela(fim), rotuloFim);
    if (p.recusado()) recusaNaTela(p.recusaFim ? fim : inicio, p.recusa);
    return p;
}
