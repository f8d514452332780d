#pragma once

#include <QString>

struct ContextoGeracao;
class GeraOrdax;
struct OpcoesGeracao;
namespace ds {
class ClientDataset;
}

// The bid files of the monthly set (all "(novo 2014)"): the rules that every bid writer shares,
// and the writers of ABL (opening of the bid), RPL (committee), HBL (qualified bidders),
// PRL (legal opinions) and DMR (reverse-auction and price-registration decrees).

// Whether bid items are numbered by their group: PARAMCOPRAS.AGRUPACAO of row 1 without blanks is
// "1" (a null counts as "1"; without row 1 the answer is False). Runs on DM.CdsAux, so call it
// before opening the writer's own query there.
bool Itens_Agrupados(ContextoGeracao& c);

// SQL pieces shared by the bid writers. The winning-proposal chain uses the aliases
// F (CADPRO_FINAL), P (CADPRO_PROPOSTA), PL (CADPROLIC), CL (CADLICITACAO) and L (CADLIC), each
// followed by the suffix `s`, so that a sub-query can walk a second chain beside the main one.
namespace licitacao {

// Opens the file `codigo` + MesAno through the kit. Answers False when the writer has nothing more
// to do: the file is not ticked (nothing written), or the bid files are not asked for (the file
// is closed at once with its trailer of width `tambranco99`).
bool AbreArquivo(ContextoGeracao& c, const QString& codigo, int tambranco99);

// "CADPRO_FINAL F INNER JOIN CADPRO_PROPOSTA P ... INNER JOIN CADLIC L ...": the chain from a
// supplier's final result through its proposal of the last session and the bid item to the bid.
QString CadeiaVencedora(const QString& s = {});
// The winning rows of the chain: F.SUBEM = '1'.
QString CondicaoVencedora(const QString& s = {});
// The bids of the month: situation '3', homologated in the reference month of the exercise year,
// of the exported entity.
QString CondicaoLicitacoesDoMes(const GeraOrdax& k, const QString& s = {});
// "SELECT F9.NUMLIC FROM ...": the bids of the month that have a winning proposal (its chain takes
// the suffix 9).
QString LicitacoesSelecionadas(const GeraOrdax& k);

// Column expressions (without their AS).
QString ExercicioLicitacao(const QString& s = {});       // the two-digit year of PROCLIC + 2000
QString NroProcessoLicitatorio(const QString& s = {});   // the six-digit number of PROCLIC
QString NroLote(const QString& s = {});                  // characters 5-8 of the lot, '1' when null
QString NroItem(bool agrupados, const QString& s = {});  // PL.ITEM_AG grouped, else F.ITEMP
QString TipoDocumento(const QString& desfor);            // 1 CPF, 2 CNPJ, 3 other
QString NroDocumento(const QString& desfor);             // INSMF for CPF and CNPJ, else CODIF
QString DataPublicacao(const QString& numlic);           // DTPUB of a publication of the bid

// The bid's key that follows the record type: CODORGAO (N 2), CODUNIDADE (N 2),
// EXERCICIOLICITACAO (N 4) and NROPROCESSOLICITATORIO (N 12) of the current row of `q`.
QString ChaveLicitacao(GeraOrdax& k, ds::ClientDataset& q);

// "'02' AS CODORGAO, '01' AS CODUNIDADE, " from the window's organ and unit.
QString ColunasOrgaoUnidade(const OpcoesGeracao& o);
// The exported entity's address as the columns ENDERECOENTIDADE, BAIRROENTIDADE, CIDADEENTIDADE,
// UFENTIDADE, CEPENTIDADE, FONEENTIDADE and EMAILENTIDADE, each followed by ", ".
QString ColunasEnderecoEntidade(const GeraOrdax& k);

}  // namespace licitacao

// ABL + MesAno: per bid of the month with a winning proposal a record 10, then per priced item of
// the bid a record 11 (price research) followed by a record 12 (reference price). Logs a bid
// without publication date.
void Gera_ABL(ContextoGeracao& c);
// RPL + MesAno: record 20 per member of each committee of the selected bids.
void Gera_RPL(ContextoGeracao& c);
// HBL + MesAno: record 10 per bidder of the selected bids, with its registrations and certificates.
void Gera_HBL(ContextoGeracao& c);
// PRL + MesAno: record 10 per legal opinion (by a person with a CPF) on the selected bids.
void Gera_PRL(ContextoGeracao& c);
// DMR + MesAno: record 10 per decree of the entity issued in the month.
void Gera_DMR(ContextoGeracao& c);
