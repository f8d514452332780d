#pragma once

struct ContextoGeracao;

// The bid files of the monthly set that follow the opening: judgement (JGL), homologation (HML),
// adhesion to a price registration (ARP) and waiver or unenforceability (DSI). They share the
// bids of the month and the winning-proposal chain of licitacao_abertura.h; without "Gerar
// Arquivos da Licitação" each writes its trailer alone.

// JGL + MesAno: the price map, a record 10 per priced proposal of each item of the bids of the
// month (winning or not), and after the last one of a bid its record 30 (judgement date).
void Gera_JGL(ContextoGeracao& c);
// HML + MesAno: a record 10 per item winner with the homologated value, each followed by the
// records 30 of its homologation date.
void Gera_HML(ContextoGeracao& c);
// ARP + MesAno: a record 10 per price survey of a price registration homologated in the month,
// followed by the records 11 of the winning items with their surveyed prices.
void Gera_ARP(ContextoGeracao& c);
// DSI + MesAno: per waiver or unenforceability process of the month a record 10, then its
// committee members (11), the price research of its items (12), its budget items (13) and its
// contracted (14) or accredited (15) suppliers. Logs a process without publication date.
void Gera_DSI(ContextoGeracao& c);
