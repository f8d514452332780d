#pragma once

#include <QString>

#include <stdexcept>

// A text that does not convert to the number or date it should hold. The global exception
// handler shows these with its "Data ou Número Inválido." message.
class ConversionError : public std::runtime_error {
  public:
    explicit ConversionError(const QString& message);
    const QString& message() const { return message_; }

    // "'<text>' não é um número inteiro válido"
    static ConversionError notAnInteger(const QString& text);

  private:
    QString message_;
};

// The text as an integer: blanks in front allowed, anything else not a digit (but a leading
// sign) raises ConversionError.
int StrToInt(const QString& text);
