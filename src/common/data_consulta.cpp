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

}  // namespace

DataConsulta LeDataConsulta(const QString& texto, const QString& rotulo) {
    const QString incompleta =
        QStringLiteral("digite uma data completa, com dia, mês e ano de quatro algarismos, como 31/12/2025");
    // Blanks, separators and zeros only: nothing typed.
    bool algo = false;
    for (const QChar c : texto) {
        if (c.isDigit() && c != u'0') algo = true;
        if (!c.isDigit() && !separador(c) && !branco(c)) algo = true;
    }
    if (!algo) return {};

    QString limpo;
    for (const QChar c : texto) {
        if (branco(c)) continue;
        if (!separador(c) && !(c >= u'0' && c <= u'9')) return recusa(texto, rotulo, incompleta);
        limpo += separador(c) ? u'/' : c;
    }
    const QStringList partes = limpo.split(u'/');
    if (partes.size() != 3 || partes[0].isEmpty() || partes[0].size() > 2 || partes[1].isEmpty() ||
        partes[1].size() > 2 || partes[2].size() != 4)
        return recusa(texto, rotulo, incompleta);

    const int dia = partes[0].toInt(), mes = partes[1].toInt(), ano = partes[2].toInt();
    if (mes < 1 || mes > 12)
        return recusa(texto, rotulo, QStringLiteral("o mês vai de 01 a 12; digite uma data como 31/12/2025"));
    if (ano < 1)
        return recusa(texto, rotulo, QStringLiteral("não há ano 0000; digite uma data como 31/12/2025"));
    const QDate primeiro(ano, mes, 1);
    const int dias = primeiro.daysInMonth();
    if (dia < 1 || dia > dias)
        return recusa(texto, rotulo,
                      QStringLiteral("em %1 de %2 o dia vai de 01 a %3; digite uma data como %4")
                          .arg(QString::fromUtf8(kMeses[mes - 1]), partes[2], QString::number(dias),
                               QDate(ano, mes, dias).toString(QStringLiteral("dd/MM/yyyy"))));
    DataConsulta r;
    r.situacao = DataConsulta::Situacao::Valida;
    r.data = QDate(ano, mes, dia);
    return r;
}

DataConsulta DataConsultaDaTela(QLineEdit* edit, const QString& rotulo) {
    DataConsulta r = LeDataConsulta(edit->text(), rotulo);
    if (r.recusada()) {
        ui::Dialogs::current().warning(QStringLiteral("Atenção"), r.recusa, edit->window());
        edit->setFocus();
    }
    return r;
}
