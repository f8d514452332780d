#pragma once

#include <QDate>
#include <QString>

#include <functional>

struct ContextoGeracao;

// The three files that open each set: IDE (municipality and period), ORGAO (the organs and their
// managers) and ISI (the software that produced the set). Each writer creates its file through the
// kit when it is ticked, logs the faults of its rows and closes it; IDE has no trailer.

// Annual set (folder PPA_LDO_LOA).
void Gera_IDE_PPA(ContextoGeracao& c);    // IDE.TXT, record 40
void Gera_ORGAO_PPA(ContextoGeracao& c);  // ORGAO.TXT, one record 10 per entity not extinct before the year
void Gera_ISI_PPA(ContextoGeracao& c);    // ISI + year + .TXT

// Monthly set (folder BALANCETE).
void Gera_IDE(ContextoGeracao& c);    // IDE.TXT, record 10 with the entity's organ type and the month
void Gera_ORGAO(ContextoGeracao& c);  // ORGAO.TXT, the exported entity and its manager
void Gera_ISI(ContextoGeracao& c);    // ISI + MesAno + .TXT

// What these files take from outside the database: today's date (generation-date fields) and the
// running program's version (ISI). Tests fix both to compare whole files.
struct AmbienteIdentificacao {
    std::function<QDate()> hoje;
    std::function<QString()> versao;
};
AmbienteIdentificacao& Ambiente_Identificacao();
