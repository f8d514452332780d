#pragma once

struct ContextoGeracao;

// TRB + MesAno: the month's transfers between two different bank or cash accounts. One record 10
// per origin account and (destination) source of funds with the total sent, each followed by one
// record 11 per destination account with the amount received there. Every transfer is registered
// under "TRB" in the bank-balance register (outflow on the origin, inflow on the destination) and
// each record 11 keys the journal's transfer entries of both accounts. Lines of 77 characters.
void Gera_TRB(ContextoGeracao& c);

// TFR + MesAno: the month's transfers that change the source of funds. One record 10 per origin
// account and origin source with the amount taken from it, each followed by one record 11 per
// destination source with the amount added to it. Both sides are registered under "TFR" on the
// origin account. Lines of 59 characters.
void Gera_TFR(ContextoGeracao& c);

// RSP + MesAno: the entity's unpaid commitments of earlier exercises. In January every one of
// them, with a record 12 of take-over for those of 2012 or before; in the other months only those
// paid or liquidated in the month. Lines of 157 characters.
void Gera_RSP(ContextoGeracao& c);
