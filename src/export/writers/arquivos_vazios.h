#pragma once

struct ContextoGeracao;

// Monthly files that the court still expects but that this system has nothing to put in: each is
// created (when ticked) with nothing but its trailer, line 000001. Named code + MesAno.
void Gera_EOC(ContextoGeracao& c);  // commitments tied to works or contracts; lines of 77 characters
void Gera_CVC(ContextoGeracao& c);  // vehicles consuming fuel; lines of 262 characters
void Gera_ECL(ContextoGeracao& c);  // fuel and lubricant stock; lines of 76 characters
void Gera_DFR(ContextoGeracao& c);  // detail of the sources of funds; lines of 213 characters
void Gera_DIC(ContextoGeracao& c);  // consolidated debt; lines of 216 characters
void Gera_DCL(ContextoGeracao& c);  // complementary fiscal-responsibility data; lines of 90 characters
void Gera_PAR(ContextoGeracao& c);  // actuarial projection of the pension scheme; lines of 53 characters
void Gera_BLC(ContextoGeracao& c);  // accounting trial balance (vetoed); lines of 97 characters

// AAL + MesAno: changes of organ/unit codes registered under the entity code 999999 that start in
// the reference month and end in it or later, one record 10 each; lines of 287 characters. Changes
// of the real entities never reach the file, so it normally holds only the trailer.
void Gera_AAL(ContextoGeracao& c);
