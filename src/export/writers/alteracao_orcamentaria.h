#pragma once

struct ContextoGeracao;

// AOC + MesAno + .TXT: the budget changes that the entity entered in the month and the laws that
// authorised them. Per budget action one record 10 (balances before and after the month), per
// change one record 11 (element, date, running sequence, kind, amount and balances) followed by
// one record 12 per source of funds; a change of kind 16 is written as kind 16 with zero amounts
// and again as kind 01. Then the laws: 90 supplementation, 91 special credit, 92 reallocation,
// 93 plan change (91 to 93 only with "Faz Registro 93"), 94 decrees. Each change entry is keyed
// to its record 10 for the LNC file, and every law is expected as a document beside the files.
// A month without changes gives the trailer alone. Lines of 86 characters.
void Gera_AOC(ContextoGeracao& c);
