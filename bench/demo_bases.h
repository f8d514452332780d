#pragma once

// The demo municipality's databases of a scale, made once under a base folder and reused while the
// generator and the schema library that made them stay the same.

#include <QList>
#include <QString>
#include <QStringList>

namespace bench {

// BASE/sSCALE-VERSION/VENK2025.FDB (with VENK2024.FDB beside it), made when missing; VERSION is
// that of the generator and the schema that make it. Raises std::runtime_error saying why when the scale cannot
// be made (before touching the folder) or the generation fails (the half-made folder is removed).
QString bancoDemo(const QString& base, int escala);

// The databases of every scale, made before any run; on a failure prints why and answers false.
bool preparaBancos(const QString& base, const QList<int>& escalas);

// The numbers of a comma list ("20,80").
inline QList<int> listaInteiros(const QString& texto) {
    QList<int> l;
    for (const QString& s : texto.split(u',', Qt::SkipEmptyParts)) l << s.trimmed().toInt();
    return l;
}

}  // namespace bench
