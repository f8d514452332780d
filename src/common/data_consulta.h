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

// Reads `texto` (day, month and year separated by "/" or ".", the blanks of a mask ignored) as the
// date of the field labelled `rotulo`. A refusal reads, e.g.:
//   O campo "Data de Referência" não aceita "31/12/": digite uma data completa, com dia, mês e
//   ano de quatro algarismos, como 31/12/2025.
//   O campo "Data de Referência" não aceita "29/02/2025": em fevereiro de 2025 o dia vai de 01 a
//   28; digite uma data como 28/02/2025.
DataConsulta LeDataConsulta(const QString& texto, const QString& rotulo);

// The date typed in `edit`, as LeDataConsulta reads it. A refused date is shown in one box
// ("Atenção") over the edit's window and the edit takes the focus.
DataConsulta DataConsultaDaTela(QLineEdit* edit, const QString& rotulo);
