#pragma once

struct ContextoGeracao;

// The multi-year plan (PPA) files of the annual set (folder PPA_LDO_LOA).

// LPP + year + .TXT ("LPP   - ARQUIVO DAS LEIS DO PPA – PLANO PLURIANUAL"): per plan law, record 10
// (number and date) and 11 (publication), then records 20 and 21 of the amending law with the
// highest number in force on 1 January of the year, when there is one; lines of 318 characters.
void Gera_LPP(ContextoGeracao& c);

// PRO + year + .TXT ("PRO   - ARQUIVO DOS PROGRAMAS DO PPA"): one record 10 per programme of the
// plan's actions with its objective and the resources of the plan's four years; lines of 411.
void Gera_PRO(ContextoGeracao& c);

// AMP + year + .TXT ("AMP   - ARQUIVO DAS AÇÕES E METAS DO PPA"): one record 10 per action of the
// plan with its goals and resources per plan year; lines of 384. Rebuilds the actions register
// (AMP_DSP.XML in the data folder) from the rows written and sets AmpDspCarregado, so that the DSP
// writer of the same run checks its budget lines against the plan.
void Gera_AMP(ContextoGeracao& c);
