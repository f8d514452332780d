#pragma once

#include "export/gera_ordax.h"
#include "platform/dataset/client_dataset.h"
#include "platform/db/decimal.h"

#include <QDate>
#include <QString>

// What every file writer uses to read its rows and build its records. A writer says
// `using namespace escrita;` inside its own anonymous namespace.
namespace escrita {

// The field types of Ret.
inline const QString S = QStringLiteral("S");
inline const QString N = QStringLiteral("N");
inline const QString V = QStringLiteral("V");
inline const QString D = QStringLiteral("D");
inline const QString DSBarra = QStringLiteral("DSBarra");
inline const QString CPFSemPontos = QStringLiteral("CPFSemPontos");

// A column of the dataset's current row: as text, as an exact amount (zero when null), as a date
// (invalid when null).
inline QString campo(ds::ClientDataset& d, const char* nome) {
    return d.fieldByName(QString::fromLatin1(nome)).asString();
}
inline db::Decimal valor(ds::ClientDataset& d, const char* nome) {
    ds::Field& f = d.fieldByName(QString::fromLatin1(nome));
    return f.isNull() ? db::Decimal() : f.asDecimal();
}
inline QDate data(ds::ClientDataset& d, const char* nome) {
    return d.fieldByName(QString::fromLatin1(nome)).asDate();
}

// The six-digit line number that closes every record.
inline QString numeroLinha(GeraOrdax& k) {
    return k.Ret(N, QString::number(k.SequenciaLinha), 6);
}

}  // namespace escrita
