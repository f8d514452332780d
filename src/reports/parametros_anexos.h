#pragma once

#include <QString>

// The run parameters that the annex dispatcher sets before it runs a report form; each report
// reads the ones it needs.
struct ParametrosAnexos {
    QString CodEMP;            // entity number without leading zeros; "0" consolidated and for a group
    QString CodEMPRESAS;       // for a group: "(1,3,7) " (the entities, then a blank); else empty
    QString MesATU;            // "01" to "12"
    QString DataIni;           // first day of the month, day.month.year
    QString DataFim;           // last day of the month, day.month.year
    QString vsDataAssinatura;  // the date printed above the signatures
    bool RegiaoESQ = false;    // print the left, centre and right signatures
    bool RegiaoCEN = false;
    bool RegiaoDIR = false;
};
