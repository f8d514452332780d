#pragma once

struct ContextoGeracao;

// The monthly AOP file: the annulments made in the month of payment orders paid earlier, and the
// payments of the commitments annulled in the month (entries of kind 'DA'). Everything is first
// gathered into four work tables, merging repeated keys and summing their amounts: the annulled
// OP and its classification (record 10), the annulled liquidations (record 11), the financial
// movements with their sources of funds (records 12 and 13) and the retentions (record 14); the
// records are then written in key order. The movements enter the bank-balance register (column
// "AOP", side "ENT"), except those of extra-budget OPs of the first pass.
void Gera_AOP(ContextoGeracao& c);
