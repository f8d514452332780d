#pragma once

struct ContextoGeracao;

// The extra-budget files of the monthly set (folder BALANCETE).

// EXT + MesAno + .TXT: the month's movements of the entity's extra-budget sheets, first the
// receipts (category "0"), then the payments (category "1"). Per movement a record 10 with the
// sheet's court classification, under it a record 11 per bank account and, after each, a record 12
// with the account's source of funds. Feeds the bank-balance register (column "EXT": receipts in,
// payments out).
void Gera_EXT(ContextoGeracao& c);

// AEX + MesAno + .TXT: the month's annulments of extra-budget movements in four sections (revenue
// annulments, revenue and expense annulments of transfers between entities, expense annulments),
// amounts positive, each with its records 11 and 12 per bank account. A revenue annulment that was
// not made as a reversal of a known entry is logged and leaves the file with its trailer only.
// Feeds the bank-balance register (column "AEX").
void Gera_AEX(ContextoGeracao& c);
