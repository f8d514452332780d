#pragma once

// The sub-annexes of the monthly accountability set beyond the trial balances, on the sub-annex
// frame: tabular members, typed tables summed into fixed lines, labelled blocks and the contract
// sub-annexes. Each form is registered with the annex dispatcher under its class name.

#include "reports/subanexo_ajustado.h"
#include "reports/subanexo_xvi.h"
#include "reports/subanexo_xvii.h"
#include "reports/subanexo_xviii.h"
#include "reports/subanexos_fichas.h"
#include "reports/subanexos_somas.h"
#include "reports/subanexos_tabulares.h"
