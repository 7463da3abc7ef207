#pragma once
// Validators of the line edits in which users type byte patterns and display texts: serial and
// Ethernet byte strings in hexadecimal ("0A<1,2d>FF") or dotted decimal ("192.168.<x>.1") form,
// made of fixed bytes and wildcard tokens "<[index,][count]type>", and the texts of text slots,
// which may hold "<tag>" parts and only the characters the text renderer draws. They only judge
// (and, for text slots, repair) the text; parsing belongs to the serial string parser.

#include <QtGui/QValidator>

class HexSerialStringValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
};

// The empty text is Intermediate here, while the hexadecimal form accepts it.
class DecimalSerialStringValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
};

class TextSlotValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
    // Drops unsupported characters and stray brackets and closes an open tag.
    void fixup(QString& input) const override;

    // Whether the text renderer draws the character (Latin, Greek, Cyrillic, Arabic).
    static bool isSupported(char32_t codePoint);
};
