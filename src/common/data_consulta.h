#pragma once

#include <QDate>
#include <QString>

class QLineEdit;

// A date typed for a query (a report's reference date or period): taken only whole, with day,
// month and a four-digit year ("31/12/2025"), and only when that day exists. Nothing is completed
// here and nothing is left to the database to read: a date in any other form is refused with one
// box that names the field and says what to type. The own date edits (controls::TEvDateEdit)
// still complete what was typed when they are left; this takes what they hold at the run.

struct DataConsulta {
    enum class Situacao {
        Vazia,     // nothing typed: blanks, separators and zeros only
        Valida,    // `data` holds the date
        Recusada,  // `recusa` holds the box's text
    };
    Situacao situacao = Situacao::Vazia;
    QDate data;
    QString recusa;

    bool vazia() const { return situacao == Situacao::Vazia; }
    bool valida() const { return situacao == Situacao::Valida; }
    bool recusada() const { return situacao == Situacao::Recusada; }
};

// Reads `texto` (day, month and year separated by "/" or ".") as the date of the field labelled
// `rotulo`. The blanks of a mask ("_" or " ") are allowed only at the end, where nothing was typed
// yet; a blank left inside the date ("3_/12/2025", a day half retyped) makes it incomplete. A
// refusal reads, e.g.:
//   O campo "Data de Referência" não aceita "31/12/": digite uma data completa, com dia, mês e
//   ano de quatro algarismos, como 31/12/2025.
//   O campo "Data de Referência" não aceita "29/02/2025": em fevereiro de 2025 o dia vai de 01 a
//   28; digite uma data como 28/02/2025.
DataConsulta LeDataConsulta(const QString& texto, const QString& rotulo);

// The text of a date edit as the clerk sees it: under an input mask the mask's blanks stay where
// they stand inside the date ("3_/12/2025") and only the unfilled end is dropped ("31/12/").
QString TextoDataDaTela(const QLineEdit* edit);

// The date typed in `edit`, as LeDataConsulta reads TextoDataDaTela. A refused date is shown in
// one box ("Atenção") over the edit's window and the edit takes the focus.
DataConsulta DataConsultaDaTela(QLineEdit* edit, const QString& rotulo);

// A period typed for a query or a record (start and end): each date read as LeDataConsulta reads
// it, then the end not before the start. The first refusal is kept, naming its field; a reversed
// period names the end's:
//   O campo "Período (Até)" não aceita "01/01/2025": digite uma data igual ou posterior à do campo
//   "Período (De)", 31/12/2025.
// A period with one side empty is taken as it is.
struct PeriodoConsulta {
    DataConsulta inicio;
    DataConsulta fim;
    QString recusa;          // the box's text; empty when the period is taken
    bool recusaFim = false;  // the refused field is the end's

    bool recusado() const { return !recusa.isEmpty(); }
};

// The order check alone, for dates already read: the box's text when `fim` comes before `inicio`,
// naming the end's field; empty when in order or when either date is null.
QString RecusaPeriodoInvertido(const QDate& inicio, const QString& rotuloInicio, const QDate& fim,
                               const QString& rotuloFim);

PeriodoConsulta LePeriodoConsulta(const QString& textoInicio, const QString& rotuloInicio,
                                  const QString& textoFim, const QString& rotuloFim);

// The period typed in two edits, as LePeriodoConsulta reads their TextoDataDaTela. A refusal is one
// box ("Atenção") over the edits' window and the refused edit takes the focus; nothing else runs.
PeriodoConsulta PeriodoConsultaDaTela(QLineEdit* inicio, const QString& rotuloInicio, QLineEdit* fim,
                                      const QString& rotuloFim);
