#pragma once

#include <QByteArray>
#include <QString>

namespace db {

// Windows-1252, the code page of the suite's database and of the court's export files.
// Table-driven both ways: the database layer converts every text column through it.
QString fromWin1252(const char* data, qsizetype size);
inline QString fromWin1252(const QByteArray& bytes) {
    return fromWin1252(bytes.constData(), bytes.size());
}

// Characters without a Windows-1252 form become '?'; `lossless` tells whether any did.
QByteArray toWin1252(QStringView text, bool* lossless = nullptr);
// The same, appended to `out`; answers whether the conversion was lossless.
bool appendWin1252(QStringView text, QByteArray& out);

// True when every character of the text has a Windows-1252 form.
bool isWin1252(QStringView text);

}  // namespace db
