#pragma once

// Identification of the software supplier, written in the ISI file of both sets. One place for
// the whole record, so that a change of address or responsible person touches nothing else.
namespace fornecedor_sistema {

inline constexpr const char* kCnpj = "47381056000105";  // 14 digits, check digits valid
inline constexpr const char* kNome = "QUENTARO SISTEMAS LTDA";
inline constexpr const char* kEndereco = "RUA DOS PROGRAMADORES, 1024";
inline constexpr const char* kBairro = "JARDIM DOS ESTADOS";
inline constexpr const char* kCidade = "CAMPO GRANDE";
inline constexpr const char* kUf = "MS";
inline constexpr const char* kCep = "79020010";         // 8 digits
inline constexpr const char* kTelefone = "6733841024";  // 10 digits: area code and number
inline constexpr const char* kEmail = "suporte@quentaro.example";
inline constexpr const char* kCpfResponsavel = "31846209560";  // 11 digits, check digits valid
inline constexpr const char* kNomeResponsavel = "HELENA MARQUES DE ALBUQUERQUE";
inline constexpr const char* kEmailResponsavel = "helena.albuquerque@quentaro.example";
// The suite's acronym, " - " and its full name (UTF-8).
inline constexpr const char* kSistema = "VENK - SISTEMA DE GESTÃO PÚBLICA MUNICIPAL";

}  // namespace fornecedor_sistema
