#pragma once

// Lookups of the parameterised reports: entity, entity group, budget classification, supplier,
// generic and special-fund pickers, and the special-funds register (see pesquisa_comum.h for how
// a caller shows a picker and reads its choice).

#include "reports/fundos.h"
#include "reports/localiza_despesa.h"
#include "reports/localiza_emp_grupo.h"
#include "reports/pesquisa_comum.h"
#include "reports/pesquisa_empresa.h"
#include "reports/pesquisa_fornecedor.h"
#include "reports/pesquisa_fundo.h"
#include "reports/pesquisa_generica.h"
