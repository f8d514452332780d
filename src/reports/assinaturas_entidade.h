#pragma once

// Signature blocks of an entity, kept in DM.CdsAssinatura ("ASSINATURA_RELATORIO.XML").

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class TDM;

enum class PosicaoAssinatura { ESQ = 0, CEN = 1, DIR = 2 };

struct BlocoAssinatura {
    bool faz = true;
    QString nome, cargo, cpf;
    int tipo = 0;  // item of "Redefinir para:": 0 none, 1 AUTORIDADE ... 5 SECRETÁRIO DE FINANÇAS
};
using BlocosAssinatura = std::array<BlocoAssinatura, 3>;

class AssinaturasEntidade {
  public:
    explicit AssinaturasEntidade(TDM& dm) : dm_(dm) {}

    // "ESQUERDA", "CENTRO", "DIREITA".
    static QString Sufixo(PosicaoAssinatura p);
    // The roles of "Redefinir para:" (first item empty).
    static const QStringList& Papeis();
    // The entity code as the signature file keys it: no leading zeros, "0" when empty.
    static QString NormalizaCodigo(const QString& codigo);

    // " Empresa: 12 - NAME" or " Empresa: 0 - Consolidado. ".
    QString RotuloEmpresa(const QString& codigo);
    // Binds CdsAssinatura to the file, unfiltered and closed; creates the file empty when missing.
    void PreparaArquivo();
    // The entity's blocks; nullopt when it has no record.
    std::optional<BlocosAssinatura> Carrega(const QString& codigo);
    // Name, role and CPF of a role of the entity; nullopt when the entity has no row.
    std::optional<BlocoAssinatura> DoPapel(const QString& codigo, const QString& papel);
    // Writes the entity's record (edits it or appends it) and saves the whole file. The file's
    // texts keep the database's rules: a text longer than its field (DatasetError TextTooLong, the
    // field as its problem) or with a character outside Windows-1252 (DatasetError, the database
    // layer's message) is refused; then nothing is written and CdsAssinatura is left closed, to be
    // read again from the file.
    void Grava(const QString& codigo, const BlocosAssinatura& blocos);

    // "Assinatura da Esquerda", "Assinatura do Centro", "Assinatura da Direita".
    static QString TituloPainel(PosicaoAssinatura p);
    // How the dialog names a text field of the file: "CARGO_CENTRO" is "Cargo da Assinatura do
    // Centro"; another field by its name.
    static QString RotuloCampo(const QString& campo);

  private:
    QString arquivo() const;
    TDM& dm_;
};
