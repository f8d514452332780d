#pragma once

#include <QString>

// The running program's version as "a.b.c.d" (major first), from the project's version.
QString VersaoPrograma();

// The four numbers of the file version of an executable written one after another without
// separators (8.0.0.157 gives "800157"); "0" for a missing file or one without version
// information.
QString VersaoArquivo(const QString& Arquivo);

// The digits of Texto with zeros in front up to Tamanho, then its last Tamanho characters
// ("12/3" with 4 gives "0123"; "123456" with 4 gives "3456").
QString CompletaZeros(const QString& Texto, int Tamanho);
// The same with the width as text; a width that is not a number raises ConversionError.
QString CompletaZeros(const QString& Texto, const QString& Tamanho);
