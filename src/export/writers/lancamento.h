#pragma once

struct ContextoGeracao;

// The accounting files of the monthly set, both written only when "Gerar Arquivos do Plano de
// Contas" is ticked (otherwise each holds its trailer alone).

// LNC + MesAno: the entity's court-journal entries of the month, one record 10 per entry and one
// record 11 per account movement, each detail keyed to the export record that produced the entry
// (the key register filled by the other writers). January adds the opening entries, July one
// cumulative entry of January to June. Closes and saves the key register (CHAVE_LNC.XML).
void Gera_LNC(ContextoGeracao& c);

// PCT + MesAno: the court chart of accounts sent up to the month, by unit type: record 10, then
// per level its format (record 11) and its accounts (records 12).
void Gera_PCT(ContextoGeracao& c);
