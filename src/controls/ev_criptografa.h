#pragma once

#include <QObject>
#include <QString>

namespace controls {

// Scrambles a text with a key and back, in three forms: "binary" (same length as the text),
// hexadecimal pairs of the binary form, and a salted form written as hexadecimal pairs. The plain
// text and its binary and hexadecimal forms are kept in step through the setters. This is the
// component's own character scrambling, not a cipher for secrets.
class TEvCriptografa : public QObject {
    Q_OBJECT
  public:
    static const QString kDefaultKey;

    explicit TEvCriptografa(QObject* parent = nullptr);

    const QString& CriptoBin() const { return criptoBin_; }
    void setCriptoBin(const QString& value);
    const QString& CriptoHex() const { return criptoHex_; }
    void setCriptoHex(const QString& value);
    const QString& Key() const { return key_; }
    // A new key empties Text, CriptoBin and CriptoHex.
    void setKey(const QString& value);
    const QString& Text() const { return text_; }
    void setText(const QString& value);

    // With an empty key the binary and hexadecimal forms return the text unchanged.
    QString TextToCriptoBin(const QString& text) const;
    QString CriptoBinToText(const QString& text) const;
    QString TextToCriptoHex(const QString& text) const;
    // Pairs of hexadecimal digits; a trailing odd digit is ignored, a pair that is no
    // hexadecimal number gives an empty result.
    QString CriptoHexToText(const QString& text) const;
    // Empty for a blank text or key. A random salt makes every result different.
    QString TextToCripto128(const QString& text) const;
    // Empty for a blank text or key, or for a text that is no run of hexadecimal pairs.
    QString Cripto128ToText(const QString& text) const;

  private:
    QString xorStream(const QString& text) const;

    QString key_;
    QString text_;
    QString criptoBin_;
    QString criptoHex_;
};

}  // namespace controls
