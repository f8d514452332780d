/*
 * Checks single values against the shape the court files give them and answers with an empty text
 * or with advice on what to type. The rules hold no state and can be called in any order.
 * ColunaEmpenho picks one of the four commitment rules by column name, and Recusa turns the advice
 * a rule gave into the full sentence for a field.
 */
#include "export/dominio_codigos.h"

#include "controls/ev_check_document.h"
#include "platform/dataset/dataset_error.h"

namespace dominio_codigos {

namespace {

// Exactly `n` digits, nothing else.
bool algarismos(const QString& valor, int n) {
    if (valor.size() != n) return false;
    for (QChar c : valor)
        if (c < u'0' || c > u'9') return false;
    return true;
}

bool vazio(const QString& valor) {
    return valor.trimmed().isEmpty();
}

}  // namespace

QString Consolidacao(const QString& valor) {
    // The file writes the last two digits, zeros in front: "001" is written "01", as meant.
    const QString v = valor.trimmed();
    if (v.isEmpty()) return {};
    // Passing the text's own length makes this a test for digits alone. Leading zeros are then
    // discounted, keeping the last digit: "007" has 3 - 2 = 1 significant digit and passes, "100"
    // has 3 and is refused.
    if (algarismos(v, int(v.size()))) {
        qsizetype zeros = 0;
        while (zeros < v.size() - 1 && v[zeros] == u'0') ++zeros;
        if (v.size() - zeros <= 2) return {};
    }
    return QStringLiteral(
        "o arquivo UOC do Tribunal tem duas posições para o número de consolidação; digite um número de 0 a "
        "99");
}

QString Cnpj(const QString& valor) {
    // The validator alone decides acceptance; what follows only chooses the advice, first for a
    // foreign character, then for the digit count, and last for the check digits.
    if (controls::TEvCheckCNPJ::IsValid(valor)) return {};
    int digitos = 0;
    for (QChar c : valor) {
        if (c >= u'0' && c <= u'9')
            ++digitos;
        else if (c != u' ' && c != u'.' && c != u'/' && c != u'-' && c != u'_')
            return QStringLiteral(
                "digite só os algarismos do CNPJ, com ou sem pontuação, como 11.222.333/0001-81");
    }
    if (digitos != 14)
        return QStringLiteral("o CNPJ tem 14 algarismos; digite-o completo, como 11.222.333/0001-81");
    return QStringLiteral(
        "os dígitos verificadores não conferem com o número; confira o CNPJ no cartão da empresa e digite-o "
        "de novo");
}

int TamanhoCrc(const QString& tipo) {
    if (tipo == QLatin1String("CONTADOR")) return 11;
    if (tipo == QLatin1String("SETOR JURIDICO")) return 8;
    return 0;
}

QString Crc(const QString& valor, const QString& tipo) {
    const QString v = valor.trimmed();
    const int tamanho = TamanhoCrc(tipo);
    if (v.isEmpty() || tamanho == 0) return {};
    // Trying the lengths 1 to 8 accepts any run of up to eight digits; punctuation or a letter
    // fails them all.
    if (tamanho == 8) {
        for (int n = 1; n <= 8; ++n)
            if (algarismos(v, n)) return {};
        return QStringLiteral(
            "o arquivo UOC do Tribunal guarda o número da OAB do setor jurídico em 8 algarismos; digite só "
            "os "
            "algarismos, como 12345");
    }
    // The limit counts characters, punctuation included: "012345/O-8" takes 10 of the 11.
    if (v.size() <= tamanho) return {};
    return QStringLiteral(
        "o arquivo UOC do Tribunal guarda 11 caracteres do CRC do contador; digite o registro em até 11 "
        "caracteres, como 012345/O-8");
}

QString GrupoFonte(const QString& valor) {
    if (vazio(valor) || algarismos(valor, 1)) return {};
    return QStringLiteral(
        "o grupo da fonte de recurso tem 1 algarismo nos arquivos do Tribunal; digite-o como 1");
}

QString EspecificacaoFonte(const QString& valor) {
    if (vazio(valor) || algarismos(valor, 2)) return {};
    return QStringLiteral(
        "a especificação da fonte de recurso tem 2 algarismos nos arquivos do Tribunal; digite-a com o zero "
        "à "
        "esquerda, como 01");
}

QString CategoriaAnterior(const QString& valor) {
    if (vazio(valor) || algarismos(valor, 8)) return {};
    return QStringLiteral(
        "a categoria econômica antiga tem 8 algarismos nos arquivos do Tribunal; digite-a sem pontos, como "
        "33903900");
}

QString UnidadeAnterior(const QVariant& valor) {
    if (!valor.isValid() || valor.isNull()) return {};
    bool ok = false;
    const qlonglong n = valor.toLongLong(&ok);
    // Works on the number, so a text "05" passes as 5, while 0 is refused although it would fit
    // two positions.
    if (ok && n >= 1 && n <= 99) return {};
    return QStringLiteral(
        "o código da unidade tem duas posições nos arquivos do Tribunal; digite um número de 1 a 99");
}

QString ColunaEmpenho(const QString& coluna, const QVariant& valor) {
    const QString c = coluna.toUpper();
    const QString texto = valor.isNull() ? QString() : valor.toString();
    if (c == QLatin1String("FRG")) return GrupoFonte(texto);
    if (c == QLatin1String("FRC")) return EspecificacaoFonte(texto);
    if (c == QLatin1String("CATEC_ANT2")) return CategoriaAnterior(texto);
    // Takes the variant itself, since UnidadeAnterior tells null from a value; the text rules get
    // null as an empty text, which they accept.
    if (c == QLatin1String("CODUNI_MS")) return UnidadeAnterior(valor);
    return {};
}

QString Recusa(const QString& rotulo, const QString& valor, const QString& dica) {
    // The exception object is never thrown; it is built for the wording problemMessage gives.
    ds::DatasetError e(ds::DatasetError::Kind::Other, dica);
    e.setFieldProblem(rotulo, valor, dica);
    return e.problemMessage(rotulo);
}

}  // namespace dominio_codigos
