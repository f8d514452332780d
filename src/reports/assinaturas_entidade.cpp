/*
 * Keeps the left, centre and right signature blocks of an entity as one record of
 * dm_.CdsAssinatura, saved to a file, and reads entity names and role holders from TABEMPRESA
 * through the shared query dm_.CdsAux. PreparaArquivo has to run before Carrega or Grava, because
 * it binds the dataset to its file and creates the file they open. DoPapel only returns a filled
 * block, and nothing reaches the file until Grava receives it. The text from Sufixo ties a
 * position to its fields in reading, writing and labelling alike.
 */
#include "reports/assinaturas_entidade.h"

#include "common/sql_filters.h"
#include "data/data_module.h"
#include "data/suite_settings.h"
#include "platform/dataset/client_dataset.h"
#include "platform/system/pasta_compartilhada.h"
#include "reports/itens_anexos.h"

namespace {

QString u8(const char* texto) {
    return QString::fromUtf8(texto);
}

}  // namespace

// The suffix is part of the stored field names, as in FAZ_ESQUERDA or CPF_CENTRO, so a changed
// text here would no longer match files already written.
QString AssinaturasEntidade::Sufixo(PosicaoAssinatura p) {
    switch (p) {
        case PosicaoAssinatura::ESQ:
            return QStringLiteral("ESQUERDA");
        case PosicaoAssinatura::CEN:
            return QStringLiteral("CENTRO");
        case PosicaoAssinatura::DIR:
            break;
    }
    return QStringLiteral("DIREITA");
}

const QStringList& AssinaturasEntidade::Papeis() {
    // The index in this list is the number kept in BlocoAssinatura::tipo, so reordering it would
    // change the meaning of stored records. The texts must also equal the keys of prefixos in
    // DoPapel.
    static const QStringList papeis{QString(),
                                    QStringLiteral("AUTORIDADE"),
                                    QStringLiteral("CONTADOR"),
                                    QStringLiteral("TESOUREIRO"),
                                    QStringLiteral("AUTORIZADOR DE DESPESA"),
                                    u8("SECRETÁRIO DE FINANÇAS")};
    return papeis;
}

QString AssinaturasEntidade::NormalizaCodigo(const QString& codigo) {
    return CodigoEntidade(codigo);
}

QString AssinaturasEntidade::arquivo() const {
    return Retorna_Caminho(QStringLiteral("D")) + QStringLiteral("ASSINATURA_RELATORIO.XML");
}

QString AssinaturasEntidade::RotuloEmpresa(const QString& codigo) {
    // "0" needs no query. A code without a row in TABEMPRESA falls through to the last return and
    // keeps its own number in the label.
    if (codigo != QLatin1String("0")) {
        dm_.CdsAux.close();
        dm_.CdsAux.setCommandText(QStringLiteral("SELECT * FROM TABEMPRESA WHERE EMPRESA = ") +
                                  TextoSql(codigo));
        dm_.CdsAux.open();
        const bool achou = !dm_.CdsAux.isEmpty();
        const QString nome = achou ? dm_.CdsAux.fieldByName(QStringLiteral("NOME")).asString() : QString();
        dm_.CdsAux.close();
        if (achou) return QStringLiteral(" Empresa: ") + codigo + QStringLiteral(" - ") + nome;
    }
    return QStringLiteral(" Empresa: ") + codigo + QStringLiteral(" - Consolidado. ");
}

void AssinaturasEntidade::PreparaArquivo() {
    ds::ClientDataset& cds = dm_.CdsAssinatura;
    // The dataset is shared, and a filter left on it could hide records from the locate calls in
    // Carrega and Grava.
    cds.setFiltered(false);
    cds.setFilter(QString());
    cds.close();
    const QString f = arquivo();
    cds.setFileName(f);
    // Any result other than Nada keeps what is there; going on would replace it with an empty
    // file.
    if (compartilhada::achado(f) != compartilhada::Achado::Nada) return;
    cds.createDataSet();
    cds.emptyDataSet();
    cds.saveToFile(f, ds::PacketFormat::Binary);
    cds.close();
}

std::optional<BlocosAssinatura> AssinaturasEntidade::Carrega(const QString& codigo) {
    ds::ClientDataset& cds = dm_.CdsAssinatura;
    cds.open();
    // The code is compared as passed, so it should already have the form NormalizaCodigo gives.
    if (!cds.locate(QStringLiteral("COD_EMPRESA"), codigo)) return std::nullopt;
    BlocosAssinatura blocos;
    for (int i = 0; i < 3; ++i) {
        // The loop index serves as both enum value and array index, which holds only while ESQ,
        // CEN and DIR stay 0, 1 and 2.
        const QString s = Sufixo(PosicaoAssinatura(i));
        BlocoAssinatura& b = blocos[size_t(i)];
        b.faz = cds.fieldByName(QStringLiteral("FAZ_") + s).asBoolean();
        b.nome = cds.fieldByName(QStringLiteral("NOME_") + s).asString();
        b.cargo = cds.fieldByName(QStringLiteral("CARGO_") + s).asString();
        b.cpf = cds.fieldByName(QStringLiteral("CPF_") + s).asString();
        b.tipo = cds.fieldByName(QStringLiteral("TIPO_") + s).asInteger();
    }
    return blocos;
}

std::optional<BlocoAssinatura> AssinaturasEntidade::DoPapel(const QString& codigo, const QString& papel) {
    // Maps a role to the stem of its columns: "TESOUREIRO" reads NOME_TESOU, CARGO_TESOU and
    // CPF_TESOU. The empty first role has no entry and gives nullopt.
    static const std::map<QString, QString> prefixos{
        {QStringLiteral("AUTORIDADE"), QStringLiteral("AUTORID")},
        {QStringLiteral("CONTADOR"), QStringLiteral("CONT")},
        {QStringLiteral("TESOUREIRO"), QStringLiteral("TESOU")},
        {QStringLiteral("AUTORIZADOR DE DESPESA"), QStringLiteral("ORDENA")},
        {u8("SECRETÁRIO DE FINANÇAS"), QStringLiteral("FINAN")}};
    const auto it = prefixos.find(papel);
    if (it == prefixos.end()) return std::nullopt;
    ds::ClientDataset& aux = dm_.CdsAux;
    aux.close();
    aux.setCommandText(QStringLiteral("SELECT * FROM TABEMPRESA WHERE EMPRESA = ") + TextoSql(codigo));
    aux.open();
    if (aux.isEmpty()) {
        aux.close();
        return std::nullopt;
    }
    const QString& p = it->second;
    // The accountant's role column has a longer stem: CARGO_CONTADOR, beside NOME_CONT and
    // CPF_CONT.
    const QString cargo = p == QLatin1String("CONT") ? p + QStringLiteral("ADOR") : p;
    // faz and tipo keep their defaults, true and 0; the chosen role is not recorded in the block
    // here.
    BlocoAssinatura b;
    b.nome = aux.fieldByName(QStringLiteral("NOME_") + p).asString();
    b.cargo = aux.fieldByName(QStringLiteral("CARGO_") + cargo).asString();
    b.cpf = aux.fieldByName(QStringLiteral("CPF_") + p).asString();
    aux.close();
    return b;
}

void AssinaturasEntidade::Grava(const QString& codigo, const BlocosAssinatura& blocos) {
    ds::ClientDataset& cds = dm_.CdsAssinatura;
    cds.open();
    try {
        if (cds.locate(QStringLiteral("COD_EMPRESA"), codigo))
            cds.edit();
        else
            cds.append();
        cds.fieldByName(QStringLiteral("COD_EMPRESA")).setAsString(codigo);
        for (int i = 0; i < 3; ++i) {
            const QString s = Sufixo(PosicaoAssinatura(i));
            const BlocoAssinatura& b = blocos[size_t(i)];
            cds.fieldByName(QStringLiteral("FAZ_") + s).setAsBoolean(b.faz);
            cds.fieldByName(QStringLiteral("NOME_") + s).setAsString(b.nome);
            cds.fieldByName(QStringLiteral("CARGO_") + s).setAsString(b.cargo);
            cds.fieldByName(QStringLiteral("CPF_") + s).setAsString(b.cpf);
            cds.fieldByName(QStringLiteral("TIPO_") + s).setAsInteger(b.tipo);
        }
        cds.post();
        // Folds the posted change into the base data first, so that the file carries no pending
        // change log.
        cds.mergeChangeLog();
        cds.saveToFile(arquivo(), ds::PacketFormat::Binary);
    } catch (...) {
        // Nothing written: the next load reads the file as it stands.
        cds.cancel();
        // When saving fails the record is already posted and merged, so cancel alone cannot undo
        // it; closing discards the copy in memory.
        cds.close();
        throw;
    }
}

QString AssinaturasEntidade::RotuloCampo(const QString& campo) {
    const QString nome = campo.section(u'_', 0, 0);
    // Takes everything after the first underscore: "NOME_ESQUERDA" splits into "NOME" and
    // "ESQUERDA". FAZ_ and TIPO_ fields get an empty rotulo and come back unchanged.
    const QString sufixo = campo.section(u'_', 1);
    const QString rotulo = nome == QLatin1String("NOME")    ? QStringLiteral("Nome")
                           : nome == QLatin1String("CARGO") ? QStringLiteral("Cargo")
                           : nome == QLatin1String("CPF")   ? QStringLiteral("CPF")
                                                            : QString();
    for (int i = 0; i < 3; ++i)
        if (!rotulo.isEmpty() && sufixo == Sufixo(PosicaoAssinatura(i)))
            return rotulo + QStringLiteral(" da ") + TituloPainel(PosicaoAssinatura(i));
    return campo;
}

QString AssinaturasEntidade::TituloPainel(PosicaoAssinatura p) {
    switch (p) {
        case PosicaoAssinatura::ESQ:
            return QStringLiteral("Assinatura da Esquerda");
        case PosicaoAssinatura::CEN:
            return QStringLiteral("Assinatura do Centro");
        case PosicaoAssinatura::DIR:
            break;
    }
    return QStringLiteral("Assinatura da Direita");
}
