#pragma once

#include <QString>

#include <stdexcept>

namespace norvelle {

// A font file of the printed documents cannot be read or is not a font.
class ReceiptFontError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where the two fonts of the printed documents are read from.
struct ReceiptFontFiles {
    QString regular = QStringLiteral(":/fonts/Cairo-Regular.ttf");
    QString bold = QStringLiteral(":/fonts/Cairo-Bold.ttf");
};

// The loaded fonts, by the family names the toolkit knows them under.
struct ReceiptFonts {
    QString regularFamily;
    QString boldFamily;
};

// Reads and registers one TrueType font and gives its family name. A file is
// registered with the toolkit once per process and reused afterwards; a file
// that failed is tried again at the next call. Throws ReceiptFontError.
QString loadReceiptFont(const QString& path);

} // namespace norvelle
