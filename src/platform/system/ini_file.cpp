/*
 * Holds an INI file as a list of lines, each with its text beside the section, key and value
 * parsed from it, so comments, order and untouched lines survive a save. Lookups and changes work
 * on that list, comparing names trimmed and in upper case. The encoding recognised on reading is
 * used again on saving. A read error is kept rather than thrown, and it later decides whether
 * saving is allowed.
 */
#include "ini_file.h"

#include "platform/db/win1252.h"
#include "platform/system/pasta_compartilhada.h"

#include <QStringDecoder>

#include <stdexcept>

namespace sys {
namespace {

QString unquote(QString v) {
    v = v.trimmed();
    // Only one matching pair is removed, and blanks inside it stay. The size check keeps a lone
    // quote from counting as both ends.
    if (v.size() >= 2 &&
        ((v.startsWith(u'"') && v.endsWith(u'"')) || (v.startsWith(u'\'') && v.endsWith(u'\''))))
        v = v.mid(1, v.size() - 2);
    return v;
}

}  // namespace

IniFile::IniFile(const QString& path) : path_(path) {
    if (path.isEmpty()) return;
    QByteArray bytes;
    error_ = compartilhada::le(path, kMaxBytes, bytes);
    if (error_ == 0) parse(bytes);
}

// Only the folder's address is kept, and save writes through it, so the folder must outlive this
// object.
IniFile::IniFile(const compartilhada::Pasta& folder, const QString& name)
    : path_(folder.caminhoDe(name)), folder_(&folder), name_(name) {
    QByteArray bytes;
    error_ = folder.le(name, kMaxBytes, bytes);
    if (error_ == 0) parse(bytes);
}

void IniFile::parse(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    utf8_ = !utf8.hasError();
    // One invalid UTF-8 sequence makes the whole file count as Windows-1252. Plain ASCII is valid
    // UTF-8 and is treated as such.
    if (!utf8_) text = db::fromWin1252(bytes);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    loaded_ = true;

    QString section;
    const QStringList raw = text.split(u'\n');
    for (int i = 0; i < raw.size(); ++i) {
        QString lineText = raw[i];
        if (lineText.endsWith(u'\r')) lineText.chop(1);
        if (i == raw.size() - 1 && lineText.isEmpty()) break;  // text ended with a line break
        Line line{lineText, section, {}, {}};
        const QString t = lineText.trimmed();
        if (t.startsWith(u'[') && t.contains(u']')) {
            section = t.mid(1, t.indexOf(u']') - 1).trimmed().toUpper();
            line.section = section;
        } else if (!t.isEmpty() && !t.startsWith(u';') && t.contains(u'=')) {
            // The first equals sign divides the line, so the value may contain more: "Path = a=b"
            // gives key PATH and value "a=b". Lines that are neither header nor pair keep an empty
            // key.
            const qsizetype eq = t.indexOf(u'=');
            line.key = t.left(eq).trimmed().toUpper();
            line.value = unquote(t.mid(eq + 1));
        }
        lines_.push_back(line);
    }
}

// When a key is repeated in a section, the first one is found, so reads and writes meet the same
// line.
int IniFile::find(const QString& section, const QString& key) const {
    const QString s = section.trimmed().toUpper();
    const QString k = key.trimmed().toUpper();
    for (int i = 0; i < int(lines_.size()); ++i)
        if (lines_[i].section == s && lines_[i].key == k) return i;
    return -1;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const {
    const int i = find(section, key);
    return i < 0 ? defaultValue : lines_[i].value;
}

bool IniFile::hasKey(const QString& section, const QString& key) const {
    return find(section, key) >= 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    const QString s = section.trimmed().toUpper();
    const QString k = key.trimmed().toUpper();
    const QString text = key.trimmed() + u'=' + value;
    // The line is rebuilt whole, so the old spelling of the key, the spacing and any quotes give
    // way to what the caller passed.
    if (const int i = find(section, key); i >= 0) {
        lines_[i].text = text;
        lines_[i].value = value;
        return;
    }
    // Append after the last line of the section, or start the section at the end.
    int last = -1;
    // Blank lines closing the section are stepped over. With "[A]", "x=1", a blank and "[B]", the
    // last line of A is the blank at 2; it steps back to 1 and the new key goes in at 2, leaving
    // the blank before "[B]".
    for (int i = 0; i < int(lines_.size()); ++i)
        if (lines_[i].section == s) last = i;
    if (last < 0) {
        lines_.push_back({u'[' + section.trimmed() + u']', s, {}, {}});
        last = int(lines_.size()) - 1;
    } else {
        while (last > 0 && lines_[last].key.isEmpty() && lines_[last].text.trimmed().isEmpty()) --last;
    }
    lines_.insert(lines_.begin() + last + 1, Line{text, s, k, value});
}

QString IniFile::errorMessage() const {
    if (error_ == 0) return QString();
    return QStringLiteral("Não foi possível ler o arquivo \"%1\": %2.")
        .arg(path_, compartilhada::motivoLeitura(error_, kMaxBytes));
}

void IniFile::save() const {
    auto falha = [this](const QString& motivo) {
        throw std::runtime_error(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2.").arg(path_, motivo).toStdString());
    };
    // A file that did not exist may be created. After another read error the list lacks the file's
    // contents, and writing it would replace them.
    if (error_ != 0 && error_ != ENOENT) falha(compartilhada::motivoLeitura(error_, kMaxBytes));
    QString text;
    // Every line ends in CRLF, whatever ending it was read with.
    for (const Line& l : lines_) text += l.text + QStringLiteral("\r\n");
    bool lossless = true;
    // For a UTF-8 file the flag stays true and both branches below are skipped.
    QByteArray bytes = utf8_ ? text.toUtf8() : db::toWin1252(text, &lossless);
    if (!lossless && utf8WhenNeeded_) {
        bytes = text.toUtf8();
    } else if (!lossless) {
        // The first line of the file that holds such a character, by its value where it has one.
        for (const Line& l : lines_)
            if (!db::isWin1252(l.text))
                throw std::runtime_error(
                    QStringLiteral("Não foi possível gravar o arquivo \"%1\". %2")
                        .arg(path_, db::outsideWin1252Message(db::isWin1252(l.value) ? l.text : l.value,
                                                              QStringLiteral("esse arquivo"),
                                                              QStringLiteral("e grave de novo.")))
                        .toStdString());
    }
    // The bytes are complete before this point, so a character that cannot be encoded stops the
    // save with the file on disk unchanged.
    const int erro = folder_ ? folder_->grava(name_, bytes) : compartilhada::grava(path_, bytes);
    if (erro != 0) falha(compartilhada::motivoGravacao(erro));
}

}  // namespace sys
