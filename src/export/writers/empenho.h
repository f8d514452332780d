#pragma once

struct ContextoGeracao;

// The monthly commitment files. Both open with the same budget classification of the item
// (programme, organ, unit, function, sub-function, action, element, sub-element, commitment).

// EMP + MesAno: per commitment of the month a record 10 (the commitment with its bidding data,
// creditor and authoriser), a record 11 (its source of funds) and, when it is tied to a work, a
// record 12. Keys the commitment's accounting entries to "04" when the chart of accounts is
// generated.
void Gera_EMP(ContextoGeracao& c);

// ANL + MesAno: per annulment of the month a record 10, under it a record 11 per source of funds
// and under each of those a record 12 per work. Keys the annulment's entries to "05".
void Gera_ANL(ContextoGeracao& c);
