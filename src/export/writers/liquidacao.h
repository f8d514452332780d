#pragma once

struct ContextoGeracao;

// The liquidation files of the monthly set. Both share one classification prefix (programme,
// organ, unit, function, sub-function, action, element, sub-element, commitment and liquidation)
// and write, per liquidation or annulment, a record 10, its records 11 by source of funds and its
// records 12 by fiscal document.

// LQD + MesAno: the liquidations of the month, of the year's commitments (type 1) and of unpaid
// commitments of earlier years (type 2). Its record 11 is read back by the following year.
void Gera_LQD(ContextoGeracao& c);

// ALQ + MesAno: the annulments of liquidations of the month, each with the liquidation it annuls;
// amounts are written positive.
void Gera_ALQ(ContextoGeracao& c);
