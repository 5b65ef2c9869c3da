#pragma once

// Reads printed PDF documents back with poppler's command-line tools, run
// with fixed argument lists.

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <memory>
#include <vector>

namespace norvelle::testing {

// True when pdfinfo, pdffonts, pdftotext and pdftoppm are installed.
bool popplerAvailable();

// Text in a form that survives extraction: NFKC (pdftotext gives Arabic
// presentation forms), without direction marks, vowel marks and white space.
QString comparable(const QString& text);

struct PdfWord {
    QString text; // comparable form
    QRectF box;   // in points, y downwards
};

class PdfFile {
public:
    explicit PdfFile(const QByteArray& pdf);

    int pageCount() const;
    QSizeF pageSize() const; // in points
    // The base names (subset tag removed) of the fonts embedded in the file.
    QStringList embeddedFonts() const;
    // The whole text in comparable form.
    QString text() const;
    // The text line by line as pdftotext groups it, each in comparable form,
    // empty lines left out.
    QStringList lines() const;
    std::vector<PdfWord> words() const;
    // The first page as an image at the given resolution.
    QImage render(int dpi) const;

private:
    QString run(const QString& program, QStringList arguments) const;

    std::unique_ptr<QTemporaryFile> m_file;
};

} // namespace norvelle::testing
