#pragma once

#include <QString>
#include <QVariant>

// What the court files do with the codes of the entity settings, the responsible persons and the
// economic-category correlation of carried commitments, as one rule per value: the screens refuse
// a value out of its domain where it is typed, the inconsistency analysis and the writers name one
// already stored. Each rule answers empty for a value that the files take as it is, else what to
// type instead (the end of the sentence `O campo "X" não aceita "Y": ...`). A blank value is not
// out of the domain: each file already tells a missing one as it does.
namespace dominio_codigos {

// TABEMPRESA.COD_TCE ("Num. Consolid."): written in the two positions of the UOC record 10.
QString Consolidacao(const QString& valor);
// A CNPJ (TABEMPRESA.CGC, RESPONSAVEIS.CNPJ_EMPRESA_TERC): its 14 digits and check digits, as the
// program's CNPJ validator checks them.
QString Cnpj(const QString& valor);
// RESPONSAVEIS.CRC of a person of kind `tipo` (TIPO_RELAT): the accountant's CRC fills the 11
// positions of the UOC record 12; the legal officer's OAB number the 8 numeric positions of record
// 14. Other kinds are not written.
QString Crc(const QString& valor, const QString& tipo);
// Widths of the CRC fields of the UOC records: 11 (accountant), 8 (legal officer), 0 (not written).
int TamanhoCrc(const QString& tipo);

// The previous-year columns of a carried commitment (DESPES): the source group FRG (1 digit) and
// its detail code FRC (2 digits) that with VINGRUPO make the 6-digit source of the LQD and OPS records
// and that the commitments listing compares; the previous category CATEC_ANT2 (8 digits, without
// dots) of the RSP and OPS allocations; the previous unit CODUNI_MS (1 to 99, two positions).
QString GrupoFonte(const QString& valor);
QString EspecificacaoFonte(const QString& valor);
QString CategoriaAnterior(const QString& valor);
QString UnidadeAnterior(const QVariant& valor);

// The rule of a DESPES column above by its name (FRG, FRC, CATEC_ANT2, CODUNI_MS); empty for
// another column.
QString ColunaEmpenho(const QString& coluna, const QVariant& valor);

// The box's sentence for `valor` refused in the field labelled `rotulo` with `dica` (a rule's answer).
QString Recusa(const QString& rotulo, const QString& valor, const QString& dica);

}  // namespace dominio_codigos
